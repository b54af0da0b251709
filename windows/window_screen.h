#pragma once
// The live desktop as a ScreenModel (screen_model.h): the monitors Windows
// reports now, each with its effective DPI; and the conversions between Win32
// RECTs and the contract's rectangles.
//
// UI thread (it asks the system each time: monitors come and go).


#include "base/system_dlls.h"
#include "platform/geometry.h"
#include "windows/screen_model.h"

namespace wisp::windows {

// Every monitor in EnumDisplayMonitors order; the effective DPI from
// GetDpiForMonitor, else the system DPI.
ScreenModel CurrentScreen();

// The work area and bounds of the monitor nearest to a pixel rectangle.
struct MonitorAreas {
  RECT Bounds{};
  RECT Work{};
};
MonitorAreas MonitorOfRect(const RECT& r);

inline platform::Rect FromRECT(const RECT& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }
inline RECT ToRECT(const platform::Rect& r) {
  return RECT{static_cast<LONG>(r.X), static_cast<LONG>(r.Y), static_cast<LONG>(r.X + r.Width),
              static_cast<LONG>(r.Y + r.Height)};
}

}  // namespace wisp::windows
