/*
 * Reads the monitors from Win32 on every call and builds a ScreenModel from them, on which
 * WinScreen answers cursor and display queries. Each User32 and Shcore function is looked up
 * first, and a missing one is passed over: no monitors, the default DPI, or a monitor DPI of 0 for
 * the model to fill in.
 */
#include "windows/screen.h"

#include <string>

#include "base/system_dlls.h"
#include "windows/com.h"

namespace wisp::windows {
namespace {

// The record GetMonitorInfoW fills when asked for the device name too.
static_assert(sizeof(MONITORINFOEXW) == 104);

// RECT holds edges, Rect holds a size: left 10, right 110 gives X 10, Width 100.
platform::Rect ToRect(const RECT& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

int SystemDpi() {
  // A missing GetDpiForSystem or an answer of 0 falls back to USER_DEFAULT_SCREEN_DPI.
  if (auto get = User32().GetDpiForSystem) {
    if (UINT dpi = get()) return static_cast<int>(dpi);
  }
  return USER_DEFAULT_SCREEN_DPI;
}

// 0 when unknown: the model then gives the monitor the system DPI.
int MonitorDpi(HMONITOR monitor) {
  auto get = Shcore().GetDpiForMonitor;
  if (!get) return 0;
  UINT x = 0, y = 0;
  if (FAILED(get(monitor, MDT_EFFECTIVE_DPI, &x, &y))) return 0;
  // Only the horizontal DPI is kept.
  return static_cast<int>(x);
}

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM param) {
  auto* out = reinterpret_cast<std::vector<DisplayInfo>*>(param);
  MONITORINFOEXW info{};
  info.cbSize = sizeof info;
  // Returning TRUE keeps enumerating, so one failed monitor drops only itself.
  if (!User32().GetMonitorInfoW(monitor, &info)) return TRUE;  // gone since enumeration began
  DisplayInfo d;
  d.Bounds = ToRect(info.rcMonitor);
  d.Work = ToRect(info.rcWork);
  d.Dpi = MonitorDpi(monitor);
  d.Handle = reinterpret_cast<uintptr_t>(monitor);
  d.Name = Wstr(info.szDevice);
  d.Primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
  out->push_back(std::move(d));
  return TRUE;
}

}  // namespace

ScreenModel CurrentScreen() {
  std::vector<DisplayInfo> displays;
  if (auto enumerate = User32().EnumDisplayMonitors) {
    enumerate(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&displays));
  }
  return ScreenModel(std::move(displays), SystemDpi());
}

platform::Point WinScreen::CursorPoint() {
  POINT pt{};
  if (!User32().GetCursorPos(&pt)) return {};
  // Each call builds a fresh model, and the cursor converts by the point rule (floor) on the
  // monitor holding that pixel.
  return CurrentScreen().PointToDip({pt.x, pt.y});
}

std::vector<platform::Display> WinScreen::Displays() { return CurrentScreen().PlatformDisplays(); }

}  // namespace wisp::windows
