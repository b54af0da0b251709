// Writes ../../testdata/numbers.inc: what Node's Intl.NumberFormat (ICU with
// CLDR 48.0) makes of a table of numbers and options in every supported locale.
// Run once and commit the output; the tests compare the formatter against it.
//
//   node golden/numbers.mjs      (from i18n/gen, after npm ci)
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Cldr } from '../cldr.mjs';
import { cppString } from '../emit.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
if (process.versions.cldr !== '48.0') throw new Error(`Node's ICU carries CLDR ${process.versions.cldr}, not 48.0`);
const locales = new Cldr(path.join(here, '..', 'node_modules')).locales();

// [name, Intl options, NumberOptions initializer, locale suffix, values]
const cases = [
  ['default', {}, '{}', '', ['-1234567.891', '1234.5', '12345', '0', '0.9995']],
  ['integer', { maximumFractionDigits: 0 }, '[] { NumberOptions o; o.Integer = true; return o; }()', '', ['2.5', '-1234.5']],
  ['integer half even', { maximumFractionDigits: 0, roundingMode: 'halfEven' }, '[] { NumberOptions o; o.Integer = true; o.HalfEven = true; return o; }()', '', ['2.5', '3.5']],
  ['percent', { style: 'percent' }, '[] { NumberOptions o; o.Percent = true; return o; }()', '', ['0.256', '-12.3456']],
  ['no grouping', { useGrouping: false }, '[] { NumberOptions o; o.NoGrouping = true; return o; }()', '', ['1234567.5']],
  ['two fraction digits', { minimumFractionDigits: 2, maximumFractionDigits: 2 }, '[] { NumberOptions o; o.MinFractionDigits = 2; o.MaxFractionDigits = 2; return o; }()', '', ['1234.005', '7']],
  ['three integer digits', { minimumIntegerDigits: 3 }, '[] { NumberOptions o; o.MinIntegerDigits = 3; return o; }()', '', ['5.5']],
  ['sign always', { signDisplay: 'always' }, '[] { NumberOptions o; o.SignDisplay = kSignAlways; return o; }()', '', ['0', '12']],
  ['sign except zero', { signDisplay: 'exceptZero' }, '[] { NumberOptions o; o.SignDisplay = kSignExceptZero; return o; }()', '', ['0', '-3', '3']],
  ['sign never', { signDisplay: 'never' }, '[] { NumberOptions o; o.SignDisplay = kSignNever; return o; }()', '', ['-3']],
  ['sign negative', { signDisplay: 'negative' }, '[] { NumberOptions o; o.SignDisplay = kSignNegative; return o; }()', '', ['-0.0001', '-2']],
  ['latn digits', {}, '{}', '-u-nu-latn', ['-1234567.891']],
  ['latn percent', { style: 'percent' }, '[] { NumberOptions o; o.Percent = true; return o; }()', '-u-nu-latn', ['0.256']],
];

const flat = cases.flatMap(([name, intl, ours, suffix, values]) => values.map((v) => ({ name, intl, ours, suffix, v })));
const rows = new Map();  // row text -> index
const rowOf = [];
for (const locale of locales) {
  const outputs = flat.map(({ intl, suffix, v }) => new Intl.NumberFormat(locale + suffix, intl).format(v));
  const key = JSON.stringify(outputs);
  if (!rows.has(key)) rows.set(key, rows.size);
  rowOf.push(rows.get(key));
}

const out = `// Generated once by i18n/gen/golden/numbers.mjs with Node ${process.version} (ICU
// ${process.versions.icu}, CLDR ${process.versions.cldr}): Intl.NumberFormat over every supported locale.

struct GoldenCase {
  const char* name;
  NumberOptions options;
  const char* localeSuffix;
  const char* value;
};

inline const GoldenCase kGoldenCases[] = {
${flat.map(({ name, intl, ours, suffix, v }) => `    {${cppString(name)}, ${ours}, ${cppString(suffix)}, ${cppString(v)}},  // ${JSON.stringify(intl)}`).join('\n')}
};

// Distinct result rows, one text per case above.
inline const std::array<std::string_view, ${flat.length}> kGoldenRows[] = {
${[...rows.keys()].map((k) => `    {${JSON.parse(k).map(cppString).join(', ')}},`).join('\n')}
};

// The row of each supported locale, in the order of kSupportedLocales.
inline constexpr uint16_t kGoldenRowOf[] = {
${rowOf.join(', ').replace(/(([^,]*,){24})/g, '$1\n')}
};
`;
const target = path.join(here, '..', '..', 'testdata', 'numbers.inc');
fs.writeFileSync(target, out);
console.log(`${locales.length} locales, ${flat.length} cases, ${rows.size} distinct rows -> ${target}`);
