// Owner-drawn popup items in the Windows 11 style: measurement from the menu
// fonts, and painting into an off-screen bitmap (background, the rounded
// anti-aliased highlight, separators, check glyphs, label, shortcut and
// submenu arrow). The numbers come from menu_metrics.h.

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "base/system_dlls.h"
#include "base/utf.h"
#include "windows/menu_canvas.h"
#include "windows/menu_metrics.h"
#include "windows/menus.h"

namespace wisp::windows {

namespace {

// Single code points drawn with fonts.glyphs, whichever icon face FontsAt settled on.
// Right-to-left menus get a separate arrow glyph rather than a mirrored one.
constexpr wchar_t kRadioGlyph[] = L"\xE915";
constexpr wchar_t kCheckGlyph[] = L"\xE73E";
constexpr wchar_t kArrowGlyph[] = L"\xE974";
constexpr wchar_t kArrowGlyphRtl[] = L"\xE973";

// Measures with DT_CALCRECT, which sets the rectangle without drawing, so starting from a zero
// rectangle the width is right − left. The font is selected only for the call and the previous one
// is restored. An empty text returns 0 without touching the DC.
int TextWidth(HDC dc, HFONT font, const std::wstring& text, UINT flags) {
  if (text.empty()) return 0;
  HGDIOBJ previous = Gdi32().SelectObject(dc, font);
  RECT r{0, 0, 0, 0};
  User32().DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE | flags);
  Gdi32().SelectObject(dc, previous);
  return r.right - r.left;
}

}  // namespace

// Fonts are created once per DPI and cached in fonts_, which holds them until DropFonts deletes
// them. The base is the system menu font at this DPI, or a 12-DIP Segoe UI when
// SystemParametersInfoForDpi is missing or fails. From it come the bar font unchanged, the text
// and accelerator fonts resized by MenuFontHeightsFor, and a separate glyph font.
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
  // Only a Segoe UI base is swapped for the variable faces; any other face the user chose is kept
  // for labels and shortcuts.
  const bool segoe = std::wcscmp(base.lfFaceName, L"Segoe UI") == 0;
  // A system height of −12 gives −14 for the text font and −12 for the accelerator font.
  MenuFontHeights heights = MenuFontHeightsFor(base.lfHeight);
  Fonts fonts;
  fonts.bar = Gdi32().CreateFontIndirectW(&base);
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
  // The glyph font is 12 DIP whatever the system font is, so check and arrow glyphs keep their
  // size when the menu text grows.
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
  // Without a matched Segoe Fluent Icons, the glyph font is recreated with Segoe MDL2 Assets, and
  // the same code points are drawn from that face.
  if (!fonts.fluent) {
    if (fonts.glyphs) Gdi32().DeleteObject(fonts.glyphs);
    std::wcscpy(glyphs.lfFaceName, L"Segoe MDL2 Assets");
    fonts.glyphs = Gdi32().CreateFontIndirectW(&glyphs);
  }
  return fonts_.emplace(dpi, fonts).first->second;
}

// Deletes every cached font at every DPI. The next FontsAt call for a DPI creates a fresh set.
void WinMenus::DropFonts() {
  for (auto& [dpi, f] : fonts_) {
    for (HFONT font : {f.text, f.accel, f.glyphs, f.bar})
      if (font) Gdi32().DeleteObject(font);
  }
  fonts_.clear();
}

// Returns false for anything that is not a menu item with a registered look, leaving it to the
// caller. Separators skip text measurement, so their widths stay 0; so do items when the screen DC
// cannot be had. The width is stored in the look so Draw can find the menu's widest item. The
// extra learnt for this DPI is subtracted, so 130 measured with 12 learnt gives 118.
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

namespace {

// Blends `tint` over `under` inside the rounded rectangle, by each pixel's coverage.
void FillRounded(MenuCanvas& canvas, const MenuRect& r, double radius, Tint tint, uint32_t under) {
  // Rows and columns are clamped to the canvas. Each pixel's coverage scales the tint's alpha, and
  // the result is blended over `under` rather than over what the canvas held, so the highlight
  // replaces the pixel. A corner pixel with coverage 0.96 gets 0.96 of the tint's alpha.
  for (int y = std::max(0, r.top); y < std::min(canvas.Height(), r.bottom); ++y) {
    for (int x = std::max(0, r.left); x < std::min(canvas.Width(), r.right); ++x) {
      double coverage = RoundedCoverage(r, radius, x, y);
      if (coverage <= 0) continue;
      canvas.Set(x, y, BlendTint(Tint{tint.color, tint.alpha * coverage}, under));
    }
  }
}

// The background of one item over `base`: the rounded highlight when
// selected, or the separator line.
void PaintItemBase(MenuCanvas& canvas, const MenuLook& look, bool selected, uint32_t base, Tint highlight,
                   uint32_t separator, UINT dpi) {
  const int w = canvas.Width(), h = canvas.Height();
  canvas.Fill(base);
  if (selected) {
    FillRounded(canvas, PopupHighlightRect(w, h, look.first, look.last, dpi), MenuDip(4, dpi), highlight, base);
  }
  if (look.separator) {
    // At least one pixel thick, even where 1 DIP rounds to 0.
    int thickness = std::max(1, MenuDip(1, dpi));
    int top = (look.first ? MenuDip(2, dpi) : 0), bottom = h - (look.last ? MenuDip(2, dpi) : 0);
    // The line is centred between the first/last margins. A 9-pixel separator at 96 DPI with
    // neither margin has top 0, bottom 9 and y0 = (9 − 1) / 2 = 4. The 4-DIP margin is left empty
    // at both ends.
    int y0 = top + (bottom - top - thickness) / 2;
    int margin = MenuDip(4, dpi);
    for (int y = std::max(0, y0); y < std::min(h, y0 + thickness); ++y)
      for (int x = margin; x < w - margin; ++x) canvas.Set(x, y, separator);
  }
}

RECT ToRect(const MenuRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

}  // namespace

// Returns true for every item it owns, even when nothing was painted because of a zero-sized
// rectangle or a failed canvas. It returns false only for items that are not its own menu items.
bool WinMenus::Draw(const DRAWITEMSTRUCT* d) {
  if (!d || d->CtlType != ODT_MENU) return false;
  MenuLook* look = table_.Look(static_cast<uint32_t>(d->itemData));
  if (!look) return false;
  const UINT dpi = look->dpi;
  const int w = d->rcItem.right - d->rcItem.left, h = d->rcItem.bottom - d->rcItem.top;
  if (w <= 0 || h <= 0) return true;

  // What the system adds to the widest measured item of this menu.
  int widest = 0;
  // Only looks at this DPI count, since Measure stored their widths in pixels for it. A rectangle
  // wider than the widest is fed to extra_: widest 200 with rectangle 212 teaches 12, which later
  // measurements subtract.
  for (MenuLook* other : table_.LooksOf(look->menu))
    if (other->dpi == dpi) widest = std::max(widest, other->width);
  if (widest > 0 && w > widest) extra_.Saw(dpi, widest, w);

  MenuCanvas canvas(d->hDC, w, h);
  if (!canvas.Ok()) return true;
  const MenuPalette palette = CurrentMenuPalette(dark_);
  const bool high_contrast = HighContrastOn();
  // Separators never show as selected, so they never get the highlight.
  const bool selected = (d->itemState & ODS_SELECTED) != 0 && !look->separator;
  const bool disabled = (d->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
  const bool glass = GlassShown(look->menu);

  // The surface the texts are drawn on: the canvas itself, or for glass a
  // further one in the veil colour whose touched pixels are copied in.
  std::optional<MenuCanvas> glass_text;
  MenuCanvas* surface = &canvas;
  if (glass) {
    // Rendered over black and over white: the difference gives each pixel's
    // transparency against the backdrop.
    MenuCanvas over_white(d->hDC, w, h);
    if (!over_white.Ok()) return true;
    // Each rendering's base is the veil blended over its own backdrop, and the separator colour is
    // blended over that base. The two renderings thus differ only in what lies behind them.
    for (auto [target, under] : {std::pair{&canvas, 0x000000u}, std::pair{&over_white, 0xFFFFFFu}}) {
      uint32_t base = BlendTint(palette.veil, under);
      PaintItemBase(*target, *look, selected, base, palette.glassHighlight,
                    BlendTint(palette.glassSeparator, base), dpi);
    }
    // GlassPixel turns each pair into a premultiplied pixel. It is written back into the
    // over-black canvas, which is the one later copied to the DC.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) canvas.SetRaw(x, y, GlassPixel(canvas.Raw(x, y), over_white.Raw(x, y)));
    // Separators have no text, so their glass canvas is already complete here.
    if (!look->separator) {
      glass_text.emplace(d->hDC, w, h);
      if (!glass_text->Ok()) return true;
      // Texts go onto a separate canvas filled with the veil's own colour, so anti-aliased text
      // edges blend against that colour instead of a transparent backdrop.
      glass_text->Fill(palette.veil.color);
      surface = &*glass_text;
    }
  } else {
    PaintItemBase(canvas, *look, selected, palette.background, Tint{palette.highlight, 1.0}, palette.separator, dpi);
  }

  if (!look->separator) {
    const auto& gdi = Gdi32();
    const auto& user32 = User32();
    HDC mem = surface->Dc();
    const Fonts& fonts = FontsAt(dpi);
    gdi.SetBkMode(mem, TRANSPARENT);
    // Disabled wins over selected. The accelerator keeps accelText even when selected, except in
    // high contrast, where it takes the highlight text colour like the label.
    uint32_t text = disabled ? palette.disabledText : selected ? palette.highlightText : palette.text;
    uint32_t accel = disabled                        ? palette.disabledText
                     : selected && high_contrast     ? palette.highlightText
                                                     : palette.accelText;
    const PopupItemLayout layout = LayoutPopupItem(w, h, look->column, look->icons, look->rtl, dpi);
    const UINT reading = look->rtl ? DT_RTLREADING : 0;
    // The check glyph needs both the column and the checked state; a radio item gets the radio
    // glyph instead.
    if (look->column && (d->itemState & ODS_CHECKED)) {
      RECT r = ToRect(layout.check);
      gdi.SelectObject(mem, fonts.glyphs);
      gdi.SetTextColor(mem, text);
      user32.DrawTextW(mem, look->radio ? kRadioGlyph : kCheckGlyph, 1, &r,
                       DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
    }
    // The icon column (layout.icon) keeps its place; no icon painter is installed.
    if (look->submenu) {
      RECT r = ToRect(layout.arrow);
      gdi.SelectObject(mem, fonts.glyphs);
      gdi.SetTextColor(mem, text);
      user32.DrawTextW(mem, look->rtl ? kArrowGlyphRtl : kArrowGlyph, 1, &r,
                       DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
    }
    // DT_HIDEPREFIX still consumes the ampersands but draws no underline. It applies when the item
    // or the system hides keyboard cues.
    UINT cues = ((d->itemState & ODS_NOACCEL) || KeyboardCuesHidden()) ? DT_HIDEPREFIX : 0;
    // The label starts at the leading edge, the shortcut ends at the trailing one.
    const UINT lead = look->rtl ? DT_RIGHT : DT_LEFT, trail = look->rtl ? DT_LEFT : DT_RIGHT;
    std::wstring label = ToWide(look->label);
    // Label and shortcut share the layout's text rectangle and are aligned to its opposite edges.
    // The shortcut uses DT_NOPREFIX so its ampersands show as written.
    RECT lr = ToRect(layout.text);
    gdi.SelectObject(mem, fonts.text);
    gdi.SetTextColor(mem, text);
    user32.DrawTextW(mem, label.c_str(), static_cast<int>(label.size()), &lr,
                     DT_SINGLELINE | DT_VCENTER | DT_NOCLIP | lead | reading | cues);
    if (!look->accel.empty()) {
      std::wstring shortcut = ToWide(look->accel);
      RECT ar = ToRect(layout.text);
      gdi.SelectObject(mem, fonts.accel);
      gdi.SetTextColor(mem, accel);
      user32.DrawTextW(mem, shortcut.c_str(), static_cast<int>(shortcut.size()), &ar,
                       DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP | trail | reading);
    }
    // Flushes the batched GDI text output into the bitmap before its pixels are read back below.
    gdi.GdiFlush();
    if (glass_text) {
      // GDI text output clears the alpha byte of every pixel it writes: those
      // pixels are the text, copied in fully opaque.
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          uint32_t p = glass_text->Raw(x, y);
          // OR-ing in 0xFF000000 makes the text pixel opaque. Pixels GDI left untouched keep the
          // glass pixel already in the canvas.
          if ((p >> 24) == 0) canvas.SetRaw(x, y, p | 0xFF000000u);
        }
      }
    }
  }
  // The item is painted with one copy. Its rectangle is then excluded from the DC's clip region,
  // so later drawing on this DC does not paint over it.
  canvas.CopyTo(d->hDC, d->rcItem.left, d->rcItem.top);
  Gdi32().ExcludeClipRect(d->hDC, d->rcItem.left, d->rcItem.top, d->rcItem.right, d->rcItem.bottom);
  return true;
}

}  // namespace wisp::windows
