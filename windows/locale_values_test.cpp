// The locale values Windows reports, turned into the contract's: weekdays,
// the clock of a time format, and the language lists in both directions.

#include "windows/locale_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wisp::windows {
namespace {

TEST(LocaleValues, WeekdayCountsFromSunday) {
  const std::pair<std::u16string_view, int64_t> cases[] = {
      {u"0", 1}, {u"5", 6}, {u"6", 0}, {u"7", -1}, {u"", -1}, {u"12", -1}, {u"x", -1}, {u"-1", -1},
  };
  for (const auto& [value, want] : cases) EXPECT_EQ(WeekdayFromLocaleInfo(value), want);
}

TEST(LocaleValues, ClockOfATimeFormat) {
  const struct {
    std::u16string_view format;
    int64_t want;
  } cases[] = {
      {u"HH:mm:ss", 24},
      {u"h:mm:ss tt", 12},
      {u"tt h:mm:ss", 12},
      {u"'Uhr' H:mm", 24},      // quoted letters are literal text
      {u"'h' H:mm", 24},
      {u"'o''clock h' HH", 24}, // a doubled apostrophe stays inside the quote
      {u"''h:mm", 12},          // an empty quote ends at once
      {u"mm:ss", 0},
      {u"'HH", 0},              // an unterminated quote hides the rest
      {u"", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HourCycleFromTimeFormat(c.format), c.want) << std::string(c.format.begin(), c.format.end());
  }
}

TEST(LocaleValues, LanguageListsBothWays) {
  using Tags = std::vector<std::string>;
  const std::u16string list(u"de-AT\0en-US\0\0", 13);
  EXPECT_EQ(SplitLanguageList(list), (Tags{"de-AT", "en-US"}));
  EXPECT_EQ(SplitLanguageList(std::u16string(u"zh-Hant-TW", 10)), (Tags{"zh-Hant-TW"}));
  EXPECT_EQ(SplitLanguageList(std::u16string(u"\0\0", 2)), Tags{});
  EXPECT_EQ(SplitLanguageList(u""), Tags{});

  EXPECT_EQ(JoinLanguageList({"de", "", "de-AT"}), std::u16string(u"de\0de-AT\0\0", 10));
  EXPECT_EQ(JoinLanguageList({}), std::u16string(u"\0\0", 2));
  for (const Tags& tags : {Tags{"en"}, Tags{"ar-XB", "en-US", "fr"}}) {
    EXPECT_EQ(SplitLanguageList(JoinLanguageList(tags)), tags) << "a round trip keeps the list";
  }
}

}  // namespace
}  // namespace wisp::windows
