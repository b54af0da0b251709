// Writes ../../testdata/plurals_intl.inc: the cardinal and ordinal category
// that Node's Intl.PluralRules (ICU, same CLDR release) gives for every
// supported locale and a fixed table of decimal numbers. Run once and
// committed; the test compares our rules against it.
//
//   node golden/plurals.mjs
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Cldr } from '../cldr.mjs';
import { cppString } from '../emit.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const cldr = new Cldr(path.join(here, '..', 'node_modules'));
if (process.versions.cldr !== '48.0') throw new Error(`Node's ICU has CLDR ${process.versions.cldr}, want 48.0`);

// Integers that tell the mod-10/100/1000000 rules apart, and decimals whose
// visible fraction digits matter (trailing zeros included).
const kNumbers = [
  '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '10', '11', '12', '13', '14', '15', '17', '19', '20',
  '21', '22', '23', '24', '25', '29', '40', '41', '71', '72', '73', '80', '91', '99', '100', '101', '102',
  '103', '111', '112', '200', '800', '1000', '1001', '10000', '100000', '1000000', '2000000',
  '0.0', '0.1', '0.2', '0.5', '1.0', '1.1', '1.5', '2.0', '2.5', '3.5', '10.0', '11.5', '0.00', '0.01',
  '0.11', '1.00', '1.01', '1.10', '2.11', '0.21', '1.25', '21.3', '100.5',
];
const kCategories = ['zero', 'one', 'two', 'few', 'many', 'other'];

function categories(locale, type) {
  return kNumbers.map((text) => {
    const places = (text.split('.')[1] ?? '').length;
    const rules = new Intl.PluralRules(locale, { type, minimumFractionDigits: places, maximumFractionDigits: places });
    const index = kCategories.indexOf(rules.select(Number(text)));
    if (index < 0) throw new Error(`unknown category for ${locale} ${text}`);
    return String(index);
  }).join('');
}

const rows = cldr.locales().map((locale) => {
  const resolved = new Intl.PluralRules(locale).resolvedOptions().locale;
  return `    {${cppString(locale)}, ${cppString(resolved)}, ${cppString(categories(locale, 'cardinal'))}, ` +
      `${cppString(categories(locale, 'ordinal'))}},`;
});

const out = `// Generated once by i18n/gen/golden/plurals.mjs with Node ${process.version} ` +
    `(ICU ${process.versions.icu}, CLDR ${process.versions.cldr}).
// Do not edit.
//
// kIntlNumbers: the numbers asked about. kIntlPlurals: per supported locale,
// the locale ICU resolved it to and one category digit (0 zero ... 5 other)
// per number, cardinal then ordinal.
// Needs IntlPluralRow { std::string_view locale, resolved, cardinal, ordinal; }.

inline constexpr std::array<std::string_view, ${kNumbers.length}> kIntlNumbers = {
${kNumbers.map((n) => `    ${cppString(n)},`).join('\n')}
};

inline constexpr std::array<IntlPluralRow, ${rows.length}> kIntlPlurals = {{
${rows.join('\n')}
}};
`;
const file = path.join(here, '..', '..', 'testdata', 'plurals_intl.inc');
fs.writeFileSync(file, out);
console.log(`wrote ${rows.length} locales x ${kNumbers.length} numbers to ${file}`);
