/*
 * Pins the numbers menu_metrics.h promises against hand-worked expectations, mostly as tables of
 * cases run in a loop, one test per function or group. The only state shared between calls is the
 * MenuExtraWidth inside its own test, where call order matters because the stored extra is only
 * ever lowered. Some tests take their inputs from other functions: MenuBarColorsFor feeds
 * MenuBarItemLookFor, and a PopupHighlightRect result feeds RoundedCoverage. A change to one
 * function can therefore fail a test aimed at another.
 */
#include "windows/menu_metrics.h"

#include <gtest/gtest.h>

namespace wisp::windows {
namespace {

// Representative builds on either side of the 22000 boundary of IsWindows11Menus. Both lie above
// 18362, so both have dark popups.
constexpr uint32_t kWin10 = 19045;
constexpr uint32_t kWin11 = 22631;

// Text widths are pixels and do not scale; only the DIP parts do. The plain item is 100 + 30 at 96
// DPI but 100 + 46 at 144, more than 30 × 1.5, so the DIP parts are not scaled as one sum. Heights
// scale as (32 × 144 + 48) / 96 = 48, and the 2-DIP first/last margin becomes 3, giving 34 and 51.
// A lone separator gets both margins: 9 + 2 + 2 = 13, or 14 + 3 + 3 = 20.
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
  // In the last case 130 − 500 clamps the width to 0, while the height keeps its 32.
  for (const auto& c : cases) {
    MenuItemSize got = MeasureMenuItem(c.m, c.dpi, c.extra);
    EXPECT_EQ(got.width, c.want.width) << c.what << " at " << c.dpi;
    EXPECT_EQ(got.height, c.want.height) << c.what << " at " << c.dpi;
  }
}

TEST(MenuMetrics, MenuBarItemsOnWindows11) {
  // At 144 DPI, 8 DIP is (1152 + 48) / 96 = 12 and 30 DIP is 45. The third case keeps the system's
  // 50 because it already exceeds 45.
  EXPECT_EQ(MeasureMenuBarItem({50, 20}, 96), (MenuItemSize{58, 30}));
  EXPECT_EQ(MeasureMenuBarItem({50, 20}, 144), (MenuItemSize{62, 45}));
  EXPECT_EQ(MeasureMenuBarItem({50, 50}, 144), (MenuItemSize{62, 50}));
}

// Trace: 230 − 200 = 30 is learnt, 250 would give 50 and is ignored, and 212 lowers the value to
// 12. At 144 a rectangle narrower than the measurement returns 0 and stores nothing, so 345 − 300
// = 45 is the first value for that DPI. Each DPI keeps its own slot.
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

// Colours come only for dark mode on Windows 10 and for either mode on Windows 11. High contrast
// gives none on both.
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
  // Each system colour is distinct, so every high-contrast field can be traced to its source.
  MenuSysColors sys{0x111111, 0x222222, 0x333333, 0x444444, 0x555555};
  MenuPalette dark = MenuPaletteFor(true, false, sys);
  // The dark glass highlight: white at 15/255 over the background.
  EXPECT_EQ(BlendTint(dark.glassHighlight, dark.background), 0x383838u);  // 44 + (255-44)*15/255 = 56.4
  EXPECT_EQ(BlendTint(dark.veil, 0x000000), 0x252525u);                   // 44 * 0.85 = 37.4
  MenuPalette light = MenuPaletteFor(false, false, sys);
  EXPECT_EQ(BlendTint(light.glassSeparator, light.background), 0xEAEAEAu);  // 249 * 240/255 = 234.4
  // The red and blue channels are 0xFF × 0.5 = 127.5, which rounds up to 0x80.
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
  // The opaque dark highlight equals the glass highlight blended over the background, so both
  // modes show the same shade.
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
  // At 144 DPI, 4 DIP is 6 and 2 DIP is (288 + 48) / 96 = 3. A last item 51 high therefore loses 3
  // at the top and 3 + 3 at the bottom, ending at 45. The bar highlight at 144 insets 3
  // horizontally and 5 vertically.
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

// Disabled beats selected and hot, and pushed beats hot. A plain Windows 11 item is not rounded
// because its fill equals the bar background.
TEST(MenuMetrics, MenuBarItemLooks) {
  const MenuBarColors win10 = *MenuBarColorsFor(kWin10, true, false);
  const MenuBarColors win11 = *MenuBarColorsFor(kWin11, false, false);
  struct Case {
    const char* what;
    const MenuBarColors& colors;
    bool windows11, disabled, selected, hot;
    MenuBarItemLook want;
  } cases[] = {
      {"win10 plain", win10, false, false, false, false, {0x202020, 0xFFFFFF, false}},
      {"win10 hot", win10, false, false, false, true, {0x363636, 0xFFFFFF, false}},
      {"win10 pushed wins over hot", win10, false, false, true, true, {0x4D4D4D, 0xFFFFFF, false}},
      {"win10 disabled", win10, false, true, true, true, {0x202020, 0x6D6D6D, false}},
      {"win11 plain: no highlight", win11, true, false, false, false, {0xFFFFFF, 0x1A1A1A, false}},
      {"win11 hot: rounded", win11, true, false, false, true, {0xF0F0F0, 0x1A1A1A, true}},
      {"win11 pushed: rounded", win11, true, false, true, false, {0xEAEAEA, 0x1A1A1A, true}},
      {"win11 disabled and hot", win11, true, true, false, true, {0xFFFFFF, 0x9F9F9F, false}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MenuBarItemLookFor(c.colors, c.windows11, c.disabled, c.selected, c.hot), c.want) << c.what;
}

// The right-to-left cases mirror every rectangle as x → width − x, so the check box 21..37 becomes
// 163..179. At 144 DPI the 16-DIP boxes are 24 pixels, centred at (48 − 24) / 2 = 12, and the
// trailing 15 DIP becomes 23, putting the arrow at 259..277. An absent column leaves an all-zero
// rectangle.
TEST(MenuMetrics, PopupItemLayoutAndItsMirror) {
  struct Case {
    const char* what;
    int width, height;
    bool column, icons, rtl;
    uint32_t dpi;
    PopupItemLayout want;
  } cases[] = {
      {"both columns", 200, 32, true, true, false, 96,
       {{21, 8, 37, 24}, {49, 8, 65, 24}, {173, 0, 185, 32}, {71, 0, 185, 32}}},
      {"both columns, right to left", 200, 32, true, true, true, 96,
       {{163, 8, 179, 24}, {135, 8, 151, 24}, {15, 0, 27, 32}, {15, 0, 129, 32}}},
      {"check column at 144 DPI", 300, 48, true, false, false, 144,
       {{32, 12, 56, 36}, {}, {259, 0, 277, 48}, {65, 0, 277, 48}}},
      {"check column at 144 DPI, right to left", 300, 48, true, false, true, 144,
       {{244, 12, 268, 36}, {}, {23, 0, 41, 48}, {23, 0, 235, 48}}},
      {"no columns", 120, 34, false, false, false, 96, {{}, {}, {93, 0, 105, 34}, {15, 0, 105, 34}}},
  };
  for (const auto& c : cases) {
    PopupItemLayout got = LayoutPopupItem(c.width, c.height, c.column, c.icons, c.rtl, c.dpi);
    EXPECT_EQ(got.check, c.want.check) << c.what;
    EXPECT_EQ(got.icon, c.want.icon) << c.what;
    EXPECT_EQ(got.arrow, c.want.arrow) << c.what;
    EXPECT_EQ(got.text, c.want.text) << c.what;
  }
}

TEST(MenuMetrics, GlassNeedsEveryCondition) {
  // Starting from a set that passes, each case changes one or two fields. An absent transparency
  // setting counts as on, and 22621 is the lowest build that passes. A forced mode of 2 overrides
  // the adapter checks but not a remote session; mode 1 does not override them.
  GlassConditions on;
  on.build = 22621;
  on.adapterVendor = 0x10DE;
  struct Case {
    const char* what;
    GlassConditions c;
    bool want;
  } cases[] = {
      {"all met", on, true},
      {"transparency setting on", [&] { auto c = on; c.enableTransparency = 1; return c; }(), true},
      {"build 22000", [&] { auto c = on; c.build = 22000; return c; }(), false},
      {"build 22620", [&] { auto c = on; c.build = 22620; return c; }(), false},
      {"high contrast", [&] { auto c = on; c.highContrast = true; return c; }(), false},
      {"transparency off", [&] { auto c = on; c.enableTransparency = 0; return c; }(), false},
      {"energy saver", [&] { auto c = on; c.energySaver = true; return c; }(), false},
      {"remote session", [&] { auto c = on; c.remoteSession = true; return c; }(), false},
      {"basic render driver", [&] { auto c = on; c.adapterVendor = kBasicRenderVendor; return c; }(), false},
      {"software adapter", [&] { auto c = on; c.softwareAdapter = true; return c; }(), false},
      {"basic render driver, effects forced",
       [&] { auto c = on; c.adapterVendor = kBasicRenderVendor; c.forceEffectMode = 2; return c; }(), true},
      {"software adapter, other force mode",
       [&] { auto c = on; c.softwareAdapter = true; c.forceEffectMode = 1; return c; }(), false},
      {"forced but remote", [&] { auto c = on; c.forceEffectMode = 2; c.remoteSession = true; return c; }(), false},
  };
  for (const auto& c : cases) EXPECT_EQ(UsesGlassMenus(c.c), c.want) << c.what;
}

// Alpha comes from the channel differences. In the clamp case red differs by 0 and green and blue
// by 255, averaging 170, so alpha is 85 and red 0xFF is clamped to 0x55. In the clear case every
// channel differs by 255, so alpha and colour both become 0.
TEST(MenuMetrics, GlassPixelsFromTwoRenderings) {
  struct Case {
    const char* what;
    uint32_t black, white, want;
  } cases[] = {
      {"opaque", 0xFF383838, 0xFF383838, 0xFF383838},
      {"clear", 0xFF000000, 0xFFFFFFFF, 0x00000000},
      {"dark veil", 0xFF252525, 0xFF4C4C4C, 0xD8252525},  // 37 over black, 76 over white: alpha 216
      {"colour clamped to alpha", 0xFFFF0000, 0xFFFFFFFF, 0x55550000},
  };
  for (const auto& c : cases) EXPECT_EQ(GlassPixel(c.black, c.white), c.want) << c.what;
}

}  // namespace
}  // namespace wisp::windows
