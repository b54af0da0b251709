#pragma once
// Fit to content: the content size a window takes from its page's measurement.
//
// The page runtime reports its content's width and height with the widths of its
// scrollbars; the window's content area follows within the size limits, the
// available space on its display and the page zoom. A 1/128 tolerance keeps a
// measurement such as 300.004 from growing the window by a whole pixel.
//
// Any thread; pure.

#include <optional>

#include "platform/geometry.h"

namespace wisp {

struct FitMeasure {
  double Width = 0;
  double Height = 0;
  double Scrollbar = 0;            // vertical scrollbar width
  double HorizontalScrollbar = 0;  // horizontal scrollbar height
  bool operator==(const FitMeasure&) const = default;
};

// The fitted content size, or nothing when the measurement is unusable. `zoom`
// <= 0 means 1; `available` caps the content area per axis when positive (zero
// for flyouts, which fit without a cap).
std::optional<platform::Size> FitContentSize(const FitMeasure& m, const platform::Size& min,
                                             const platform::Size& max, double zoom,
                                             const platform::Size& available);

// The most a window's content area may take on its work area: the work area less
// the frame's own decorations, each side at least 1; zero when the work area is
// not valid (no cap).
platform::Size AvailableContentSize(const platform::Rect& work_area, const platform::Rect& bounds,
                                    const platform::Rect& content_bounds);

}  // namespace wisp
