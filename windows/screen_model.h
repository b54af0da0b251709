#pragma once
// The desktop as the Windows backend sees it: monitors in physical pixels, each
// with its own DPI, and one desktop-wide space of device-independent pixels
// (DIP, 96 per inch) in which the core places windows.
//
// The DIP space is anchored on the smallest DPI of all monitors (the base DPI):
// a monitor's DIP origin is its pixel origin scaled by 96 / base, so monitors
// keep their arrangement and never overlap in DIPs, while sizes on a monitor
// use that monitor's own DPI. A 1000-pixel-wide window on a 144-DPI monitor is
// 667 DIP wide, wherever that monitor sits.
//
// All maths is integer. "Round" is half up (floor of value + 1/2), for negative
// values too, so a rectangle left of the primary monitor converts the same way
// as one right of it.
//
// No <windows.h>: the Win32 side fills DisplayInfo from EnumDisplayMonitors,
// GetMonitorInfoW and GetDpiForMonitor.
//
// Any thread (plain values).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/records.h"

namespace wisp::windows {

// One monitor, in the order EnumDisplayMonitors gives.
struct DisplayInfo {
  platform::Rect Bounds;  // monitor rectangle, pixels
  platform::Rect Work;    // work area, pixels
  int Dpi = 96;           // effective DPI, else the system DPI
  uintptr_t Handle = 0;   // HMONITOR
  std::string Name{};     // device name, "\\.\DISPLAY1"
  bool Primary = false;   // MONITORINFOF_PRIMARY
  bool operator==(const DisplayInfo&) const = default;
};

// What a conversion needs of a display: its pixel origin, its DIP origin and
// its DPI. Index is the display's place in the model, -1 for the fallback used
// when there is no display at all (base DPI, origin 0 in both spaces).
struct DisplayFrame {
  platform::Point PixelOrigin;
  platform::Point DipOrigin;
  int Dpi = 96;
  int Index = -1;
  bool operator==(const DisplayFrame&) const = default;
};

// floor(value × num / den + 1/2) for den > 0, exact for negative values.
int64_t RoundScale(int64_t value, int64_t num, int64_t den);

// A DIP length in pixels at dpi: (dpi × v + 48) / 96, the rounding Windows itself
// uses for its metrics. Meant for non-negative lengths.
int64_t MulDivDip(int64_t v, int dpi);

class ScreenModel {
 public:
  // systemDpi is the base DPI when displays is empty.
  explicit ScreenModel(std::vector<DisplayInfo> displays, int systemDpi = 96);

  const std::vector<DisplayInfo>& Displays() const { return displays_; }
  int BaseDpi() const { return base_dpi_; }

  // The display's pixel origin scaled by 96 / BaseDpi.
  platform::Point DipOrigin(int index) const;
  // The display's bounds (and work area) in DIP.
  platform::Rect DipBounds(int index) const;
  platform::Rect DipWork(int index) const;

  // Frame of display index; an index out of range gives the fallback frame.
  DisplayFrame Frame(int index) const;

  // Conversions on a given display.
  static platform::Rect ToDip(const platform::Rect& px, const DisplayFrame& d);
  static platform::Rect ToPixels(const platform::Rect& dip, const DisplayFrame& d);
  // A point (a cursor, a click) converts with floor, not rounding, so that it
  // stays inside the DIP rectangle of the pixel it is on.
  static platform::Point PointToDip(const platform::Point& px, const DisplayFrame& d);
  static platform::Point PointToPixels(const platform::Point& dip, const DisplayFrame& d);

  // Displays ordered for a pixel rectangle: by overlap area (width and height of
  // the rectangle taken as at least 1), largest first; then those without
  // overlap by squared distance, nearest first; ties keep enumeration order.
  std::vector<int> OrderForPixelRect(const platform::Rect& px) const;
  // The same, against each display's DIP bounds.
  std::vector<int> OrderForDipRect(const platform::Rect& dip) const;

  // The display a pixel rectangle is on: the first of OrderForPixelRect, -1
  // when there are no displays.
  int DisplayOfPixelRect(const platform::Rect& px) const;
  // The display a DIP rectangle is on: the first candidate (OrderForDipRect)
  // whose pixel conversion lands back on that same display, else the first
  // candidate; -1 when there are no displays.
  int DisplayOfDipRect(const platform::Rect& dip) const;
  // The display of the pixel at pt (a 1x1 rectangle).
  int DisplayOfPixelPoint(const platform::Point& px) const;
  // The primary display: the one holding pixel 0,0 (nearest to it otherwise).
  int Primary() const;

  // Conversions that choose the display themselves.
  platform::Rect RectToDip(const platform::Rect& px) const;
  platform::Rect RectToPixels(const platform::Rect& dip) const;
  platform::Point PointToDip(const platform::Point& px) const;

  // The displays as the core sees them: bounds and work area in DIP, the scale
  // factor DPI / 96, IDs counted from 1 in enumeration order.
  std::vector<platform::Display> PlatformDisplays() const;

 private:
  std::vector<int> Order(const std::vector<platform::Rect>& bounds, const platform::Rect& r) const;

  std::vector<DisplayInfo> displays_;
  int base_dpi_ = 96;
};

// Saved window bounds (pixels) put back onto the current monitors. optionSize
// is the window's size from its options, in DIP. Answers the pixel rectangle
// to create the window with (the saved position, the option size at the DPI of
// the monitor the saved rectangle overlaps most), or nothing when the saved
// rectangle is not on any monitor any more, or not enough of it would be on a
// work area (at least min(width, 100) by min(height, 50) DIP of it), so that a
// window never comes back out of reach.
std::optional<platform::Rect> RestoreSavedBounds(const ScreenModel& screen, const platform::Rect& saved,
                                                 const platform::Size& optionSize);

// Frame thickness around a content rectangle, in pixels (what
// AdjustWindowRectExForDpi adds on each side, as positive numbers).
struct Insets {
  int64_t Left = 0;
  int64_t Top = 0;
  int64_t Right = 0;
  int64_t Bottom = 0;
  bool operator==(const Insets&) const = default;
};

struct InitialPlacementInput {
  std::optional<platform::Rect> SavedBounds = std::nullopt;  // pixels; used exactly when present
  bool Center = false;
  platform::Rect Dip{};  // the options' rectangle (position ignored when centred)
  bool UseContentSize = false;
  // The frame at a DPI, added to the size when UseContentSize is set (the
  // window's outer size for that content size). May be empty otherwise.
  std::function<Insets(int dpi)> FrameAt = nullptr;
};

struct InitialPlacement {
  platform::Rect Pixels;  // the window rectangle to place
  int Dpi = 96;           // the DPI it was computed with
  bool operator==(const InitialPlacement&) const = default;
};

// Where a new window goes: saved bounds as they are; centred on the primary
// display's work area (integer division) at that display's DPI; else the
// options' DIP rectangle converted on the display it lands on.
InitialPlacement PlaceInitially(const ScreenModel& screen, const InitialPlacementInput& in);

}  // namespace wisp::windows
