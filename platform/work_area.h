#pragma once
// WorkAreaFor: the work area a rectangle belongs to, for placement, fitting and
// restoring frames. The display whose work area overlaps the rectangle most wins;
// a rectangle on no display takes the display nearest to its centre.
//
// Any thread; pure.

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/geometry.h"
#include "platform/records.h"

namespace wisp::platform {

inline Rect WorkAreaFor(const Rect& r, const std::vector<Display>& displays) {
  const Display* best = nullptr;
  int64_t best_area = 0;
  for (const auto& d : displays) {
    const Rect& w = d.WorkArea;
    int64_t ox = std::min(r.X + r.Width, w.X + w.Width) - std::max(r.X, w.X);
    int64_t oy = std::min(r.Y + r.Height, w.Y + w.Height) - std::max(r.Y, w.Y);
    if (ox < 1 || oy < 1) continue;
    if (ox * oy > best_area) {
      best_area = ox * oy;
      best = &d;
    }
  }
  if (best) return best->WorkArea;
  const int64_t cx = r.X + r.Width / 2, cy = r.Y + r.Height / 2;
  int64_t best_dist = std::numeric_limits<int64_t>::max();
  for (const auto& d : displays) {
    const Rect& b = d.Bounds;
    int64_t nx = std::clamp(cx, b.X, b.X + std::max<int64_t>(b.Width, 1) - 1);
    int64_t ny = std::clamp(cy, b.Y, b.Y + std::max<int64_t>(b.Height, 1) - 1);
    int64_t dist = (cx - nx) * (cx - nx) + (cy - ny) * (cy - ny);
    if (dist < best_dist) {
      best_dist = dist;
      best = &d;
    }
  }
  return best ? best->WorkArea : Rect{};
}

}  // namespace wisp::platform
