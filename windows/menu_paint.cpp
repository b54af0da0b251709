// Owner-drawn popup items in the Windows 11 style: measurement from the menu
// fonts, and painting into an off-screen bitmap (background, the rounded
// anti-aliased highlight, separators, check glyphs, label, shortcut and
// submenu arrow). The numbers come from menu_metrics.h.

#include <algorithm>
#include <cstring>
#include <string>

#include "base/system_dlls.h"
#include "base/utf.h"
#include "windows/menu_metrics.h"
#include "windows/menus.h"

namespace wisp::windows {

namespace {

constexpr wchar_t kRadioGlyph[] = L"\xE915";
constexpr wchar_t kCheckGlyph[] = L"\xE73E";
constexpr wchar_t kArrowGlyph[] = L"\xE974";

bool HighContrast() {
  HIGHCONTRASTW hc{};
  hc.cbSize = sizeof hc;
  return User32().SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0) && (hc.dwFlags & HCF_HIGHCONTRASTON);
}

MenuPalette CurrentPalette(bool dark) {
  const auto& user32 = User32();
  MenuSysColors sys{user32.GetSysColor(COLOR_MENU), user32.GetSysColor(COLOR_HIGHLIGHT),
                    user32.GetSysColor(COLOR_MENUTEXT), user32.GetSysColor(COLOR_HIGHLIGHTTEXT),
                    user32.GetSysColor(COLOR_GRAYTEXT)};
  return MenuPaletteFor(dark, HighContrast(), sys);
}

bool KeyboardCuesHidden() {
  BOOL cues = TRUE;
  User32().SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &cues, 0);
  return !cues;
}

int TextWidth(HDC dc, HFONT font, const std::wstring& text, UINT flags) {
  if (text.empty()) return 0;
  HGDIOBJ previous = Gdi32().SelectObject(dc, font);
  RECT r{0, 0, 0, 0};
  User32().DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE | flags);
  Gdi32().SelectObject(dc, previous);
  return r.right - r.left;
}

// COLORREF (0x00BBGGRR) → a 32-bit DIB pixel (0xAARRGGBB), opaque.
uint32_t Pixel(uint32_t colorref) {
  return 0xFF000000u | ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}

}  // namespace

const WinMenus::Fonts& WinMenus::FontsAt(UINT dpi) {
  auto it = fonts_.find(dpi);
  if (it != fonts_.end()) return it->second;
  const auto& user32 = User32();
  LOGFONTW base{};
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (user32.SystemParametersInfoForDpi &&
      user32.SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) {
    base = metrics.lfMenuFont;
  } else {
    base.lfHeight = FallbackMenuFontHeight(dpi);
    base.lfWeight = FW_NORMAL;
    std::wcscpy(base.lfFaceName, L"Segoe UI");
  }
  const bool segoe = std::wcscmp(base.lfFaceName, L"Segoe UI") == 0;
  MenuFontHeights heights = MenuFontHeightsFor(base.lfHeight);
  Fonts fonts;
  LOGFONTW text = base;
  text.lfHeight = heights.text;
  if (segoe) std::wcscpy(text.lfFaceName, L"Segoe UI Variable Text");
  fonts.text = Gdi32().CreateFontIndirectW(&text);
  LOGFONTW accel = base;
  accel.lfHeight = heights.accel;
  if (segoe) std::wcscpy(accel.lfFaceName, L"Segoe UI Variable Small");
  fonts.accel = Gdi32().CreateFontIndirectW(&accel);
  // A failed font falls back to the system menu font itself.
  if (!fonts.text) fonts.text = Gdi32().CreateFontIndirectW(&base);
  if (!fonts.accel) fonts.accel = Gdi32().CreateFontIndirectW(&base);

  LOGFONTW glyphs{};
  glyphs.lfHeight = FallbackMenuFontHeight(dpi);
  glyphs.lfWeight = FW_NORMAL;
  glyphs.lfCharSet = DEFAULT_CHARSET;
  std::wcscpy(glyphs.lfFaceName, L"Segoe Fluent Icons");
  fonts.glyphs = Gdi32().CreateFontIndirectW(&glyphs);
  // The system substitutes a missing face silently: ask what was matched.
  if (HDC screen = user32.GetDC(nullptr)) {
    HGDIOBJ previous = Gdi32().SelectObject(screen, fonts.glyphs);
    wchar_t face[LF_FACESIZE] = {};
    Gdi32().GetTextFaceW(screen, LF_FACESIZE, face);
    Gdi32().SelectObject(screen, previous);
    user32.ReleaseDC(nullptr, screen);
    fonts.fluent = std::wcscmp(face, L"Segoe Fluent Icons") == 0;
  }
  if (!fonts.fluent) {
    if (fonts.glyphs) Gdi32().DeleteObject(fonts.glyphs);
    std::wcscpy(glyphs.lfFaceName, L"Segoe MDL2 Assets");
    fonts.glyphs = Gdi32().CreateFontIndirectW(&glyphs);
  }
  return fonts_.emplace(dpi, fonts).first->second;
}

void WinMenus::DropFonts() {
  for (auto& [dpi, f] : fonts_) {
    for (HFONT font : {f.text, f.accel, f.glyphs})
      if (font) Gdi32().DeleteObject(font);
  }
  fonts_.clear();
}

bool WinMenus::Measure(MEASUREITEMSTRUCT* m) {
  if (!m || m->CtlType != ODT_MENU) return false;
  MenuLook* look = table_.Look(static_cast<uint32_t>(m->itemData));
  if (!look) return false;
  MenuItemMetrics metrics;
  metrics.separator = look->separator;
  metrics.first = look->first;
  metrics.last = look->last;
  metrics.column = look->column;
  metrics.icons = look->icons;
  metrics.submenu = look->submenu;
  metrics.hasAccel = !look->accel.empty();
  if (!look->separator) {
    const Fonts& fonts = FontsAt(look->dpi);
    if (HDC screen = User32().GetDC(nullptr)) {
      metrics.labelWidth = TextWidth(screen, fonts.text, ToWide(look->label), 0);
      metrics.accelWidth = TextWidth(screen, fonts.accel, ToWide(look->accel), DT_NOPREFIX);
      User32().ReleaseDC(nullptr, screen);
    }
  }
  MenuItemSize size = MeasureMenuItem(metrics, look->dpi, extra_.At(look->dpi));
  look->width = size.width;
  m->itemWidth = static_cast<UINT>(size.width);
  m->itemHeight = static_cast<UINT>(size.height);
  return true;
}

bool WinMenus::Draw(const DRAWITEMSTRUCT* d) {
  if (!d || d->CtlType != ODT_MENU) return false;
  MenuLook* look = table_.Look(static_cast<uint32_t>(d->itemData));
  if (!look) return false;
  const UINT dpi = look->dpi;
  const int w = d->rcItem.right - d->rcItem.left, h = d->rcItem.bottom - d->rcItem.top;
  if (w <= 0 || h <= 0) return true;

  // What the system adds to the widest measured item of this menu.
  int widest = 0;
  for (MenuLook* other : table_.LooksOf(look->menu))
    if (other->dpi == dpi) widest = std::max(widest, other->width);
  if (widest > 0 && w > widest) extra_.Saw(dpi, widest, w);

  const auto& gdi = Gdi32();
  HDC mem = gdi.CreateCompatibleDC(d->hDC);
  if (!mem) return true;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = gdi.CreateDIBSection(mem, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) {
    if (bitmap) gdi.DeleteObject(bitmap);
    gdi.DeleteDC(mem);
    return true;
  }
  HGDIOBJ old_bitmap = gdi.SelectObject(mem, bitmap);
  auto* px = static_cast<uint32_t*>(bits);

  const MenuPalette palette = CurrentPalette(dark_);
  const bool selected = (d->itemState & ODS_SELECTED) != 0 && !look->separator;
  const bool disabled = (d->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
  std::fill(px, px + static_cast<size_t>(w) * h, Pixel(palette.background));
  if (selected) {
    MenuRect r = PopupHighlightRect(w, h, look->first, look->last, dpi);
    const double radius = MenuDip(4, dpi);
    for (int y = std::max(0, r.top); y < std::min(h, r.bottom); ++y) {
      for (int x = std::max(0, r.left); x < std::min(w, r.right); ++x) {
        double coverage = RoundedCoverage(r, radius, x, y);
        if (coverage <= 0) continue;
        px[static_cast<size_t>(y) * w + x] = Pixel(BlendTint(Tint{palette.highlight, coverage}, palette.background));
      }
    }
  }
  if (look->separator) {
    int thickness = std::max(1, MenuDip(1, dpi));
    int top = (look->first ? MenuDip(2, dpi) : 0), bottom = h - (look->last ? MenuDip(2, dpi) : 0);
    int y0 = top + (bottom - top - thickness) / 2;
    int margin = MenuDip(4, dpi);
    for (int y = std::max(0, y0); y < std::min(h, y0 + thickness); ++y)
      for (int x = margin; x < w - margin; ++x) px[static_cast<size_t>(y) * w + x] = Pixel(palette.separator);
  } else {
    const Fonts& fonts = FontsAt(dpi);
    gdi.SetBkMode(mem, TRANSPARENT);
    uint32_t text = disabled ? palette.disabledText : selected ? palette.highlightText : palette.text;
    uint32_t accel = disabled                           ? palette.disabledText
                     : selected && HighContrast()        ? palette.highlightText
                                                         : palette.accelText;
    const int edge = MenuDip(15, dpi);
    int x = edge;
    if (look->column) {
      if (d->itemState & ODS_CHECKED) {
        int box = MenuDip(16, dpi);
        RECT r{x + (MenuDip(28, dpi) - box) / 2, (h - box) / 2, 0, 0};
        r.right = r.left + box;
        r.bottom = r.top + box;
        gdi.SelectObject(mem, fonts.glyphs);
        gdi.SetTextColor(mem, text);
        User32().DrawTextW(mem, look->radio ? kRadioGlyph : kCheckGlyph, 1, &r,
                           DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
      }
      x += MenuDip(28, dpi);
    }
    // The icon column keeps its place; no icon painter is installed.
    if (look->icons) x += MenuDip(28, dpi);
    int right = w - edge;
    if (look->submenu) {
      RECT r{right - MenuDip(12, dpi), 0, right, h};
      gdi.SelectObject(mem, fonts.glyphs);
      gdi.SetTextColor(mem, text);
      User32().DrawTextW(mem, kArrowGlyph, 1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
    }
    UINT cues = ((d->itemState & ODS_NOACCEL) || KeyboardCuesHidden()) ? DT_HIDEPREFIX : 0;
    std::wstring label = ToWide(look->label);
    RECT lr{x, 0, right, h};
    gdi.SelectObject(mem, fonts.text);
    gdi.SetTextColor(mem, text);
    User32().DrawTextW(mem, label.c_str(), static_cast<int>(label.size()), &lr,
                       DT_SINGLELINE | DT_VCENTER | DT_NOCLIP | cues);
    if (!look->accel.empty()) {
      std::wstring shortcut = ToWide(look->accel);
      RECT ar{x, 0, right, h};
      gdi.SelectObject(mem, fonts.accel);
      gdi.SetTextColor(mem, accel);
      User32().DrawTextW(mem, shortcut.c_str(), static_cast<int>(shortcut.size()), &ar,
                         DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX | DT_NOCLIP);
    }
  }
  gdi.GdiFlush();
  gdi.BitBlt(d->hDC, d->rcItem.left, d->rcItem.top, w, h, mem, 0, 0, SRCCOPY);
  gdi.ExcludeClipRect(d->hDC, d->rcItem.left, d->rcItem.top, d->rcItem.right, d->rcItem.bottom);
  gdi.SelectObject(mem, old_bitmap);
  gdi.DeleteObject(bitmap);
  gdi.DeleteDC(mem);
  return true;
}

}  // namespace wisp::windows
