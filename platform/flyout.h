#pragma once
// Flyout windows: a window anchored to a rectangle (or a tray icon) that opens
// beside it and flips to the other side when it would leave the work area.
// `Place` is for backends that position flyouts themselves; `Gravities` for
// backends whose toolkit positions them natively.
//
// Any thread (plain values and pure functions).

#include <algorithm>
#include <cstdint>

#include "platform/forward.h"
#include "platform/geometry.h"

namespace wisp::platform {

struct FlyoutPlacement {
  Rect rect;
  bool flipped_x = false;
  bool flipped_y = false;
};

struct FlyoutGravities {
  Gravity primary;
  Gravity flipped;
  Point offset;
};

struct Flyout {
  enum SideKind : int64_t { kBelow = 0, kAbove = 1, kRight = 2, kLeft = 3 };
  enum AlignKind : int64_t { kStart = 0, kCentre = 1, kEnd = 2 };

  Rect Anchor;            // DIPs
  platform::Tray* Tray = nullptr;  // the tray icon anchoring the flyout, or none
  int64_t Side = kBelow;
  int64_t Align = kStart;
  int64_t Gap = 0;
  bool Focusable = false;
  bool Popover = false;
  int64_t Radius = 0;

  FlyoutPlacement Place(const Rect& anchor, const Size& size, const Rect& work_area) const {
    const bool vertical = Side == kBelow || Side == kAbove;
    // Side axis and cross axis as (start, extent) pairs of anchor, size and work area.
    const int64_t a_side = vertical ? anchor.Y : anchor.X, a_side_len = vertical ? anchor.Height : anchor.Width;
    const int64_t a_cross = vertical ? anchor.X : anchor.Y, a_cross_len = vertical ? anchor.Width : anchor.Height;
    const int64_t s_side = vertical ? size.Height : size.Width, s_cross = vertical ? size.Width : size.Height;
    const int64_t w_side = vertical ? work_area.Y : work_area.X, w_side_len = vertical ? work_area.Height : work_area.Width;
    const int64_t w_cross = vertical ? work_area.X : work_area.Y, w_cross_len = vertical ? work_area.Width : work_area.Height;

    const bool after = Side == kBelow || Side == kRight;
    auto side_pos = [&](bool beyond_end) {
      return beyond_end ? a_side + a_side_len + Gap : a_side - Gap - s_side;
    };
    auto cross_pos = [&](int64_t align) {
      if (align == kCentre) return a_cross + a_cross_len / 2 - s_cross / 2;
      if (align == kEnd) return a_cross + a_cross_len - s_cross;
      return a_cross;
    };
    auto fits = [](int64_t pos, int64_t len, int64_t start, int64_t extent) {
      return pos >= start && pos + len <= start + extent;
    };
    auto clamp = [](int64_t& pos, int64_t& len, int64_t start, int64_t extent) {
      pos = std::max(std::min(pos, start + extent - len), start);
      len = std::max<int64_t>(std::min(len, start + extent - pos), 1);
    };

    int64_t side = side_pos(after);
    bool side_flipped = false;
    if (!fits(side, s_side, w_side, w_side_len) && fits(side_pos(!after), s_side, w_side, w_side_len)) {
      side = side_pos(!after);
      side_flipped = true;
    }
    int64_t cross = cross_pos(Align);
    bool cross_flipped = false;
    const int64_t mirrored = Align == kStart ? kEnd : Align == kEnd ? kStart : Align;
    if (!fits(cross, s_cross, w_cross, w_cross_len) && mirrored != Align &&
        fits(cross_pos(mirrored), s_cross, w_cross, w_cross_len)) {
      cross = cross_pos(mirrored);
      cross_flipped = true;
    }
    int64_t side_len = s_side, cross_len = s_cross;
    clamp(side, side_len, w_side, w_side_len);
    clamp(cross, cross_len, w_cross, w_cross_len);

    FlyoutPlacement out;
    if (vertical) {
      out.rect = Rect{cross, side, cross_len, side_len};
      out.flipped_x = cross_flipped;
      out.flipped_y = side_flipped;
    } else {
      out.rect = Rect{side, cross, side_len, cross_len};
      out.flipped_x = side_flipped;
      out.flipped_y = cross_flipped;
    }
    return out;
  }

  FlyoutGravities Gravities() const {
    const int64_t a = Align - 1;
    switch (Side) {
      case kAbove: return {{a, -1}, {a, 1}, {0, -Gap}};
      case kRight: return {{1, a}, {-1, a}, {Gap, 0}};
      case kLeft: return {{-1, a}, {1, a}, {-Gap, 0}};
      default: return {{a, 1}, {a, -1}, {0, Gap}};
    }
  }
};

}  // namespace wisp::platform
