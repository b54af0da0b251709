// The backend's menu operations: the application menu, single-item updates
// and popup menus requested by the core.

#include <cmath>

#include "base/system_dlls.h"
#include "windows/backend_impl.h"
#include "windows/com.h"
#include "windows/native_window.h"

namespace wisp::windows {

namespace {

// The native windows of the backend that are still open.
std::vector<NativeWindow*> OpenWindows(WinBackend& b) {
  std::vector<NativeWindow*> out;
  for (auto& [hwnd, target] : b.Windows()) {
    auto* w = dynamic_cast<NativeWindow*>(target);
    if (w && !w->IsClosed()) out.push_back(w);
  }
  return out;
}

UINT DpiAtPoint(POINT pt, HWND fallback) {
  const auto& user32 = User32();
  if (user32.MonitorFromPoint && Shcore().GetDpiForMonitor) {
    HMONITOR monitor = user32.MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST);
    UINT x = 0, y = 0;
    if (monitor && SUCCEEDED(Shcore().GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y)) && x) return x;
  }
  return DpiOf(fallback);
}

}  // namespace

void WinBackend::SetApplicationMenu(std::shared_ptr<const platform::Menu> menu) {
  app_menu_.Reset(std::move(menu));
  for (NativeWindow* w : OpenWindows(*this)) {
    const auto& o = w->Options();
    if (!w->HasOwnMenu() && !o.Flyout && !o.Panel) w->InstallMenu(app_menu_.Current());
  }
}

void WinBackend::UpdateMenuItem(std::shared_ptr<const platform::MenuItem> item) {
  if (!item) return;
  // The stored snapshots first, so that a menu installed later shows the change too.
  app_menu_.Apply(item);
  auto windows = OpenWindows(*this);
  for (NativeWindow* w : windows) w->ApplyMenuItem(item);
  menus_.UpdateItem(*item);
  for (NativeWindow* w : windows) w->RedrawMenuBar();
}

void WinBackend::PopupMenu(std::shared_ptr<const platform::Menu> menu, std::shared_ptr<platform::Window> window,
                           std::optional<platform::Point> at) {
  if (!menu || IsExiting()) return;
  auto native = std::dynamic_pointer_cast<NativeWindow>(window);
  if (native && native->IsClosed()) native = nullptr;
  HWND owner = native ? native->Hwnd() : AppHwnd();
  if (!owner) return;
  POINT pt{};
  if (native && at) {
    double scale = native->Dpi() / 96.0;
    pt.x = static_cast<LONG>(std::lround(static_cast<double>(at->X) * scale));
    pt.y = static_cast<LONG>(std::lround(static_cast<double>(at->Y) * scale));
    User32().ClientToScreen(owner, &pt);
  } else {
    User32().GetCursorPos(&pt);
  }
  uint32_t popup_owner = menus_.NewOwner();
  HMENU popup = menus_.Build(*menu, false, popup_owner, nullptr, DpiAtPoint(pt, owner));
  if (!popup) return;
  UINT flags = menu->RightToLeft ? TPM_LAYOUTRTL | TPM_RIGHTALIGN : 0;
  UINT id = menus_.Track(popup, owner, pt.x, pt.y, flags);
  // The window may have closed while the menu was open.
  if (native && native->IsClosed()) native = nullptr;
  if (id != 0 && id <= kMaxMenuCommand) menus_.Command(static_cast<uint16_t>(id), native.get());
  menus_.Drop(popup_owner, popup);
}

}  // namespace wisp::windows
