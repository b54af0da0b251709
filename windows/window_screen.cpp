/*
 * Asks the system for the monitor nearest a rectangle and returns its full and work areas, or
 * zeroed rectangles if that query fails.
 */
#include "windows/window_screen.h"

#include "base/system_dlls.h"

namespace wisp::windows {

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
