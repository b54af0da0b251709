#pragma once
// Regional preferences of a locale from CLDR's week data (first day and
// minimal days of the first week, 155 regions) and preferred hour symbols
// (276 language-region or region keys), with the -u-fw- and -u-hc- keywords
// of the locale taking precedence.
//
// Any thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace wisp::i18n {

// 0 Sunday ... 6 Saturday: -u-fw- when given, else the week data of the
// locale's region (stated or most likely), else that of "001" (Monday).
int FirstWeekday(std::string_view locale);

// 12 or 24: -u-hc- when given (h11/h12 are 12), else the preferred hour of
// "<language>-<region>", of the region, of "001", in that order.
int HourCycle(std::string_view locale);

// The week data of a region ("US", "001"): first day 0-6 and the minimal days
// of the first week. Regions without a row use "001". For tests and callers
// that already hold a region.
struct WeekData {
  int firstDay = 1;
  int minDays = 1;
};
WeekData WeekDataOf(std::string_view region);

// CLDR's preferred hour symbol ('H' or 'h') of a key ("en-IN", "US",
// "001"), or 0 when the key has no row.
char PreferredHour(std::string_view key);

// The user's regional format settings (filled by the locale resolution).
struct Region {
  std::string Locale;        // e.g. "de-DE"
  int FirstWeekday = 1;      // 0 Sunday ... 6 Saturday
  int HourCycle = 0;         // 12, 24, or anything else for unknown

  // The locale text that pages and formatters use for regional formats: the
  // display language with this region's region, first weekday and hour cycle,
  // e.g. display "en" with Locale "de-DE", Monday, 24 hours gives
  // "en-DE-u-fw-mon-hc-h23".
  std::string FormatLocale(std::string_view displayLanguage) const;
};

}  // namespace wisp::i18n
