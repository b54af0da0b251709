// Reads the pinned CLDR JSON packages. Every table module gets one of these, so
// all of them see the same release and the same locale list.
import fs from 'node:fs';
import path from 'node:path';

export class Cldr {
  constructor(modulesDir) {
    this.dir = modulesDir;
    this.version = this.json('cldr-core/package.json').version;
  }

  // Parsed JSON of a file inside the packages, e.g. 'cldr-core/supplemental/plurals.json'.
  json(relative) {
    return JSON.parse(fs.readFileSync(path.join(this.dir, relative), 'utf8'));
  }

  supplemental(name) {
    return this.json(`cldr-core/supplemental/${name}.json`).supplemental;
  }

  // The supported locales: modern coverage, without the root, sorted by bytes.
  locales() {
    const levels = this.json('cldr-core/coverageLevels.json').effectiveCoverageLevels;
    return Object.keys(levels)
      .filter((tag) => levels[tag] === 'modern' && tag !== 'und')
      .sort(byBytes);
  }

  // main[<locale>].numbers of cldr-numbers-full; locale 'und' is the root.
  numbers(locale) {
    return this.json(`cldr-numbers-full/main/${locale}/numbers.json`).main[locale].numbers;
  }
}

export function byBytes(a, b) {
  return Buffer.compare(Buffer.from(a), Buffer.from(b));
}
