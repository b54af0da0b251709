#include "windows/menu_metrics.h"

#include <gtest/gtest.h>

namespace wisp::windows {
namespace {

constexpr uint32_t kWin10 = 19045;
constexpr uint32_t kWin11 = 22631;

TEST(MenuMetrics, OwnerDrawnItemSizesAt96And144Dpi) {
  struct Case {
    const char* what;
    MenuItemMetrics m;
    uint32_t dpi;
    int extra;
    MenuItemSize want;
  } cases[] = {
      {"plain", {.labelWidth = 100}, 96, 0, {130, 32}},
      {"plain", {.labelWidth = 100}, 144, 0, {146, 48}},
      {"first, check column, accelerator",
       {.first = true, .column = true, .hasAccel = true, .labelWidth = 100, .accelWidth = 40}, 96, 0, {222, 34}},
      {"first, check column, accelerator",
       {.first = true, .column = true, .hasAccel = true, .labelWidth = 100, .accelWidth = 40}, 144, 0, {264, 51}},
      {"last, both columns, submenu",
       {.last = true, .column = true, .icons = true, .submenu = true, .labelWidth = 80}, 96, 0, {202, 34}},
      {"last, both columns, submenu",
       {.last = true, .column = true, .icons = true, .submenu = true, .labelWidth = 80}, 144, 0, {264, 51}},
      {"separator", {.separator = true, .labelWidth = 100}, 96, 0, {0, 9}},
      {"separator", {.separator = true, .labelWidth = 100}, 144, 0, {0, 14}},
      {"lone separator", {.separator = true, .first = true, .last = true}, 96, 0, {0, 13}},
      {"lone separator", {.separator = true, .first = true, .last = true}, 144, 0, {0, 20}},
      {"system extra subtracted", {.labelWidth = 100}, 96, 20, {110, 32}},
      {"never below 0", {.labelWidth = 100}, 96, 500, {0, 32}},
  };
  for (const auto& c : cases) {
    MenuItemSize got = MeasureMenuItem(c.m, c.dpi, c.extra);
    EXPECT_EQ(got.width, c.want.width) << c.what << " at " << c.dpi;
    EXPECT_EQ(got.height, c.want.height) << c.what << " at " << c.dpi;
  }
}

TEST(MenuMetrics, MenuBarItemsOnWindows11) {
  EXPECT_EQ(MeasureMenuBarItem({50, 20}, 96), (MenuItemSize{58, 30}));
  EXPECT_EQ(MeasureMenuBarItem({50, 20}, 144), (MenuItemSize{62, 45}));
  EXPECT_EQ(MeasureMenuBarItem({50, 50}, 144), (MenuItemSize{62, 50}));
}

TEST(MenuMetrics, ExtraWidthIsRememberedPerDpiAndOnlyLowered) {
  MenuExtraWidth extra;
  EXPECT_EQ(extra.At(96), 0);
  EXPECT_EQ(extra.Saw(96, 200, 230), 30);
  EXPECT_EQ(extra.Saw(96, 200, 250), 30);  // a wider rectangle never raises it
  EXPECT_EQ(extra.Saw(96, 200, 212), 12);
  EXPECT_EQ(extra.Saw(144, 300, 290), 0);  // narrower than measured: nothing learnt
  EXPECT_EQ(extra.Saw(144, 300, 345), 45);
  EXPECT_EQ(extra.At(96), 12);
  EXPECT_EQ(extra.At(144), 45);
}

TEST(MenuMetrics, StylesByBuild) {
  struct Case {
    uint32_t build;
    bool win11, darkPopups;
  } cases[] = {{17763, false, false}, {18362, false, true}, {kWin10, false, true},
               {21999, false, true},  {22000, true, true},  {kWin11, true, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(IsWindows11Menus(c.build), c.win11) << c.build;
    EXPECT_EQ(HasDarkPopupMenus(c.build), c.darkPopups) << c.build;
  }
  EXPECT_EQ(PreferredAppMode(true), 2);
  EXPECT_EQ(PreferredAppMode(false), 3);
}

TEST(MenuMetrics, MenuBarColoursByCase) {
  struct Case {
    uint32_t build;
    bool dark, highContrast;
    std::optional<MenuBarColors> want;
  } cases[] = {
      {kWin10, true, false, MenuBarColors{0x202020, 0x363636, 0x4D4D4D, 0xFFFFFF, 0x6D6D6D}},
      {kWin10, false, false, std::nullopt},
      {kWin11, true, false, MenuBarColors{0x202020, 0x2D2D2D, 0x333333, 0xFFFFFF, 0x6D6D6D}},
      {kWin11, false, false, MenuBarColors{0xFFFFFF, 0xF0F0F0, 0xEAEAEA, 0x1A1A1A, 0x9F9F9F}},
      {kWin11, true, true, std::nullopt},
      {kWin10, true, true, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MenuBarColorsFor(c.build, c.dark, c.highContrast), c.want) << c.build << c.dark << c.highContrast;
}

TEST(MenuMetrics, PaletteTintsAndHighContrast) {
  MenuSysColors sys{0x111111, 0x222222, 0x333333, 0x444444, 0x555555};
  MenuPalette dark = MenuPaletteFor(true, false, sys);
  // The dark glass highlight: white at 15/255 over the background.
  EXPECT_EQ(BlendTint(dark.glassHighlight, dark.background), 0x383838u);  // 44 + (255-44)*15/255 = 56.4
  EXPECT_EQ(BlendTint(dark.veil, 0x000000), 0x252525u);                   // 44 * 0.85 = 37.4
  MenuPalette light = MenuPaletteFor(false, false, sys);
  EXPECT_EQ(BlendTint(light.glassSeparator, light.background), 0xEAEAEAu);  // 249 * 240/255 = 234.4
  EXPECT_EQ(BlendTint(Tint{0x0000FF, 0.5}, 0xFF0000), 0x800080u);         // per channel: 128, 0, 128

  MenuPalette hc = MenuPaletteFor(true, true, sys);
  EXPECT_EQ(hc, MenuPaletteFor(false, true, sys));  // dark or light does not matter in high contrast
  EXPECT_EQ(hc.background, sys.menu);
  EXPECT_EQ(hc.highlight, sys.highlight);
  EXPECT_EQ(hc.text, sys.menuText);
  EXPECT_EQ(hc.highlightText, sys.highlightText);
  EXPECT_EQ(hc.accelText, sys.menuText);
  EXPECT_EQ(hc.disabledText, sys.grayText);
  EXPECT_EQ(hc.separator, sys.menuText);
  EXPECT_EQ(hc.border, kDefaultBorderColor);
  EXPECT_EQ(hc.glassHighlight, Tint{});
  EXPECT_EQ(hc.veil, Tint{});
  EXPECT_EQ(dark.highlight, 0x383838u);
}

TEST(MenuMetrics, FontHeights) {
  struct Case {
    int system, text, accel;
  } cases[] = {{-12, -14, -12}, {-16, -19, -16}, {-18, -21, -18}, {-9, -11, -9}, {15, 18, 15}};
  for (const auto& c : cases) {
    MenuFontHeights h = MenuFontHeightsFor(c.system);
    EXPECT_EQ(h.text, c.text) << c.system;
    EXPECT_EQ(h.accel, c.accel) << c.system;
  }
  EXPECT_EQ(FallbackMenuFontHeight(96), -12);
  EXPECT_EQ(FallbackMenuFontHeight(144), -18);
}

TEST(MenuMetrics, HighlightRectangles) {
  EXPECT_EQ(PopupHighlightRect(200, 32, false, false, 96), (MenuRect{4, 2, 196, 30}));
  EXPECT_EQ(PopupHighlightRect(200, 34, true, false, 96), (MenuRect{4, 4, 196, 32}));
  EXPECT_EQ(PopupHighlightRect(300, 51, false, true, 144), (MenuRect{6, 3, 294, 45}));
  EXPECT_EQ(BarHighlightRect(60, 30, 144), (MenuRect{3, 5, 57, 25}));
}

TEST(MenuMetrics, RoundedCoverage) {
  MenuRect r{4, 2, 196, 30};
  const double radius = 4;
  EXPECT_EQ(RoundedCoverage(r, radius, 100, 15), 1.0);  // inside
  EXPECT_EQ(RoundedCoverage(r, radius, 4, 15), 1.0);    // first column of a straight side
  EXPECT_EQ(RoundedCoverage(r, radius, 3, 15), 0.0);    // just outside it
  EXPECT_EQ(RoundedCoverage(r, radius, 4, 2), 0.0);     // the very corner pixel lies outside the arc
  double edge = RoundedCoverage(r, radius, 5, 3);       // on the arc: partly covered
  EXPECT_GT(edge, 0.0);
  EXPECT_LT(edge, 1.0);
}

}  // namespace
}  // namespace wisp::windows
