// The menu bar painted by the backend: dark on Windows 10, and in the
// Windows 11 style (rounded highlight, taller items) in both themes. The
// system offers no documented hook for the bar's colours; it sends its own
// painting messages ("UAH" messages) to the window first, and a window that
// answers them draws the bar itself (structures in menu_uah.h).

#include <algorithm>
#include <string>

#include "base/system_dlls.h"
#include "windows/com.h"
#include "windows/menu_canvas.h"
#include "windows/menu_metrics.h"
#include "windows/menu_uah.h"
#include "windows/menus.h"

namespace wisp::windows {

namespace {

// The menu bar's rectangle in window coordinates (what the window DC uses).
bool BarRect(HWND hwnd, RECT* out) {
  const auto& user32 = User32();
  MENUBARINFO info{};
  info.cbSize = sizeof info;
  RECT window{};
  if (!user32.GetMenuBarInfo || !user32.GetMenuBarInfo(hwnd, OBJID_MENU, 0, &info) ||
      !user32.GetWindowRect(hwnd, &window)) {
    return false;
  }
  *out = RECT{info.rcBar.left - window.left, info.rcBar.top - window.top, info.rcBar.right - window.left,
              info.rcBar.bottom - window.top};
  return true;
}

// The one-pixel line the system draws under the bar, in the bar's colour.
void PaintLineUnderBar(HWND hwnd, HBRUSH brush) {
  RECT bar;
  if (!brush || !BarRect(hwnd, &bar)) return;
  const auto& user32 = User32();
  HDC dc = user32.GetWindowDC(hwnd);
  if (!dc) return;
  RECT line{bar.left, bar.bottom, bar.right, bar.bottom + 1};
  user32.FillRect(dc, &line, brush);
  user32.ReleaseDC(hwnd, dc);
}

}  // namespace

std::optional<LRESULT> WinMenus::BarMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != kUahDrawMenu && msg != kUahDrawMenuItem && msg != kUahMeasureMenuItem && msg != WM_NCPAINT &&
      msg != WM_NCACTIVATE) {
    return std::nullopt;
  }
  const auto& user32 = User32();
  if (!user32.GetMenu(hwnd)) return std::nullopt;
  const uint32_t build = OsBuild();
  const auto colors = MenuBarColorsFor(build, dark_, HighContrastOn());
  if (!colors) return std::nullopt;
  const UINT dpi = DpiOf(hwnd);
  switch (msg) {
    case kUahDrawMenu: {
      const auto* menu = reinterpret_cast<const UahMenu*>(lp);
      RECT bar;
      if (!menu || !BarRect(hwnd, &bar)) return std::nullopt;
      user32.FillRect(menu->hdc, &bar, Brush(colors->background));
      return TRUE;
    }
    case kUahDrawMenuItem:
      if (!lp) return std::nullopt;
      DrawBarItem(hwnd, reinterpret_cast<const void*>(lp), *colors, dpi);
      return TRUE;
    case kUahMeasureMenuItem: {
      LRESULT result = user32.DefWindowProcW(hwnd, msg, wp, lp);
      auto* m = reinterpret_cast<UahMeasureMenuItem*>(lp);
      if (m && IsWindows11Menus(build)) {
        MenuItemSize size = MeasureMenuBarItem(
            {static_cast<int>(m->mis.itemWidth), static_cast<int>(m->mis.itemHeight)}, dpi);
        m->mis.itemWidth = static_cast<UINT>(size.width);
        m->mis.itemHeight = static_cast<UINT>(size.height);
      }
      return result;
    }
    default: {  // WM_NCPAINT, WM_NCACTIVATE: the frame first, then the line over it
      LRESULT result = user32.DefWindowProcW(hwnd, msg, wp, lp);
      if (dark_) PaintLineUnderBar(hwnd, Brush(colors->background));
      return result;
    }
  }
}

void WinMenus::DrawBarItem(HWND hwnd, const void* uah_item, const MenuBarColors& colors, UINT dpi) {
  const auto& uah = *static_cast<const UahDrawMenuItem*>(uah_item);
  const DRAWITEMSTRUCT& d = uah.dis;
  const auto& user32 = User32();
  const auto& gdi = Gdi32();
  wchar_t text[256] = {};
  int n = user32.GetMenuStringW(uah.menu.hmenu, static_cast<UINT>(uah.item.position), text, 256, MF_BYPOSITION);
  n = std::max(n, 0);
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE;
  user32.GetMenuItemInfoW(uah.menu.hmenu, static_cast<UINT>(uah.item.position), TRUE, &info);

  const bool windows11 = IsWindows11Menus(OsBuild());
  const bool disabled = (d.itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
  MenuBarItemLook look = MenuBarItemLookFor(colors, windows11, disabled, (d.itemState & ODS_SELECTED) != 0,
                                            (d.itemState & ODS_HOTLIGHT) != 0);
  UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  if ((d.itemState & ODS_NOACCEL) || KeyboardCuesHidden()) format |= DT_HIDEPREFIX;
  if (info.fType & MFT_RIGHTORDER) format |= DT_RTLREADING;
  RECT item = d.rcItem;

  if (!windows11) {
    user32.FillRect(d.hDC, &item, Brush(look.background));
    gdi.SetBkMode(d.hDC, TRANSPARENT);
    gdi.SetTextColor(d.hDC, look.text);
    user32.DrawTextW(d.hDC, text, n, &item, format);
    return;
  }
  // Windows 11: like an owner-drawn popup item, off screen.
  const int w = item.right - item.left, h = item.bottom - item.top;
  MenuCanvas canvas(d.hDC, w, h);
  if (!canvas.Ok()) return;
  canvas.Fill(colors.background);
  if (look.rounded) {
    MenuRect r = BarHighlightRect(w, h, dpi);
    const double radius = MenuDip(4, dpi);
    for (int y = std::max(0, r.top); y < std::min(h, r.bottom); ++y) {
      for (int x = std::max(0, r.left); x < std::min(w, r.right); ++x) {
        double coverage = RoundedCoverage(r, radius, x, y);
        if (coverage > 0) canvas.Set(x, y, BlendTint(Tint{look.background, coverage}, colors.background));
      }
    }
  }
  HDC mem = canvas.Dc();
  HGDIOBJ previous = gdi.SelectObject(mem, FontsAt(dpi).bar);
  gdi.SetBkMode(mem, TRANSPARENT);
  gdi.SetTextColor(mem, look.text);
  RECT local{0, 0, w, h};
  user32.DrawTextW(mem, text, n, &local, format);
  gdi.SelectObject(mem, previous);
  canvas.CopyTo(d.hDC, item.left, item.top);
}

}  // namespace wisp::windows
