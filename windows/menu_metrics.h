#pragma once
// The numbers of native menus: which Windows draws what, the menu palette and
// menu-bar colours, the size of owner-drawn items, the fonts' heights and the
// anti-aliased rounded highlight. Free of <windows.h> (colours are COLORREF
// values, 0x00BBGGRR), tested on every platform; menus.cpp applies them.
//
// DIP values scale with the DPI as (value × dpi + 48) / 96 throughout.
//
// Portable; any thread.

#include <cstdint>
#include <optional>

namespace wisp::windows {

int MenuDip(int dip, uint32_t dpi);

// Windows 11 (build 22000 on) draws popup items itself in its own style;
// Windows 10 leaves them to the system.
bool IsWindows11Menus(uint32_t build);
// Builds from 18362 can switch the process's popup menus to dark.
bool HasDarkPopupMenus(uint32_t build);
// The argument of uxtheme's ordinal 135 (the process's preferred app mode):
// 2 forces dark menus, 3 forces light.
int PreferredAppMode(bool dark);

// A colour blended over another with an alpha.
struct Tint {
  uint32_t color = 0;
  double alpha = 0;
  bool operator==(const Tint&) const = default;
};
// tint × alpha + under × (1 − alpha) per channel, rounded.
uint32_t BlendTint(Tint tint, uint32_t under);

struct MenuPalette {
  uint32_t background, highlight, text, highlightText, accelText, disabledText, separator, border;
  Tint glassHighlight, glassSeparator, veil;
  bool operator==(const MenuPalette&) const = default;
};

// The system colours a high-contrast palette takes.
struct MenuSysColors {
  uint32_t menu, highlight, menuText, highlightText, grayText;
};
inline constexpr uint32_t kDefaultBorderColor = 0xFFFFFFFF;  // DWMWA_COLOR_DEFAULT

MenuPalette MenuPaletteFor(bool dark, bool high_contrast, const MenuSysColors& sys);

struct MenuBarColors {
  uint32_t background, hot, pushed, text, disabled;
  bool operator==(const MenuBarColors&) const = default;
};
// The colours of a menu bar the backend draws itself, or none when the system
// draws it (high contrast, or Windows 10 in light mode).
std::optional<MenuBarColors> MenuBarColorsFor(uint32_t build, bool dark, bool high_contrast);

// What the measurement of one owner-drawn item depends on. Widths of texts
// are in pixels as DrawTextW measured them in the menu fonts.
struct MenuItemMetrics {
  bool separator = false;
  bool first = false, last = false;  // first or last item of its menu
  bool column = false;               // the menu has a check column
  bool icons = false;                // the menu has an icon column
  bool submenu = false;
  bool hasAccel = false;
  int labelWidth = 0;
  int accelWidth = 0;
};

struct MenuItemSize {
  int width = 0, height = 0;
  bool operator==(const MenuItemSize&) const = default;
};

// WM_MEASUREITEM: separators 9 DIP high and 0 wide; items 32 DIP high; 2 DIP
// more on the first item's top and the last's bottom; width from the margins,
// columns, texts and arrow, less `systemExtra` (what the system was seen to
// add at this DPI), never below 0.
MenuItemSize MeasureMenuItem(const MenuItemMetrics& m, uint32_t dpi, int systemExtra);

// WM_UAHMEASUREMENUITEM on Windows 11: 8 DIP wider, at least 30 DIP high.
MenuItemSize MeasureMenuBarItem(MenuItemSize system, uint32_t dpi);

// The widest measured item against the rectangle the system gave it: the
// extra width the system adds at one DPI, only ever lowered.
class MenuExtraWidth {
 public:
  // Returns the extra width to subtract from now on at `dpi`.
  int Saw(uint32_t dpi, int widestMeasured, int rectWidth);
  int At(uint32_t dpi) const;

 private:
  static constexpr int kSlots = 8;
  uint32_t dpi_[kSlots] = {};
  int extra_[kSlots] = {};
  int used_ = 0;
};

// Font heights (LOGFONT lfHeight, sign kept) from the system menu font's:
// the text font at 14/12 of it, the accelerator font at 12/12, rounded.
struct MenuFontHeights {
  int text, accel;
};
MenuFontHeights MenuFontHeightsFor(int systemHeight);
// The system menu font's height when the system will not say: 12 DIP.
int FallbackMenuFontHeight(uint32_t dpi);

// A rectangle in pixels, right and bottom exclusive.
struct MenuRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const MenuRect&) const = default;
};

// The rounded highlight of a selected popup item within its item rectangle
// (given from 0,0): inset 4 DIP horizontally and 2 DIP vertically, plus the
// 2-DIP first and last margins.
MenuRect PopupHighlightRect(int width, int height, bool first, bool last, uint32_t dpi);
// The highlight of a menu-bar item on Windows 11: inset 2 DIP and 3 DIP.
MenuRect BarHighlightRect(int width, int height, uint32_t dpi);

// How much of the pixel at (x, y) a rectangle with corners of radius r
// covers: clamp(r + 0.5 − distance from the pixel centre to the rectangle
// shrunk by r, 0, 1).
double RoundedCoverage(const MenuRect& rect, double radius, int x, int y);

// One menu-bar item as the backend paints it: the fill behind it, its text
// colour and whether the fill is a rounded highlight (Windows 11, only where
// it differs from the bar).
struct MenuBarItemLook {
  uint32_t background = 0, text = 0;
  bool rounded = false;
  bool operator==(const MenuBarItemLook&) const = default;
};
// A grayed or disabled item shows the bar background and the disabled colour;
// otherwise pushed when selected, hot when hot-tracked, else the background.
MenuBarItemLook MenuBarItemLookFor(const MenuBarColors& colors, bool windows11, bool disabled, bool selected,
                                   bool hot);

// Where the parts of an owner-drawn popup item go (item rectangle from 0,0).
// Columns run from the leading edge: the left one, or the right one in a
// right-to-left menu, where the whole layout is mirrored.
struct PopupItemLayout {
  MenuRect check;  // the 16-DIP box of the check glyph, centred in its column
  MenuRect icon;   // the 16-DIP icon square, vertically centred in its column
  MenuRect arrow;  // the 12-DIP box of the submenu arrow, 15 DIP from the trailing edge
  MenuRect text;   // label and shortcut: between the columns and the trailing margin
  bool operator==(const PopupItemLayout&) const = default;
};
PopupItemLayout LayoutPopupItem(int width, int height, bool column, bool icons, bool rtl, uint32_t dpi);

// Whether popup menus get the acrylic backdrop. Each input as the system
// reports it; the decision is taken each time the menu hook is installed.
struct GlassConditions {
  uint32_t build = 0;
  bool highContrast = false;
  std::optional<uint32_t> enableTransparency;  // the user's setting, none when absent
  bool energySaver = false;
  bool remoteSession = false;
  uint32_t adapterVendor = 0;    // of the primary graphics adapter, 0 when unknown
  bool softwareAdapter = false;  // the primary adapter renders in software
  std::optional<uint32_t> forceEffectMode;  // DWM's machine-wide override
};
inline constexpr uint32_t kBasicRenderVendor = 0x1414;  // Microsoft Basic Render Driver
bool UsesGlassMenus(const GlassConditions& c);

// One pixel of a glass item, rendered once over black and once over white:
// its alpha is 255 minus the white-over-black difference (averaged over the
// channels) and its colour the over-black value, clamped to the alpha so that
// the result is a valid premultiplied pixel. Pixels are 0xAARRGGBB.
uint32_t GlassPixel(uint32_t overBlack, uint32_t overWhite);

}  // namespace wisp::windows

