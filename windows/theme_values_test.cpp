/*
 * Table tests for the theme conversions. Each case is checked by value against the pure functions,
 * with no registry access.
 */
#include "windows/theme_values.h"

#include <gtest/gtest.h>

namespace wisp::windows {
namespace {

TEST(IsDarkTheme, SourceForcesOtherwiseAppsUseLightThemeZero) {
  struct Case {
    const char* source;
    std::optional<uint32_t> light;
    bool dark;
  };
  // Forced sources ignore the registry value, so "dark" with 1 is still dark. An unreadable value
  // (nullopt) with any other source gives light.
  const Case cases[] = {
      {"dark", 1u, true},          {"light", 0u, false},      {"", 0u, true},
      {"system", 0u, true},        {"", 1u, false},           {"", std::nullopt, false},
      {"Dark", 1u, false},  // sources are exact words; anything else follows the system
  };
  for (const Case& c : cases) EXPECT_EQ(IsDarkTheme(c.source, c.light), c.dark) << c.source;
}

TEST(AccentFromDWORD, LowByteIsRedAndTheColourIsOpaque) {
  // 0xAABBGGRR as the DWM stores it; Windows' default blue accent is 0xFFD47800.
  EXPECT_EQ(AccentFromDWORD(0xFFD47800), (platform::Color{0x00, 0x78, 0xD4, 255}));
  EXPECT_EQ(AccentFromDWORD(0x00123456), (platform::Color{0x56, 0x34, 0x12, 255}));
}

TEST(TextScaleFromFactor, PercentInRangeElseUnknown) {
  // 125 gives 1.25 by dividing by 100. 99, 501 and 0 fall outside the 100 to 500 range and give 0.
  const std::pair<uint32_t, double> cases[] = {{100, 1.0}, {125, 1.25}, {500, 5.0}, {99, 0}, {501, 0}, {0, 0}};
  for (auto [factor, scale] : cases) EXPECT_DOUBLE_EQ(TextScaleFromFactor(factor), scale) << factor;
}

TEST(SetPointerPreferences, FollowsTheInputTable) {
  struct Case {
    bool fine, touch, slate;
    platform::PointerAccuracy pointer, any;
    bool no_hover, no_any_hover;
  };
  // Accuracies are written as 0, 1, 2 for kFine, kCoarse, kNone. Only the last row, with all three
  // flags, splits Pointer (coarse) from AnyPointer (fine). Fine with slate but no touch falls to
  // the plain rule.
  const Case cases[] = {
      {true, false, false, 0, 0, false, false},  {true, false, true, 0, 0, false, false},
      {false, true, false, 1, 1, true, true},    {false, false, false, 2, 2, true, true},
      {true, true, false, 0, 0, false, false},   {true, true, true, 1, 0, true, false},
  };
  for (const Case& c : cases) {
    platform::Preferences p;
    SetPointerPreferences(p, c.fine, c.touch, c.slate);
    EXPECT_EQ(p.Pointer, c.pointer);
    EXPECT_EQ(p.AnyPointer, c.any);
    EXPECT_EQ(p.NoHover, c.no_hover);
    EXPECT_EQ(p.NoAnyHover, c.no_any_hover);
  }
}

}  // namespace
}  // namespace wisp::windows
