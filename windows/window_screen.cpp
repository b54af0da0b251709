#include "windows/window_screen.h"

#include <vector>

#include "base/system_dlls.h"

namespace wisp::windows {
namespace {

int SystemDpi() {
  if (User32().GetDpiForSystem) {
    if (UINT dpi = User32().GetDpiForSystem()) return static_cast<int>(dpi);
  }
  return 96;
}

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM out) {
  auto* displays = reinterpret_cast<std::vector<DisplayInfo>*>(out);
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (!User32().GetMonitorInfoW(monitor, &mi)) return TRUE;
  int dpi = 0;
  UINT dx = 0, dy = 0;
  if (Shcore().GetDpiForMonitor && SUCCEEDED(Shcore().GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dx, &dy)) && dx) {
    dpi = static_cast<int>(dx);
  } else {
    dpi = SystemDpi();
  }
  displays->push_back({FromRECT(mi.rcMonitor), FromRECT(mi.rcWork), dpi, reinterpret_cast<uintptr_t>(monitor)});
  return TRUE;
}

}  // namespace

ScreenModel CurrentScreen() {
  std::vector<DisplayInfo> displays;
  if (User32().EnumDisplayMonitors) {
    User32().EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&displays));
  }
  return ScreenModel(std::move(displays), SystemDpi());
}

MonitorAreas MonitorOfRect(const RECT& r) {
  MonitorAreas a;
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (User32().GetMonitorInfoW(User32().MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &mi)) {
    a.Bounds = mi.rcMonitor;
    a.Work = mi.rcWork;
  }
  return a;
}

}  // namespace wisp::windows
