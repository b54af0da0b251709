#pragma once
// What the native window needs of the live desktop beyond CurrentScreen
// (screen.h): the monitor nearest a pixel rectangle, and the conversions
// between Win32 RECTs and the contract's rectangles.
//
// Any thread (each call asks the system: monitors come and go).


#include "base/system_dlls.h"
#include "platform/geometry.h"
#include "windows/screen.h"
#include "windows/screen_model.h"

namespace wisp::windows {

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
