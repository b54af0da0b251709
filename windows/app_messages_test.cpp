/*
 * Checks the setting-change classification against a table of actions and areas, and the
 * version-table key against fixed values.
 */
#include "windows/app_messages.h"

#include <gtest/gtest.h>

namespace wisp::windows {
namespace {

using Report = SettingChange::Report;

TEST(ClassifySettingChangeTest, ReportsByAreaThenByPreferences) {
  struct Case {
    uint32_t action;
    std::u16string area;
    bool preferences;
    bool color_set;
    Report report;
  };
  // A zero action leaves the area alone to decide; an SPI_ value with an empty area decides by the
  // action only.
  const Case cases[] = {
      {0, u"ImmersiveColorSet", true, true, Report::kTheme},
      {0, u"intl", false, false, Report::kLocale},
      {0, u"WindowMetrics", true, false, Report::kTheme},
      {0, u"TextScaleFactor", true, false, Report::kTheme},
      {0, u"ConvertibleSlateMode", true, false, Report::kTheme},
      {0x43, u"", true, false, Report::kTheme},      // SPI_SETHIGHCONTRAST
      {0x1043, u"", true, false, Report::kTheme},    // SPI_SETCLIENTAREAANIMATION
      {0x43, u"intl", true, false, Report::kLocale},  // the area decides first
      {0, u"Environment", false, false, Report::kNone},
      {0x2F, u"", false, false, Report::kNone},       // SPI_SETWORKAREA
      {0, u"immersivecolorset", false, false, Report::kNone},  // names are exact
  };
  for (const Case& c : cases) {
    SettingChange got = ClassifySettingChange(c.action, c.area);
    // The area is narrowed one code unit at a time only to label a failing case; every area here
    // is ASCII.
    std::string area(c.area.begin(), c.area.end());
    EXPECT_EQ(got.preferences, c.preferences) << c.action << " " << area;
    EXPECT_EQ(got.color_set, c.color_set) << c.action << " " << area;
    EXPECT_EQ(got.report, c.report) << c.action << " " << area;
  }
}

TEST(VersionTableKeyTest, FourLowerCaseDigitsEach) {
  EXPECT_EQ(VersionTableKey(0x0409, 0x04B0), "040904b0");
  EXPECT_EQ(VersionTableKey(0x0804, 0x04B0), "080404b0");
  // Zero still gives eight digits because the key starts as eight '0' characters.
  EXPECT_EQ(VersionTableKey(0, 0), "00000000");
  // 0xFFFF reaches the top digit; 0x000A shows the code page keeps its leading zeros and uses
  // lower-case hex.
  EXPECT_EQ(VersionTableKey(0xFFFF, 0x000A), "ffff000a");
}

}  // namespace
}  // namespace wisp::windows
