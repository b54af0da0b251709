// Regional preferences: CLDR's week data (first day and minimal days of the
// first week per region) and preferred hour symbols per language-region or
// region key.
import { byBytes } from '../cldr.mjs';
import { cppString, header } from '../emit.mjs';

const kDays = ['sun', 'mon', 'tue', 'wed', 'thu', 'fri', 'sat'];

export default function (cldr) {
  const week = cldr.supplemental('weekData').weekData;
  const regions = [...new Set([...Object.keys(week.firstDay), ...Object.keys(week.minDays)])]
    .filter((r) => !r.includes('-alt-'))
    .sort(byBytes);
  // One byte per region: the first day (0 Sunday ... 6 Saturday) in the low four
  // bits, the minimal days of the first week in the high four; a region without
  // one of them takes the world's ("001").
  const bytes = regions.map((r) => {
    const day = kDays.indexOf(week.firstDay[r] ?? week.firstDay['001']);
    const min = Number(week.minDays[r] ?? week.minDays['001']);
    if (day < 0 || !(min >= 1 && min <= 7)) throw new Error(`week data of ${r} is out of range`);
    return `0x${((min << 4) | day).toString(16).padStart(2, '0')}`;
  });

  const time = cldr.supplemental('timeData').timeData;
  const keys = Object.keys(time).sort(byBytes);
  const hours = keys.map((k) => time[k]._preferred);
  if (hours.some((h) => h !== 'H' && h !== 'h')) throw new Error('a preferred hour is neither H nor h');

  const wrap = (items, perLine) => {
    const lines = [];
    for (let i = 0; i < items.length; i += perLine) lines.push(`    ${items.slice(i, i + perLine).join(', ')},`);
    return lines.join('\n');
  };
  return {
    'week_data.inc': `${header(cldr, 'week.mjs')}
// Regions of the week data, sorted by bytes; "001" is the world.
inline constexpr std::array<std::string_view, ${regions.length}> kWeekRegions = {
${wrap(regions.map(cppString), 12)}
};

// Per region: first day (0 Sunday ... 6 Saturday) in the low four bits, minimal
// days of the first week in the high four.
inline constexpr std::array<uint8_t, ${regions.length}> kWeekBytes = {
${wrap(bytes, 16)}
};

// Keys of the preferred hour data ("001", "US", "en-IN"), sorted by bytes.
inline constexpr std::array<std::string_view, ${keys.length}> kHourKeys = {
${wrap(keys.map(cppString), 10)}
};

// The preferred hour symbol of each key, in the same order: 'H' or 'h'.
inline constexpr std::string_view kHourPreferred = ${cppString(hours.join(''))};
`,
  };
}
