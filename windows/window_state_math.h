#pragma once
// Putting a remembered window frame back in pixels: the backend's answer to the
// core's window-state restore (WindowStateBackend). The saved pixel rectangle
// keeps its position; its size is the options' DIP size at the DPI of the
// monitor the saved rectangle overlaps most, so a window saved on a 150 %
// monitor comes back the same physical size there. It is accepted only when
// enough of it lands on some work area (RestoreSavedBounds, screen_model.h);
// otherwise the core's own placement applies.
//
// No <windows.h>. Any thread (plain values).

#include "platform/geometry.h"
#include "platform/window_records.h"
#include "windows/screen_model.h"

namespace wisp::windows {

// On acceptance sets `options.StateBounds`, clears `Center` and answers true;
// otherwise leaves `options` as they were and answers false.
bool ApplySavedBounds(const ScreenModel& screen, platform::WindowOptions& options, const platform::Rect& pixels);

}  // namespace wisp::windows
