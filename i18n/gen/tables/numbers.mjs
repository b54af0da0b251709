// The locale data table of number formatting: for the root and every supported
// locale, its parent in the table and the number slots it sets differently from
// that parent. A locale's value of a slot is the first one found walking from it
// through its parents to the root, so most locales carry only a handful of
// entries and the strings are stored once in a shared pool.
import { byBytes } from '../cldr.mjs';
import { cppString, header } from '../emit.mjs';

// Two groups of eleven slots: the default numbering system, then its Latin
// alternative (only written where the default digits are not Latin; the
// formatter ignores the second group of a Latin-default locale), then the
// minimum grouping digits.
const kFields = ['digits', 'decimal', 'group', 'minusSign', 'plusSign', 'percentSign',
  'exponential', 'infinity', 'nan', 'decimalPattern', 'percentPattern'];
const kMinGroupingSlot = 2 * kFields.length;

// The parent of a tag by CLDR's rules: the explicit parent table first; a
// language-script tag whose script is not the language's usual one falls back
// to the root; otherwise the last subtag is cut.
function parentOf(tag, explicit, likely) {
  if (tag in explicit) return explicit[tag] === 'und' ? '' : explicit[tag];
  const parts = tag.split('-');
  if (parts.length === 1) return '';
  if (parts.length === 2 && /^[A-Z][a-z]{3}$/.test(parts[1])) {
    const usual = (likely[parts[0]] || '').split('-')[1];
    if (usual && usual !== parts[1]) return '';
  }
  return parts.slice(0, -1).join('-');
}

function systemSlots(cldr, numbers, system) {
  const symbols = numbers[`symbols-numberSystem-${system}`];
  const digits = cldr.supplemental('numberingSystems').numberingSystems[system]._digits;
  if (!symbols || !digits) throw new Error(`numbering system ${system} lacks symbols or digits`);
  return [digits, symbols.decimal, symbols.group, symbols.minusSign, symbols.plusSign,
    symbols.percentSign, symbols.exponential, symbols.infinity, symbols.nan,
    numbers[`decimalFormats-numberSystem-${system}`].standard,
    numbers[`percentFormats-numberSystem-${system}`].standard];
}

function ownSlots(cldr, locale, isRoot) {
  const numbers = cldr.numbers(locale);
  const system = numbers.defaultNumberingSystem;
  const slots = new Array(kMinGroupingSlot + 1).fill(undefined);
  systemSlots(cldr, numbers, system).forEach((v, i) => { slots[i] = v; });
  if (system !== 'latn' && numbers['symbols-numberSystem-latn']) {
    systemSlots(cldr, numbers, 'latn').forEach((v, i) => { slots[kFields.length + i] = v; });
  }
  slots[kMinGroupingSlot] = String(numbers.minimumGroupingDigits);
  // The root states no separators: every locale says its own, and a locale that
  // inherited them from the root would be hiding a data gap.
  if (isRoot) slots[1] = slots[2] = undefined;
  return slots;
}

export default function (cldr) {
  const locales = cldr.locales();
  const table = ['', ...locales];
  const index = new Map(table.map((tag, i) => [tag, i]));
  const explicit = cldr.supplemental('parentLocales').parentLocales.parentLocale;
  const likely = cldr.supplemental('likelySubtags').likelySubtags;

  const parents = table.map((tag) => {
    if (tag === '') return 0;
    for (let p = parentOf(tag, explicit, likely); ; p = parentOf(p, explicit, likely)) {
      if (p === '') return 0;
      if (index.has(p)) return index.get(p);
    }
  });

  // Parents may sort after their children ("pt-AO" inherits from "pt-PT"), so
  // resolve parent first.
  const own = table.map((tag, i) => ownSlots(cldr, i === 0 ? 'und' : tag, i === 0));
  const resolved = new Array(table.length);
  const resolve = (i) => {
    if (!resolved[i]) {
      const inherited = i === 0 ? [] : resolve(parents[i]);
      resolved[i] = own[i].map((v, s) => (v === undefined ? inherited[s] : v));
    }
    return resolved[i];
  };
  const entries = table.map((tag, i) => {
    const inherited = i === 0 ? [] : resolve(parents[i]);
    return own[i].flatMap((v, s) => (v !== undefined && v !== inherited[s] ? [[s, v]] : []));
  });

  const strings = [...new Set(entries.flat().map(([, v]) => v))].sort(byBytes);
  const stringIndex = new Map(strings.map((s, i) => [s, i]));
  const flat = entries.flat();
  if (strings.length > 0xffff || flat.length > 0xffff) throw new Error('locale table outgrew 16-bit indices');
  let start = 0;
  const starts = entries.map((e) => { const s = start; start += e.length; return s; });
  starts.push(start);

  const wrap = (items, perLine) => {
    const lines = [];
    for (let i = 0; i < items.length; i += perLine) lines.push(`    ${items.slice(i, i + perLine).join(', ')},`);
    return lines.join('\n');
  };
  return {
    'number_data.inc': `${header(cldr, 'numbers.mjs')}
// Slots: ${kFields.join(', ')} of the default numbering system
// (0-${kFields.length - 1}), the same of its Latin alternative (${kFields.length}-${2 * kFields.length - 1}), minimum grouping
// digits (${kMinGroupingSlot}).
inline constexpr int kNumberFieldCount = ${kFields.length};
inline constexpr int kMinGroupingSlot = ${kMinGroupingSlot};
inline constexpr int kNumberSlotCount = ${kMinGroupingSlot + 1};

// Every distinct slot value, sorted by bytes.
inline constexpr std::array<std::string_view, ${strings.length}> kNumberStrings = {
${strings.map((s) => `    ${cppString(s)},`).join('\n')}
};

// Parent of each table entry: 0 is the root, entry i > 0 is kSupportedLocales[i - 1].
inline constexpr std::array<uint16_t, ${parents.length}> kLocaleParents = {
${wrap(parents, 16)}
};

// Entries of table entry i: kLocaleEntries[kEntryStart[i] .. kEntryStart[i + 1]).
inline constexpr std::array<uint16_t, ${starts.length}> kEntryStart = {
${wrap(starts, 16)}
};

struct LocaleEntry {
  uint8_t slot;
  uint16_t string;  // index into kNumberStrings
};

inline constexpr std::array<LocaleEntry, ${flat.length}> kLocaleEntries = {{
${wrap(flat.map(([s, v]) => `{${s}, ${stringIndex.get(v)}}`), 8)}
}};
`,
  };
}
