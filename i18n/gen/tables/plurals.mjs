// The CLDR cardinal and ordinal plural rules.
//
// Languages that share a rule set (the same categories with the same
// conditions; the @integer/@decimal samples ignored) form one numbered family:
// family 0 is the "other"-only set, the rest are numbered by the byte-smallest
// tag that uses them. Each family's conditions are compiled here into a C++
// function, so the run time carries no rule parser; the samples of every rule
// are written out as test data (plural_samples.inc).
import { byBytes } from '../cldr.mjs';
import { cppString, header } from '../emit.mjs';

const kCategories = ['zero', 'one', 'two', 'few', 'many', 'other'];
const kExpected = { cardinal: { tags: 224, families: 40 }, ordinal: { tags: 108, families: 25 } };

// Splits "pluralRule-count-one": "i = 1 and v = 0 @integer 1 @decimal ..." into
// the condition and the samples of each kind.
function splitRule(text) {
  const at = text.indexOf('@');
  const condition = (at < 0 ? text : text.slice(0, at)).trim();
  const samples = { integer: [], decimal: [] };
  for (const part of (at < 0 ? '' : text.slice(at + 1)).split('@')) {
    const m = /^(integer|decimal)\s+(.*)$/s.exec(part.trim());
    if (!m) continue;
    samples[m[1]] = m[2].split(',').map((s) => s.trim()).filter((s) => s !== '' && s !== '…');
  }
  return { condition, samples };
}

// One tag's rule set: [[category, condition, samples], ...] in category order.
function ruleSet(rules) {
  const out = [];
  for (const category of kCategories) {
    const text = rules[`pluralRule-count-${category}`];
    if (text === undefined) continue;
    out.push({ category, ...splitRule(text) });
  }
  for (const key of Object.keys(rules)) {
    if (!kCategories.some((c) => key === `pluralRule-count-${c}`)) throw new Error(`unknown plural rule key ${key}`);
  }
  return out;
}

function families(table, kind) {
  const bySignature = new Map();
  for (const tag of Object.keys(table).sort(byBytes)) {
    const rules = ruleSet(table[tag]);
    const signature = JSON.stringify(rules.map((r) => [r.category, r.condition]));
    if (!bySignature.has(signature)) bySignature.set(signature, { rules, tags: [] });
    bySignature.get(signature).tags.push(tag);
  }
  const otherOnly = JSON.stringify([['other', '']]);
  const list = [...bySignature.entries()]
    .sort(([a, x], [b, y]) => (a === otherOnly ? -1 : b === otherOnly ? 1 : byBytes(x.tags[0], y.tags[0])))
    .map(([, family]) => family);
  if (JSON.stringify(list[0].rules.map((r) => [r.category, r.condition])) !== otherOnly) {
    throw new Error(`${kind}: no "other"-only family`);
  }
  const count = Object.keys(table).length;
  if (count !== kExpected[kind].tags || list.length !== kExpected[kind].families) {
    throw new Error(`${kind}: ${count} tags in ${list.length} families, expected ` +
        `${kExpected[kind].tags} in ${kExpected[kind].families}`);
  }
  return list;
}

// The condition grammar of UTS #35 as CLDR uses it:
//   condition = and ('or' and)*;  and = relation ('and' relation)*
//   relation  = operand ('%' value)? ('=' | '!=') range (',' range)*
//   range     = value ('..' value)?
function tokenize(text) {
  const tokens = [];
  const re = /\s*(?:(and|or)\b|([nivwftce])\b|(%|!=|=|,|\.\.)|(\d+))/y;
  let at = 0;
  text = text.trim();
  while (at < text.length) {
    re.lastIndex = at;
    const m = re.exec(text);
    if (!m) throw new Error(`plural condition ${JSON.stringify(text)}: cannot read at ${at}`);
    tokens.push(m[1] ?? m[2] ?? m[3] ?? Number(m[4]));
    at = re.lastIndex;
  }
  return tokens;
}

// Operands as fields of the C++ record. The compact exponent is "c", and "e"
// is its older name.
const kFields = { i: 'o.I', v: 'o.V', w: 'o.W', f: 'o.F', t: 'o.T', c: 'o.C', e: 'o.C' };

// Compiles a condition into a C++ boolean expression over `o` (an Operands).
function compile(text) {
  const tokens = tokenize(text);
  let pos = 0;
  const peek = () => tokens[pos];
  const take = (want) => {
    const token = tokens[pos++];
    if (want !== undefined && token !== want) throw new Error(`plural condition ${JSON.stringify(text)}: expected ${want}`);
    return token;
  };
  const number = () => {
    const token = take();
    if (typeof token !== 'number') throw new Error(`plural condition ${JSON.stringify(text)}: expected a number`);
    return token;
  };
  const relation = () => {
    const operand = take();
    if (!/^[nivwftce]$/.test(operand)) throw new Error(`plural condition ${JSON.stringify(text)}: bad operand`);
    let modulus = 0;
    if (peek() === '%') {
      take();
      modulus = number();
    }
    const op = take();
    if (op !== '=' && op !== '!=') throw new Error(`plural condition ${JSON.stringify(text)}: bad operator ${op}`);
    const ranges = [];
    do {
      if (ranges.length) take(',');
      const low = number();
      let high = low;
      if (peek() === '..') {
        take();
        high = number();
      }
      ranges.push([low, high]);
    } while (peek() === ',');
    // n is the number itself: it equals an integer only when it has no
    // non-zero fraction digits, and then its integer part decides.
    const field = operand === 'n' ? 'o.I' : kFields[operand];
    const value = modulus ? `${field} % ${modulus}` : field;
    const tests = ranges.map(([low, high]) => {
      if (low === high) return `${value} == ${low}`;
      if (low === 0) return `${value} <= ${high}`;
      return `(${value} >= ${low} && ${value} <= ${high})`;
    });
    let inList = tests.length === 1 ? tests[0] : `(${tests.join(' || ')})`;
    if (operand === 'n') inList = `(o.T == 0 && ${inList})`;
    return op === '=' ? inList : `!${inList.startsWith('(') ? inList : `(${inList})`}`;
  };
  const conjunction = () => {
    const parts = [relation()];
    while (peek() === 'and') {
      take();
      parts.push(relation());
    }
    return parts.length === 1 ? parts[0] : `(${parts.join(' && ')})`;
  };
  const parts = [conjunction()];
  while (peek() === 'or') {
    take();
    parts.push(conjunction());
  }
  if (pos !== tokens.length) throw new Error(`plural condition ${JSON.stringify(text)}: trailing text`);
  return parts.join(' || ');
}

function ruleFunction(name, list) {
  const cases = list.map((family, number) => {
    const lines = [`    case ${number}:  // ${family.tags.slice(0, 6).join(' ')}${family.tags.length > 6 ? ' ...' : ''}`];
    for (const rule of family.rules) {
      if (rule.category === 'other') continue;
      const kName = `Plural::k${rule.category[0].toUpperCase()}${rule.category.slice(1)}`;
      lines.push(`      // ${rule.category}: ${rule.condition}`);
      lines.push(`      if (${compile(rule.condition)}) return ${kName};`);
    }
    lines.push('      return Plural::kOther;');
    return lines.join('\n');
  });
  return `constexpr Plural ${name}(int family, const Operands& o) {
  switch (family) {
${cases.join('\n')}
    default:
      return Plural::kOther;
  }
}
`;
}

function tagTable(name, list) {
  const rows = [];
  list.forEach((family, number) => family.tags.forEach((tag) => rows.push([tag, number])));
  rows.sort((a, b) => byBytes(a[0], b[0]));
  for (const [tag] of rows) if (Buffer.byteLength(tag) > 8) throw new Error(`plural tag ${tag} is longer than 8 bytes`);
  return `// Sorted by bytes, for bisection.
inline constexpr std::array<PluralTag, ${rows.length}> ${name} = {{
${rows.map(([tag, number]) => `    {${cppString(tag)}, ${number}},`).join('\n')}
}};
`;
}

// "0.0~1.5" → 0.0, 0.1, ..., 1.5: a range steps by the last visible digit.
function expandSample(sample) {
  const tilde = sample.indexOf('~');
  if (tilde < 0) return [sample];
  const [low, high] = [sample.slice(0, tilde), sample.slice(tilde + 1)];
  if (!/^\d+(\.\d+)?$/.test(low) || !/^\d+(\.\d+)?$/.test(high)) throw new Error(`bad sample range ${sample}`);
  const places = (low.split('.')[1] ?? '').length;
  if ((high.split('.')[1] ?? '').length !== places) throw new Error(`bad sample range ${sample}`);
  const scaled = (text) => BigInt(text.replace('.', ''));
  const out = [];
  for (let v = scaled(low); v <= scaled(high); v++) {
    const digits = v.toString().padStart(places + 1, '0');
    out.push(places ? `${digits.slice(0, -places)}.${digits.slice(-places)}` : digits);
  }
  if (out.length > 200) throw new Error(`sample range ${sample} is too long`);
  return out;
}

function sampleRows(kind, list) {
  const rows = [];
  list.forEach((family, number) => {
    for (const rule of family.rules) {
      for (const sample of [...rule.samples.integer, ...rule.samples.decimal]) {
        for (const text of expandSample(sample)) {
          rows.push(`    {${kind === 'cardinal' ? 'false' : 'true'}, ${number}, Plural::k${rule.category[0].toUpperCase()}${rule.category.slice(1)}, ${cppString(text)}},`);
        }
      }
    }
  });
  return rows;
}

export default function (cldr) {
  const cardinal = families(cldr.supplemental('plurals')['plurals-type-cardinal'], 'cardinal');
  const ordinal = families(cldr.supplemental('ordinals')['plurals-type-ordinal'], 'ordinal');
  const samples = [...sampleRows('cardinal', cardinal), ...sampleRows('ordinal', ordinal)];
  return {
    'plurals.inc': `${header(cldr, 'plurals.mjs')}
// Needs Operands and Plural (i18n/plural.h) and PluralTag { char tag[9]; uint8_t family; }.

inline constexpr int kCardinalFamilies = ${cardinal.length};
inline constexpr int kOrdinalFamilies = ${ordinal.length};

${tagTable('kCardinalTags', cardinal)}
${tagTable('kOrdinalTags', ordinal)}
// The conditions of each family, tried in category order; what none of them
// takes is "other".
${ruleFunction('CardinalRuleOf', cardinal)}
${ruleFunction('OrdinalRuleOf', ordinal)}`,
    'plural_samples.inc': `${header(cldr, 'plurals.mjs')}
// Every @integer and @decimal sample of every plural rule, ranges expanded:
// {ordinal, family, the category the rule gives, the sample as written}.
// Needs PluralSample { bool ordinal; int family; Plural category; std::string_view text; }.

inline constexpr std::array<PluralSample, ${samples.length}> kPluralSamples = {{
${samples.join('\n')}
}};
`,
  };
}
