// Writes the generated i18n tables: every module in tables/ exports
//   export default function (cldr) -> { '<file name>': '<file text>', ... }
// and its files land in the output folder (default: ../data). The output must be
// a pure function of the pinned CLDR release: no dates, no host paths, sorted
// iteration only, so that a regeneration gives the same bytes.
//
//   node generate.mjs [--modules <node_modules dir>] [--out <dir>]
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { Cldr, byBytes } from './cldr.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? args[at + 1] : fallback;
};
const modulesDir = option('--modules', path.join(here, 'node_modules'));
const outDir = option('--out', path.join(here, '..', 'data'));

const cldr = new Cldr(modulesDir);
if (cldr.version !== '48.0.0') {
  throw new Error(`the tables are made from CLDR 48.0.0, found ${cldr.version}`);
}

fs.mkdirSync(outDir, { recursive: true });
const written = new Map();
const tablesDir = path.join(here, 'tables');
for (const name of fs.readdirSync(tablesDir).filter((n) => n.endsWith('.mjs')).sort(byBytes)) {
  const make = (await import(pathToFileURL(path.join(tablesDir, name)).href)).default;
  for (const [file, text] of Object.entries(make(cldr))) {
    if (written.has(file)) throw new Error(`${file} is made by both ${written.get(file)} and ${name}`);
    written.set(file, name);
    fs.writeFileSync(path.join(outDir, file), text);
  }
}
console.log(`generated ${written.size} files from CLDR ${cldr.version} into ${outDir}`);
