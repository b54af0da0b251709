/*
 * Pure arithmetic behind the backend's menus: DPI scaling, which builds get which style, fixed
 * colours, item sizes and layouts, anti-aliased rounded highlights, and the test and pixel maths
 * for glass menus. MenuExtraWidth alone keeps state, a small memory per DPI.
 */
#include "windows/menu_metrics.h"

#include <algorithm>
#include <cmath>

namespace wisp::windows {

// Rounds to nearest, with halves going up: 15 at 144 DPI gives (2160+48)/96 = 23. The 64-bit
// product keeps large values from overflowing.
int MenuDip(int dip, uint32_t dpi) { return static_cast<int>((static_cast<int64_t>(dip) * dpi + 48) / 96); }

bool IsWindows11Menus(uint32_t build) { return build > 21999; }
bool HasDarkPopupMenus(uint32_t build) { return build >= 18362; }
int PreferredAppMode(bool dark) { return dark ? 2 : 3; }

// Blends blue, green and red separately as tint*alpha + under*(1-alpha), rounded, and leaves the
// top byte 0. White at 15/255 over 0x2C2C2C gives 15 + 41.4 ≈ 56 = 0x38 per channel.
uint32_t BlendTint(Tint tint, uint32_t under) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    double t = (tint.color >> shift) & 0xFF;
    double u = (under >> shift) & 0xFF;
    auto v = static_cast<uint32_t>(std::lround(t * tint.alpha + u * (1 - tint.alpha)));
    out |= std::min<uint32_t>(v, 255) << shift;
  }
  return out;
}

MenuPalette MenuPaletteFor(bool dark, bool high_contrast, const MenuSysColors& sys) {
  if (high_contrast) {
    return MenuPalette{sys.menu, sys.highlight, sys.menuText, sys.highlightText, sys.menuText, sys.grayText,
                       sys.menuText, kDefaultBorderColor, Tint{}, Tint{}, Tint{}};
  }
  if (dark) {
    return MenuPalette{0x2C2C2C, 0x383838, 0xFFFFFF, 0xFFFFFF, 0xCFCFCF, 0x787878, 0x3D3D3D, 0x414141,
                       Tint{0xFFFFFF, 15 / 255.0}, Tint{0xFFFFFF, 21 / 255.0}, Tint{0x2C2C2C, 0.85}};
  }
  return MenuPalette{0xF9F9F9, 0xF0F0F0, 0x1A1A1A, 0x1A1A1A, 0x5F5F5F, 0x9F9F9F, 0xEAEAEA, 0xE0E0E0,
                     Tint{0x000000, 9 / 255.0}, Tint{0x000000, 15 / 255.0}, Tint{0xF9F9F9, 0.85}};
}

// Null leaves the bar to the system: always under high contrast, and in the light theme before
// Windows 11.
std::optional<MenuBarColors> MenuBarColorsFor(uint32_t build, bool dark, bool high_contrast) {
  if (high_contrast) return std::nullopt;
  if (IsWindows11Menus(build)) {
    if (dark) return MenuBarColors{0x202020, 0x2D2D2D, 0x333333, 0xFFFFFF, 0x6D6D6D};
    return MenuBarColors{0xFFFFFF, 0xF0F0F0, 0xEAEAEA, 0x1A1A1A, 0x9F9F9F};
  }
  if (dark) return MenuBarColors{0x202020, 0x363636, 0x4D4D4D, 0xFFFFFF, 0x6D6D6D};
  return std::nullopt;
}

// systemExtra is taken off the width, which never goes below zero. At 96 DPI, a plain first item
// with a 40-pixel label and no extra is 30+40 = 70 wide and 32+2 = 34 tall.
MenuItemSize MeasureMenuItem(const MenuItemMetrics& m, uint32_t dpi, int systemExtra) {
  int margins = (m.first ? MenuDip(2, dpi) : 0) + (m.last ? MenuDip(2, dpi) : 0);
  if (m.separator) return {0, MenuDip(9, dpi) + margins};
  int width = 2 * MenuDip(15, dpi) + m.labelWidth;
  if (m.column) width += MenuDip(28, dpi);
  if (m.icons) width += MenuDip(28, dpi);
  if (m.hasAccel) width += m.accelWidth + MenuDip(24, dpi);
  if (m.submenu) width += MenuDip(36, dpi);
  return {std::max(0, width - systemExtra), MenuDip(32, dpi) + margins};
}

MenuItemSize MeasureMenuBarItem(MenuItemSize system, uint32_t dpi) {
  return {system.width + MenuDip(8, dpi), std::max(system.height, MenuDip(30, dpi))};
}

// Keeps the smallest positive gap seen at each DPI between an item's rectangle and the widest
// measured width, and returns the value kept. A first gap of zero or less is not stored and yields
// 0.
int MenuExtraWidth::Saw(uint32_t dpi, int widestMeasured, int rectWidth) {
  int extra = rectWidth - widestMeasured;
  for (int i = 0; i < used_; ++i) {
    if (dpi_[i] != dpi) continue;
    if (extra > 0 && extra < extra_[i]) extra_[i] = extra;
    return extra_[i];
  }
  if (extra <= 0) return 0;
  // Few DPIs are ever seen; the oldest slot goes when all are taken.
  int slot = used_ < kSlots ? used_++ : 0;
  dpi_[slot] = dpi;
  extra_[slot] = extra;
  return extra;
}

int MenuExtraWidth::At(uint32_t dpi) const {
  for (int i = 0; i < used_; ++i)
    if (dpi_[i] == dpi) return extra_[i];
  return 0;
}

// Scales by 14/12 and rounds: 12 gives 14, and -15 gives -17.5, which becomes -18.
MenuFontHeights MenuFontHeightsFor(int systemHeight) {
  return {static_cast<int>(std::lround(systemHeight * 14 / 12.0)), systemHeight};
}

int FallbackMenuFontHeight(uint32_t dpi) { return -MenuDip(12, dpi); }

MenuRect PopupHighlightRect(int width, int height, bool first, bool last, uint32_t dpi) {
  int x = MenuDip(4, dpi), y = MenuDip(2, dpi);
  return {x, y + (first ? MenuDip(2, dpi) : 0), width - x, height - y - (last ? MenuDip(2, dpi) : 0)};
}

MenuRect BarHighlightRect(int width, int height, uint32_t dpi) {
  int x = MenuDip(2, dpi), y = MenuDip(3, dpi);
  return {x, y, width - x, height - y};
}

// Coverage from 0 to 1 is the radius plus half a pixel, less the distance from the pixel centre to
// the rectangle shrunk by the radius. A centre exactly one radius out gets 0.5.
double RoundedCoverage(const MenuRect& rect, double radius, int x, int y) {
  double cx = x + 0.5, cy = y + 0.5;
  // The rectangle shrunk by the radius; the distance to it (0 inside).
  double l = rect.left + radius, r = rect.right - radius, t = rect.top + radius, b = rect.bottom - radius;
  double dx = std::max({l - cx, 0.0, cx - r});
  double dy = std::max({t - cy, 0.0, cy - b});
  double d = std::sqrt(dx * dx + dy * dy);
  return std::clamp(radius + 0.5 - d, 0.0, 1.0);
}

MenuBarItemLook MenuBarItemLookFor(const MenuBarColors& colors, bool windows11, bool disabled, bool selected,
                                   bool hot) {
  if (disabled) return {colors.background, colors.disabled, false};
  uint32_t fill = selected ? colors.pushed : hot ? colors.hot : colors.background;
  return {fill, colors.text, windows11 && fill != colors.background};
}

namespace {

// An empty rectangle stays empty, so an absent check or icon is not moved.
MenuRect Mirror(const MenuRect& r, int width) {
  if (r == MenuRect{}) return r;
  return {width - r.right, r.top, width - r.left, r.bottom};
}

}  // namespace

PopupItemLayout LayoutPopupItem(int width, int height, bool column, bool icons, bool rtl, uint32_t dpi) {
  PopupItemLayout out;
  const int edge = MenuDip(15, dpi), col = MenuDip(28, dpi), box = MenuDip(16, dpi);
  int x = edge;
  if (column) {
    int left = x + (col - box) / 2, top = (height - box) / 2;
    out.check = {left, top, left + box, top + box};
    x += col;
  }
  if (icons) {
    int left = x + (col - box) / 2, top = (height - box) / 2;
    out.icon = {left, top, left + box, top + box};
    x += col;
  }
  const int right = width - edge;
  out.arrow = {right - MenuDip(12, dpi), 0, right, height};
  out.text = {x, 0, right, height};
  if (rtl) {
    out.check = Mirror(out.check, width);
    out.icon = Mirror(out.icon, width);
    out.arrow = Mirror(out.arrow, width);
    out.text = Mirror(out.text, width);
  }
  return out;
}

bool UsesGlassMenus(const GlassConditions& c) {
  if (c.build < 22621 || c.highContrast || c.energySaver || c.remoteSession) return false;
  if (c.enableTransparency && *c.enableTransparency == 0) return false;
  // Without a hardware adapter the backdrop is slow to blur, unless the
  // machine was told to render effects anyway.
  bool software = c.adapterVendor == kBasicRenderVendor || c.softwareAdapter;
  return !software || c.forceEffectMode == 2u;
}

// Alpha is 255 minus the average channel difference between the two renderings, and each colour
// channel is capped at alpha. For example, 0x404040 over black and 0xC0C0C0 over white differ by
// 128, which gives alpha 127.
uint32_t GlassPixel(uint32_t overBlack, uint32_t overWhite) {
  int diff = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    diff += static_cast<int>((overWhite >> shift) & 0xFF) - static_cast<int>((overBlack >> shift) & 0xFF);
  }
  int alpha = std::clamp(255 - static_cast<int>(std::lround(diff / 3.0)), 0, 255);
  uint32_t out = static_cast<uint32_t>(alpha) << 24;
  for (int shift = 0; shift <= 16; shift += 8) {
    uint32_t v = std::min<uint32_t>((overBlack >> shift) & 0xFF, static_cast<uint32_t>(alpha));
    out |= v << shift;
  }
  return out;
}

}  // namespace wisp::windows

