// Writes ../../testdata/maximize.tsv: for every supported locale and a table of
// extra tags (legacy codes, aliases, und forms, variants and extensions), the
// text of `new Intl.Locale(tag).maximize()` from Node's own ICU (78.2, CLDR
// 48.0). Run once and committed; the tests compare against the file.
//
//   node golden/maximize.mjs [--modules <node_modules dir>]
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Cldr } from '../cldr.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const at = process.argv.indexOf('--modules');
const cldr = new Cldr(at >= 0 ? process.argv[at + 1] : path.join(here, '..', 'node_modules'));

const extras = [
  // undetermined language
  'und', 'und-Cyrl', 'und-Arab', 'und-150', 'und-AF', 'und-419', 'und-Latn-AQ', 'und-SU',
  // script and region inference
  'zh', 'zh-TW', 'zh-HK', 'zh-MO', 'zh-Hant', 'zh-Hans-HK', 'sr', 'sr-ME', 'sr-Latn', 'az-IR', 'ku-Arab',
  'pa-PK', 'uz-AF', 'ha-CM', 'yue', 'yue-Hans', 'pt', 'pt-AO', 'es-419', 'no', 'nb', 'en-XA', 'ar-XB',
  // unknown languages stay as they are
  'xyz', 'xyz-IR', 'qaa-Latn',
  // deprecated and legacy codes
  'iw', 'in', 'ji', 'jw', 'sh', 'sh-Cyrl', 'mo', 'tl', 'cnr', 'cnr-BA', 'prs', 'swc-TZ', 'sgn-BR', 'art-lojban',
  'aa-saaho', 'eng', 'deu-CH', 'hy-SU', 'ru-SU', 'de-DD', 'en-Qaai',
  // variants, extensions, private use
  'und-hepburn-heploc', 'ja-Latn-hepburn-heploc', 'el-polytoni', 'sl-rozaj-biske-1994', 'de-CH-1901',
  'en-US-u-ca-buddhist', 'en-u-nu-latn-ca-gregory', 'fr-x-private',
];

const lines = [];
for (const tag of [...cldr.locales(), ...extras]) {
  lines.push(`${tag}\t${new Intl.Locale(tag).maximize().toString()}`);
}
const out = path.join(here, '..', '..', 'testdata', 'maximize.tsv');
fs.writeFileSync(
  out,
  `# input\tnew Intl.Locale(input).maximize() in Node ${process.versions.node} (ICU ${process.versions.icu}, CLDR ${process.versions.cldr})\n` +
    `${lines.join('\n')}\n`,
);
console.log(`wrote ${lines.length} rows to ${out}`);
