/*
 * Implements ScreenModel's conversions between physical pixels and the desktop-wide DIP space, and
 * its choice of the monitor a rectangle belongs to. Every conversion uses a DisplayFrame from
 * Frame(), which pairs a monitor's pixel origin with its DIP origin (scaled by the base DPI) and
 * the monitor's own DPI; offsets from that origin scale by the monitor's DPI. The choice ranks
 * monitors by overlap area and then by distance; the DIP side also converts each candidate back to
 * pixels to confirm it. RestoreSavedBounds and PlaceInitially use the model to size and place a
 * new window.
 */
#include "windows/screen_model.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace wisp::windows {
namespace {

using platform::Point;
using platform::Rect;

// Division rounding towards negative infinity (b > 0); C++ truncates.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  // -7 / 2: C++ gives q = -3 with remainder -1, so the result is -4.
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// CeilDiv(7, 2) = -FloorDiv(-7, 2) = -(-4) = 4.
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

int64_t Right(const Rect& r) { return r.X + r.Width; }
int64_t Bottom(const Rect& r) { return r.Y + r.Height; }

int64_t Overlap1D(int64_t a0, int64_t a1, int64_t b0, int64_t b1) {
  // Half-open intervals: [0, 10) and [5, 20) share 5; intervals that only touch or are apart share
  // 0.
  return std::max<int64_t>(0, std::min(a1, b1) - std::max(a0, b0));
}

int64_t OverlapArea(const Rect& a, const Rect& b) {
  return Overlap1D(a.X, Right(a), b.X, Right(b)) * Overlap1D(a.Y, Bottom(a), b.Y, Bottom(b));
}

// The space between two intervals, 0 when they meet or overlap: [0, 10) and [15, 20) give 5.
int64_t Gap1D(int64_t a0, int64_t a1, int64_t b0, int64_t b1) { return std::max<int64_t>({0, b0 - a1, a0 - b1}); }

int64_t SquaredDistance(const Rect& a, const Rect& b) {
  int64_t dx = Gap1D(a.X, Right(a), b.X, Right(b));
  int64_t dy = Gap1D(a.Y, Bottom(a), b.Y, Bottom(b));
  return dx * dx + dy * dy;
}

}  // namespace

int64_t RoundScale(int64_t value, int64_t num, int64_t den) {
  // floor(v·n/d + 1/2) = floor((2·v·n + d) / 2d)
  return FloorDiv(2 * value * num + den, 2 * den);
}

// 100 DIP at 144 DPI: (14400 + 48) / 96 = 150 px. The division truncates towards zero.
int64_t MulDivDip(int64_t v, int dpi) { return (int64_t{dpi} * v + 48) / 96; }

ScreenModel::ScreenModel(std::vector<DisplayInfo> displays, int systemDpi)
    : displays_(std::move(displays)), base_dpi_(systemDpi > 0 ? systemDpi : 96) {
  for (auto& d : displays_) {
    // Monitors with unknown DPI get the system DPI before the minimum is taken, so the base DPI is
    // the smallest monitor DPI and the system DPI counts only through them or for an empty model.
    if (d.Dpi <= 0) d.Dpi = base_dpi_;
  }
  if (!displays_.empty()) {
    base_dpi_ = std::min_element(displays_.begin(), displays_.end(), [](const auto& a, const auto& b) {
                  return a.Dpi < b.Dpi;
                })->Dpi;
  }
}

Point ScreenModel::DipOrigin(int index) const { return Frame(index).DipOrigin; }

DisplayFrame ScreenModel::Frame(int index) const {
  // Out of range, including -1 from a lookup on an empty model: both origins 0, the base DPI and
  // index -1.
  if (index < 0 || index >= static_cast<int>(displays_.size())) return {{}, {}, base_dpi_, -1};
  const auto& d = displays_[index];
  Point px{d.Bounds.X, d.Bounds.Y};
  // The origin scales by the base DPI, not the monitor's: with a base of 144, a monitor at pixel x
  // 1920 starts at DIP x 1280.
  Point dip{RoundScale(px.X, 96, base_dpi_), RoundScale(px.Y, 96, base_dpi_)};
  return {px, dip, d.Dpi, index};
}

Rect ScreenModel::DipBounds(int index) const {
  if (index < 0 || index >= static_cast<int>(displays_.size())) return {};
  return ToDip(displays_[index].Bounds, Frame(index));
}

Rect ScreenModel::DipWork(int index) const {
  if (index < 0 || index >= static_cast<int>(displays_.size())) return {};
  return ToDip(displays_[index].Work, Frame(index));
}

Rect ScreenModel::ToDip(const Rect& px, const DisplayFrame& d) {
  // Each field is rounded on its own, so a DIP right edge can differ by one from the converted
  // pixel right edge.
  return {d.DipOrigin.X + RoundScale(px.X - d.PixelOrigin.X, 96, d.Dpi),
          d.DipOrigin.Y + RoundScale(px.Y - d.PixelOrigin.Y, 96, d.Dpi), RoundScale(px.Width, 96, d.Dpi),
          RoundScale(px.Height, 96, d.Dpi)};
}

Rect ScreenModel::ToPixels(const Rect& dip, const DisplayFrame& d) {
  return {d.PixelOrigin.X + RoundScale(dip.X - d.DipOrigin.X, d.Dpi, 96),
          d.PixelOrigin.Y + RoundScale(dip.Y - d.DipOrigin.Y, d.Dpi, 96), RoundScale(dip.Width, d.Dpi, 96),
          RoundScale(dip.Height, d.Dpi, 96)};
}

Point ScreenModel::PointToDip(const Point& px, const DisplayFrame& d) {
  // Floor, not round: at 144 DPI pixel offset 1 gives DIP 0 and offset 2 gives DIP 1, each pixel
  // staying inside its DIP.
  return {d.DipOrigin.X + FloorDiv((px.X - d.PixelOrigin.X) * 96, d.Dpi),
          d.DipOrigin.Y + FloorDiv((px.Y - d.PixelOrigin.Y) * 96, d.Dpi)};
}

// The first pixel whose DIP point is dip, so that PointToDip undoes it.
Point ScreenModel::PointToPixels(const Point& dip, const DisplayFrame& d) {
  // At 144 DPI, DIP 1 gives ceil(144 / 96) = pixel 2, and PointToDip(2) = floor(192 / 144) = 1
  // again.
  return {d.PixelOrigin.X + CeilDiv((dip.X - d.DipOrigin.X) * d.Dpi, 96),
          d.PixelOrigin.Y + CeilDiv((dip.Y - d.DipOrigin.Y) * d.Dpi, 96)};
}

std::vector<int> ScreenModel::Order(const std::vector<Rect>& bounds, const Rect& r) const {
  // A zero-sized rectangle is probed as 1 by 1, so a point on a monitor still overlaps it.
  Rect probe{r.X, r.Y, std::max<int64_t>(r.Width, 1), std::max<int64_t>(r.Height, 1)};
  struct Key {
    int64_t overlap;
    int64_t distance;
  };
  std::vector<Key> keys;
  keys.reserve(bounds.size());
  for (const auto& b : bounds) keys.push_back({OverlapArea(probe, b), SquaredDistance(probe, b)});
  std::vector<int> order(bounds.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const Key& ka = keys[a];
    const Key& kb = keys[b];
    // Overlapping monitors come before all others, larger overlap first; the rest by squared gap,
    // nearest first. stable_sort keeps enumeration order among equal keys.
    if ((ka.overlap > 0) != (kb.overlap > 0)) return ka.overlap > 0;
    if (ka.overlap > 0) return ka.overlap > kb.overlap;
    return ka.distance < kb.distance;
  });
  return order;
}

std::vector<int> ScreenModel::OrderForPixelRect(const Rect& px) const {
  std::vector<Rect> bounds;
  for (const auto& d : displays_) bounds.push_back(d.Bounds);
  return Order(bounds, px);
}

std::vector<int> ScreenModel::OrderForDipRect(const Rect& dip) const {
  std::vector<Rect> bounds;
  for (int i = 0; i < static_cast<int>(displays_.size()); ++i) bounds.push_back(DipBounds(i));
  return Order(bounds, dip);
}

int ScreenModel::DisplayOfPixelRect(const Rect& px) const {
  auto order = OrderForPixelRect(px);
  return order.empty() ? -1 : order.front();
}

int ScreenModel::DisplayOfDipRect(const Rect& dip) const {
  auto order = OrderForDipRect(dip);
  if (order.empty()) return -1;
  // Near a boundary between monitors of different scale a DIP rectangle can
  // overlap one monitor most in DIPs and yet, converted with that monitor's
  // DPI, land on its neighbour; prefer a monitor that agrees with itself.
  for (int candidate : order) {
    // The candidate is converted with its own frame and kept only if, in pixels, it still wins.
    if (DisplayOfPixelRect(ToPixels(dip, Frame(candidate))) == candidate) return candidate;
  }
  return order.front();
}

int ScreenModel::DisplayOfPixelPoint(const Point& px) const { return DisplayOfPixelRect({px.X, px.Y, 1, 1}); }

// The monitor holding pixel 0,0 (nearest to it otherwise), not the one flagged Primary.
int ScreenModel::Primary() const { return DisplayOfPixelPoint({0, 0}); }

// The rectangle picks its monitor in pixels; with no monitors the fallback frame converts it.
Rect ScreenModel::RectToDip(const Rect& px) const { return ToDip(px, Frame(DisplayOfPixelRect(px))); }

Rect ScreenModel::RectToPixels(const Rect& dip) const { return ToPixels(dip, Frame(DisplayOfDipRect(dip))); }

Point ScreenModel::PointToDip(const Point& px) const { return PointToDip(px, Frame(DisplayOfPixelPoint(px))); }

std::vector<platform::Display> ScreenModel::PlatformDisplays() const {
  std::vector<platform::Display> out;
  out.reserve(displays_.size());
  for (int i = 0; i < static_cast<int>(displays_.size()); ++i) {
    platform::Display d;
    // IDs follow enumeration order from 1, so they can change when monitors change.
    d.ID = i + 1;
    d.Label = displays_[i].Name;
    d.Bounds = DipBounds(i);
    d.WorkArea = DipWork(i);
    // 144 DPI gives a scale factor of 1.5.
    d.ScaleFactor = displays_[i].Dpi / 96.0;
    d.Primary = displays_[i].Primary;
    out.push_back(std::move(d));
  }
  return out;
}

std::optional<Rect> RestoreSavedBounds(const ScreenModel& screen, const Rect& saved, const platform::Size& optionSize) {
  if (saved.Width <= 0 || saved.Height <= 0 || optionSize.Width <= 0 || optionSize.Height <= 0) return std::nullopt;
  const auto& displays = screen.Displays();
  int best = -1;
  int64_t best_area = 0;
  // Strictly greater, so on equal overlap the earlier monitor wins; with no overlap anywhere, best
  // stays -1.
  for (int i = 0; i < static_cast<int>(displays.size()); ++i) {
    int64_t area = OverlapArea(displays[i].Bounds, saved);
    if (area > best_area) {
      best = i;
      best_area = area;
    }
  }
  if (best < 0) return std::nullopt;
  int dpi = displays[best].Dpi;
  // The saved position with the option size at the chosen monitor's DPI: 800 × 600 DIP at 144 DPI
  // gives 1200 × 900 px.
  Rect r{saved.X, saved.Y, MulDivDip(optionSize.Width, dpi), MulDivDip(optionSize.Height, dpi)};
  for (const auto& d : displays) {
    // Measured at each work area's own DPI: at 144 DPI an 800 × 600 window needs 150 by 75 px on
    // that work area; the first work area with enough overlap accepts it.
    int64_t need_w = MulDivDip(std::min<int64_t>(optionSize.Width, 100), d.Dpi);
    int64_t need_h = MulDivDip(std::min<int64_t>(optionSize.Height, 50), d.Dpi);
    if (Overlap1D(r.X, Right(r), d.Work.X, Right(d.Work)) >= need_w &&
        Overlap1D(r.Y, Bottom(r), d.Work.Y, Bottom(d.Work)) >= need_h) {
      return r;
    }
  }
  return std::nullopt;
}

InitialPlacement PlaceInitially(const ScreenModel& screen, const InitialPlacementInput& in) {
  if (in.SavedBounds) {
    // Saved bounds are placed unchanged; only the DPI is looked up, from the monitor the bounds
    // land on.
    return {*in.SavedBounds, screen.Frame(screen.DisplayOfPixelRect(*in.SavedBounds)).Dpi};
  }
  auto add_frame = [&](Rect& r, int dpi) {
    // The frame is added only when both UseContentSize and FrameAt are set; otherwise the size is
    // the window's outer size.
    if (!in.UseContentSize || !in.FrameAt) return;
    Insets f = in.FrameAt(dpi);
    r.Width += f.Left + f.Right;
    r.Height += f.Top + f.Bottom;
  };
  if (in.Center) {
    int primary = screen.Primary();
    int dpi = screen.Frame(primary).Dpi;
    Rect work = primary >= 0 ? screen.Displays()[primary].Work : Rect{};
    Rect r{0, 0, MulDivDip(in.Dip.Width, dpi), MulDivDip(in.Dip.Height, dpi)};
    add_frame(r, dpi);
    // Integer halving: a 1200 px window in a 1920 px work area at x 0 starts at x 360. With no
    // primary the work area is empty, so the window centres on 0,0.
    r.X = work.X + (work.Width - r.Width) / 2;
    r.Y = work.Y + (work.Height - r.Height) / 2;
    return {r, dpi};
  }
  // Not centred: the options' DIP rectangle picks its monitor, and that monitor's frame turns it
  // into pixels.
  DisplayFrame frame = screen.Frame(screen.DisplayOfDipRect(in.Dip));
  Rect r = ScreenModel::ToPixels(in.Dip, frame);
  add_frame(r, frame.Dpi);
  return {r, frame.Dpi};
}

}  // namespace wisp::windows
