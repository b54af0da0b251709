// Language-tag data: likely subtags, aliases, the explicit parent locales and
// the language-matching distances, as sorted tables searched by bisection.
//
// Key/value tables with many rows are one string blob plus a table of byte
// offsets ("key:value" entries separated by NUL), which keeps them a fraction
// of the size of an array of string_view pairs.
import { byBytes } from '../cldr.mjs';
import { cppString, header } from '../emit.mjs';

// Writes `rows` ([key, value] sorted by key bytes) as a blob and its offsets.
function blob(name, comment, rows) {
  const keys = rows.map(([k]) => k);
  for (let i = 1; i < keys.length; i++) {
    if (byBytes(keys[i - 1], keys[i]) >= 0) throw new Error(`${name}: keys not sorted and unique at ${keys[i]}`);
  }
  const offsets = [];
  const lines = [];
  let at = 0;
  for (const [k, v] of rows) {
    if (k.includes(':') || v.includes(':')) throw new Error(`${name}: ":" inside ${k} -> ${v}`);
    const entry = `${k}:${v}\0`;
    offsets.push(at);
    at += Buffer.byteLength(entry);
    lines.push(`    ${cppString(entry)}`);
  }
  return `// ${comment}
// ${rows.length} "key:value" entries, each ending in NUL, sorted by key bytes.
inline constexpr char k${name}Text[] =
${lines.join('\n')};
inline constexpr std::array<uint32_t, ${rows.length}> k${name}Offsets = {
${chunk(offsets.map(String), 12)}
};
`;
}

function chunk(items, perLine) {
  const out = [];
  for (let i = 0; i < items.length; i += perLine) out.push(`    ${items.slice(i, i + perLine).join(', ')},`);
  return out.join('\n');
}

const sorted = (rows) => rows.sort((a, b) => byBytes(a[0], b[0]));

// Likely subtags. The value drops its language when it equals the key's, the
// common case ("aa" -> "Latn-ET"); a value that starts with a script means
// "the key's language".
function likely(cldr) {
  const table = cldr.supplemental('likelySubtags').likelySubtags;
  const rows = Object.entries(table).map(([key, value]) => {
    const lang = key.split('-')[0];
    const parts = value.split('-');
    if (parts.length !== 3) throw new Error(`likely subtags: ${key} -> ${value} is not language-script-region`);
    return [key, lang !== 'und' && parts[0] === lang ? parts.slice(1).join('-') : value];
  });
  if (rows.length !== 7788) throw new Error(`likely subtags: ${rows.length} rows, expected 7788`);
  return blob('Likely', 'Likely subtags (likelySubtags.json).', sorted(rows));
}

// Aliases. Language keys are lower-cased so that whole legacy tags
// ("i-klingon", "en-GB-oed", "sgn-BE-FR") can be looked up before parsing;
// the replacements keep their canonical case.
function aliases(cldr) {
  const alias = cldr.supplemental('aliases').metadata.alias;
  const rows = (kind, lower) =>
    sorted(Object.entries(alias[kind]).map(([k, v]) => [lower ? k.toLowerCase() : k, v._replacement.replaceAll('_', '-')]));
  const lang = rows('languageAlias', true);
  const region = rows('territoryAlias', false);
  const script = rows('scriptAlias', false);
  const variant = rows('variantAlias', true);
  if (lang.length !== 500 || region.length !== 640) throw new Error(`aliases: ${lang.length} language, ${region.length} region rows`);
  return (
    blob('LanguageAlias', 'Language aliases (aliases.json languageAlias), keys in lower case.', lang) +
    '\n' +
    blob('RegionAlias', 'Region aliases (territoryAlias); a value of several regions is space separated.', region) +
    '\n' +
    blob('ScriptAlias', 'Script aliases (scriptAlias).', script) +
    '\n' +
    blob('VariantAlias', 'Variant aliases (variantAlias).', variant)
  );
}

// The explicit parents; "und" (the root) becomes the empty parent.
function parents(cldr) {
  const table = cldr.supplemental('parentLocales').parentLocales.parentLocale;
  const rows = sorted(Object.entries(table).map(([tag, parent]) => [tag, parent === 'und' ? '' : parent]));
  if (rows.length !== 199) throw new Error(`parent locales: ${rows.length} rows, expected 199`);
  const lines = rows.map(([t, p]) => `    {${cppString(t)}, ${cppString(p)}},`).join('\n');
  return `// Explicit parent locales (parentLocales.json parentLocale), sorted by tag;
// an empty parent is the root.
inline constexpr std::array<ParentRow, ${rows.length}> kParents = {{
${lines}
}};
`;
}

// Every region inside `code`, itself included, through all containment
// groupings (deprecated groupings excepted), so "019" also holds "419".
function regionsIn(containment, code, out = new Set()) {
  if (out.has(code)) return out;
  out.add(code);
  for (const [key, value] of Object.entries(containment)) {
    if (key.includes('-status-deprecated')) continue;
    if (key.split('-')[0] !== code) continue;
    for (const child of value._contains) regionsIn(containment, child, out);
  }
  return out;
}

function matching(cldr) {
  const data = cldr.supplemental('languageMatching').languageMatching['written-new'];
  const containment = cldr.supplemental('territoryContainment').territoryContainment;
  const rules = data.languageMatch.map((r) => ({
    desired: r._desired,
    supported: r._supported,
    distance: Number(r._distance),
    oneway: r._oneway === true || r._oneway === 'true',
  }));
  if (rules.length !== 378) throw new Error(`language matching: ${rules.length} rules, expected 378`);
  const ruleLines = rules
    .map((r) => `    {${cppString(r.desired)}, ${cppString(r.supported)}, ${r.distance}, ${r.oneway}},`)
    .join('\n');
  const variables = Object.entries(data.matchVariables)
    .map(([name, v]) => {
      const set = new Set();
      for (const code of v._value.split('+')) regionsIn(containment, code, set);
      return [name.slice(1), [...set].sort(byBytes).join(' ')];
    })
    .sort((a, b) => byBytes(a[0], b[0]));
  const varLines = variables.map(([n, r]) => `    {${cppString(n)}, ${cppString(r)}},`).join('\n');
  const paradigms = data.paradigmLocales._locales;
  return `// Language-matching distances (languageMatching.json "written-new"), in the
// file's order: the first rule that fits a pair decides its distance.
inline constexpr std::array<MatchRule, ${rules.length}> kMatchRules = {{
${ruleLines}
}};

// Match variables ("$enUS"), each as its space-separated regions, sorted,
// with every region contained in a listed macro-region.
inline constexpr std::array<MatchVariable, ${variables.length}> kMatchVariables = {{
${varLines}
}};

// Paradigm locales: preferred among supported tags at the same distance.
inline constexpr std::array<std::string_view, ${paradigms.length}> kParadigmLocales = {
${paradigms.map((p) => `    ${cppString(p)},`).join('\n')}
};
`;
}

export default function (cldr) {
  return {
    'tags.inc': `${header(cldr, 'tags.mjs')}
${likely(cldr)}
${aliases(cldr)}
${parents(cldr)}
${matching(cldr)}`,
  };
}
