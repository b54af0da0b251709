/*
 * Turns a page's measurement into a content size. FitContentSize converts CSS extents to pixels
 * through Extent, settles the height first against min, max and the available space, and widens by
 * the vertical scrollbar only when that cut leaves content hidden. AvailableContentSize derives
 * the available space from a work area.
 */
#include "core/window/fit.h"

#include <algorithm>
#include <cmath>

namespace wisp {
namespace {

constexpr double kMaxExtent = 65536;
constexpr double kTolerance = 1.0 / 128;

int64_t Extent(double css, double zoom) {
  // With zoom 1, 300.004 less 1/128 rounds up to 300, while 300.01 gives 301; extents above 65536
  // are cut first.
  double v = std::ceil(std::min(css * zoom, kMaxExtent) - kTolerance);
  return std::max<int64_t>(static_cast<int64_t>(v), 1);
}

}  // namespace

std::optional<platform::Size> FitContentSize(const FitMeasure& m, const platform::Size& min,
                                             const platform::Size& max, double zoom,
                                             const platform::Size& available) {
  if (!(m.Width >= 0) || !(m.Height >= 0)) return std::nullopt;  // negative or not a number
  if (!(zoom > 0)) zoom = 1;

  int64_t cap = max.Height;
  // The cap is the smaller of a positive max.Height and a positive available.Height; zero means
  // uncapped.
  if (available.Height > 0 && (cap == 0 || available.Height < cap)) cap = available.Height;
  const int64_t needed = Extent(m.Height + std::max(m.HorizontalScrollbar, 0.0), zoom);
  int64_t height = std::max(needed, min.Height);
  if (cap > 0) height = std::min(height, cap);

  double width_css = m.Width;
  if (height < needed && m.Scrollbar > 0) width_css += m.Scrollbar;  // the page will scroll vertically
  int64_t width = std::max(Extent(width_css, zoom), min.Width);
  if (max.Width > 0) width = std::min(width, max.Width);
  if (available.Width > 0) width = std::min(width, available.Width);
  return platform::Size{width, height};
}

platform::Size AvailableContentSize(const platform::Rect& work_area, const platform::Rect& bounds,
                                    const platform::Rect& content_bounds) {
  if (work_area.Width <= 0 || work_area.Height <= 0) return {};
  return platform::Size{
      std::max<int64_t>(work_area.Width + content_bounds.Width - bounds.Width, 1),
      std::max<int64_t>(work_area.Height + content_bounds.Height - bounds.Height, 1),
  };
}

}  // namespace wisp
