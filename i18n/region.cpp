#include "i18n/region.h"

#include <algorithm>

#include "i18n/likely.h"
#include "i18n/number.h"
#include "i18n/number_data.h"
#include "i18n/tag.h"

namespace wisp::i18n {
namespace {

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
  if (symbol == 0 && !key->region.empty()) {
    symbol = PreferredHour(key->lang + "-" + key->region);
    if (symbol == 0) symbol = PreferredHour(key->region);
  }
  if (symbol == 0) symbol = PreferredHour("001");
  return symbol == 'K' || symbol == 'h' ? 12 : 24;
}

std::string Region::FormatLocale(std::string_view displayLanguage) const {
  static constexpr std::string_view kDays[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
  LanguageTag display = detail::Compose("en", "", "");
  if (auto parsed = ParseTag(Normalize(displayLanguage)); parsed.ok() && !parsed->language.empty()) {
    bool pseudo = (parsed->language == "en" && parsed->region == "XA") ||
                  (parsed->language == "ar" && parsed->region == "XB");
    if (!pseudo) display = std::move(parsed).TakeValue();
  }
  LanguageTag out = display;
  if (auto regional = ParseTag(Normalize(Locale)); regional.ok() && !regional->region.empty()) {
    // The display language's script is kept when the tag states it or when it
    // is not what that language is usually written in within the region
    // ("zh-Hant" shown in "CN" stays "zh-Hant-CN").
    std::string script = detail::LikelyScript(display);
    LanguageTag inRegion = detail::Compose(display.language, "", regional->region);
    bool keepScript = !display.script.empty() || (!script.empty() && script != detail::LikelyScript(inRegion));
    out = detail::Compose(display.language, keepScript ? script : "", regional->region);
  }
  out.extensions.clear();
  out.attributes.clear();
  out.keywords.clear();
  out.privateUse.clear();
  std::string text = out.String();
  if (HourCycle == 12 || HourCycle == 24) {
    text += "-u-fw-";
    text += kDays[((FirstWeekday % 7) + 7) % 7];
    text += HourCycle == 12 ? "-hc-h12" : "-hc-h23";
  }
  return text;
}

}  // namespace wisp::i18n
