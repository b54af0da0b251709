// The supported locales (modern coverage, root excluded) and the CLDR release.
import { cppString, header } from '../emit.mjs';

export default function (cldr) {
  const locales = cldr.locales();
  const rows = locales.map((tag) => `    ${cppString(tag)},`).join('\n');
  return {
    'locales.inc': `${header(cldr, 'locales.mjs')}
inline constexpr std::string_view kCldrVersion = ${cppString(cldr.version)};

// Sorted by bytes; binary-searchable.
inline constexpr std::array<std::string_view, ${locales.length}> kSupportedLocales = {
${rows}
};
`,
  };
}
