#pragma once
// The monitors as Win32 reports them now, and the Screen service built on them.
//
// Any thread: the monitor functions need no window, and the answer is a fresh
// snapshot each time (monitors come and go; WM_DISPLAYCHANGE tells the core).

#include <vector>

#include "platform/services.h"
#include "windows/screen_model.h"

namespace wisp::windows {

// One record per monitor in EnumDisplayMonitors order: bounds, work area,
// device name and primary flag from GetMonitorInfoW, the effective DPI from
// GetDpiForMonitor (the system DPI when that is missing or fails).
ScreenModel CurrentScreen();

class WinScreen final : public platform::Screen {
 public:
  // The cursor position in DIP (0, 0 when the system will not say).
  platform::Point CursorPoint() override;
  std::vector<platform::Display> Displays() override;
};

}  // namespace wisp::windows
