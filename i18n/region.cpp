/*
 * Answers regional questions from the generated CLDR tables. Each lookup bisects a sorted key
 * array and reads the value at the same index of a parallel array, falling back to the world row
 * "001". FirstWeekday and HourCycle let the locale's own keywords win before consulting the
 * tables. Region::FormatLocale joins a display language with the stored region, weekday and hour
 * cycle into one tag.
 */
#include "i18n/region.h"

#include <algorithm>

#include "i18n/number.h"
#include "i18n/number_data.h"
#include "i18n/tag.h"

namespace wisp::i18n {
namespace {

// Index of `key`, or -1 when absent; lower_bound gives a right answer only because the tables are
// sorted.
template <size_t N>
int Find(const std::array<std::string_view, N>& sorted, std::string_view key) {
  auto it = std::lower_bound(sorted.begin(), sorted.end(), key);
  return it != sorted.end() && *it == key ? static_cast<int>(it - sorted.begin()) : -1;
}

}  // namespace

WeekData WeekDataOf(std::string_view region) {
  int at = Find(data::kWeekRegions, region);
  if (at < 0) at = Find(data::kWeekRegions, "001");
  uint8_t byte = data::kWeekBytes[static_cast<size_t>(at)];
  // The low nibble is the first day and the high nibble the minimal days, so a byte of 0x41 gives
  // Monday and 4.
  return {byte & 0x0f, byte >> 4};
}

char PreferredHour(std::string_view key) {
  int at = Find(data::kHourKeys, key);
  return at < 0 ? 0 : data::kHourPreferred[static_cast<size_t>(at)];
}

int FirstWeekday(std::string_view locale) {
  auto key = LocaleKeyOf(locale);
  if (key->firstDay >= 0) return static_cast<int>(key->firstDay);
  return WeekDataOf(key->region).firstDay;
}

int HourCycle(std::string_view locale) {
  auto key = LocaleKeyOf(locale);
  char symbol = key->hourCycle;
  // The language-region row wins over the region's own, as with "en-001"; with no region, only
  // "001" is asked.
  if (symbol == 0 && !key->region.empty()) {
    symbol = PreferredHour(key->lang + "-" + key->region);
    if (symbol == 0) symbol = PreferredHour(key->region);
  }
  if (symbol == 0) symbol = PreferredHour("001");
  // Only 'h' and 'K' mean 12 hours, so "US" ('h') gives 12 and "DE" ('H') gives 24.
  return symbol == 'K' || symbol == 'h' ? 12 : 24;
}

std::string Region::FormatLocale(std::string_view displayLanguage) const {
  static constexpr std::string_view kDays[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
  auto bare = [](std::string_view language, std::string_view script, std::string_view region) {
    LanguageTag tag;
    tag.language = language;
    tag.script = script;
    tag.region = region;
    return tag;
  };
  LanguageTag display = bare("en", "", "");
  std::string normalized = Normalize(displayLanguage);
  // Unparsable, language-less and pseudo display languages all fall back to English, so "en-XA"
  // shows as "en".
  if (auto parsed = ParseCanonical(normalized); parsed.ok() && !parsed->language.empty() && !IsPseudo(normalized))
    display = std::move(parsed).TakeValue();
  LanguageTag out = display;
  if (auto regional = ParseCanonical(Normalize(Locale)); regional.ok() && !regional->region.empty()) {
    // The display language's script is kept when the tag states it or when it
    // is not what that language is usually written in within the region
    // ("zh-TW" shown with the region "CN" becomes "zh-Hant-CN").
    Subtag script = i18n::Script(display);
    Subtag usual = i18n::Script(bare(display.language, "", regional->region));
    bool keep = !display.script.empty() ||
                (script.confidence != Confidence::No && usual.confidence != Confidence::No && script.value != usual.value);
    out = bare(display.language, keep ? script.value : "", regional->region);
  }
  // These matter when Locale has no region: `out` is then the whole display tag, so
  // "de-AT-u-nu-latn" would keep its keyword.
  out.extensions.clear();
  out.attributes.clear();
  out.keywords.clear();
  out.privateUse.clear();
  std::string text = out.String();
  if (HourCycle == 12 || HourCycle == 24) {
    text += "-u-fw-";
    // The double modulo maps any int into 0-6: 8 gives 1 ("mon"), -1 gives 6 ("sat").
    text += kDays[((FirstWeekday % 7) + 7) % 7];
    text += HourCycle == 12 ? "-hc-h12" : "-hc-h23";
  }
  return text;
}

}  // namespace wisp::i18n
