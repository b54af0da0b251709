// Week data, preferred hours and the locale text made for regional formats.
#include "i18n/region.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "i18n/number_data.h"

namespace wisp::i18n {
namespace {

// Find bisects these arrays, so sortedness is a precondition of every lookup; the counts fail as
// soon as the generated tables change size.
TEST(RegionData, CountsAndSortedKeys) {
  EXPECT_EQ(data::kWeekRegions.size(), 155u);
  EXPECT_EQ(data::kHourKeys.size(), 276u);
  // Preferred symbols are a parallel array, read at the index where the key was found.
  EXPECT_EQ(data::kHourPreferred.size(), data::kHourKeys.size());
  EXPECT_TRUE(std::is_sorted(data::kWeekRegions.begin(), data::kWeekRegions.end()));
  EXPECT_TRUE(std::is_sorted(data::kHourKeys.begin(), data::kHourKeys.end()));
}

TEST(RegionData, WeekRows) {
  struct Row {
    std::string_view region;
    int firstDay, minDays;
  };
  // "AQ" and the empty region have no row of their own and take the world's Monday with a 1-day
  // minimum.
  const Row rows[] = {
      {"US", 0, 1}, {"GB", 1, 4}, {"DE", 1, 4}, {"FR", 1, 4}, {"IS", 0, 4},
      {"AF", 6, 1}, {"EG", 6, 1}, {"MV", 5, 1}, {"001", 1, 1},
      {"AQ", 1, 1},  // no row of its own: the world's
      {"", 1, 1},
  };
  for (const Row& r : rows) {
    WeekData w = WeekDataOf(r.region);
    EXPECT_EQ(w.firstDay, r.firstDay) << r.region;
    EXPECT_EQ(w.minDays, r.minDays) << r.region;
  }
}

TEST(RegionData, PreferredHours) {
  struct Row {
    std::string_view key;
    char hour;
  };
  // "en-001" shows a language-region row that differs from the world's 'H'; "ZZ" has no row, so
  // the result is 0.
  const Row rows[] = {{"US", 'h'}, {"DE", 'H'}, {"001", 'H'}, {"en-001", 'h'}, {"ZZ", 0}};
  for (const Row& r : rows) EXPECT_EQ(PreferredHour(r.key), r.hour) << r.key;
}

TEST(Region, FirstWeekdayAndHourCycleOfLocales) {
  struct Row {
    std::string_view locale;
    int firstWeekday, hourCycle;
  };
  // Locale keywords override the region: h11 and h12 both give 12, h23 and h24 give 24, and fw-wed
  // gives 3. Locales that state no region use the likely one.
  const Row rows[] = {
      {"en-US", 0, 12},
      {"en-GB", 1, 24},
      {"de-DE", 1, 24},
      {"fr-FR", 1, 24},
      {"ar-EG", 6, 12},
      {"en-US-u-hc-h23", 0, 24},
      {"de-DE-u-hc-h12-fw-sun", 0, 12},
      {"de-DE-u-hc-h11", 1, 12},
      {"en-US-u-hc-h24-fw-wed", 3, 24},
      {"is-IS", 0, 24},
      {"en", 0, 12},       // the likely region, US
      {"fr", 1, 24},
      {"ar", 6, 12},       // EG
      {"hi-Latn", 0, 12},  // IN
  };
  for (const Row& r : rows) {
    EXPECT_EQ(FirstWeekday(r.locale), r.firstWeekday) << r.locale;
    EXPECT_EQ(HourCycle(r.locale), r.hourCycle) << r.locale;
  }
}

TEST(Region, FormatLocale) {
  struct Row {
    std::string_view display, locale;
    int firstWeekday, hourCycle;
    std::string_view want;
  };
  // "fr-CA" with weekday 8 gives ((8 % 7) + 7) % 7 = 1, "mon". The "de-AT" row has no region in
  // Locale, so the display tag is kept without its -u- keyword, and hour cycle 0 adds no keywords.
  const Row rows[] = {
      {"en", "de-DE", 1, 24, "en-DE-u-fw-mon-hc-h23"},
      {"en", "en-US", 0, 12, "en-US-u-fw-sun-hc-h12"},
      {"fr-CA", "de-CH-u-nu-latn", 8, 24, "fr-CH-u-fw-mon-hc-h23"},  // weekday taken modulo 7
      {"zh-Hant", "zh-CN", 1, 24, "zh-Hant-CN-u-fw-mon-hc-h23"},
      {"zh-TW", "zh-CN", 1, 24, "zh-Hant-CN-u-fw-mon-hc-h23"},  // Hant is not what CN writes
      {"zh-CN", "zh-TW", 1, 24, "zh-Hans-TW-u-fw-mon-hc-h23"},
      {"sr", "sr-RS", 1, 24, "sr-RS-u-fw-mon-hc-h23"},         // Cyrl is usual in RS
      {"en-XA", "de-DE", 1, 24, "en-DE-u-fw-mon-hc-h23"},  // a pseudo locale shows as English
      {"not a tag", "de-DE", 1, 0, "en-DE"},               // unknown hour cycle: no keywords
      {"de-AT-u-nu-latn", "fr", 1, 0, "de-AT"},             // no region stated: the display language
      {"de", "", 1, 24, "de-u-fw-mon-hc-h23"},
  };
  for (const Row& r : rows) {
    // Aggregate order is Locale, FirstWeekday, HourCycle.
    Region region{std::string(r.locale), r.firstWeekday, r.hourCycle};
    EXPECT_EQ(region.FormatLocale(r.display), r.want) << r.display << " / " << r.locale;
  }
}

}  // namespace
}  // namespace wisp::i18n
