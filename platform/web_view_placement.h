#pragma once
// One web view's place on a surface, with the hit-testing helpers every backend
// shares: layout size and scale, page coordinates, and the rounded-corner test.
//
// Any thread (plain values and pure functions).

#include <array>
#include <vector>

#include "platform/forward.h"
#include "platform/geometry.h"

namespace wisp::platform {

// Whether (x, y) lies inside a width x height shape with the four corner radii
// (top-left, top-right, bottom-right, bottom-left).
inline bool InsideCorners(double width, double height, double x, double y, const std::array<double, 4>& radii) {
  static constexpr int kSx[4] = {0, 1, 1, 0};
  static constexpr int kSy[4] = {0, 0, 1, 1};
  for (int i = 0; i < 4; ++i) {
    double r = radii[i];
    if (!(r > 0)) continue;
    double gx = x - ((width - 2 * r) * kSx[i] + r);
    double gy = y - ((height - 2 * r) * kSy[i] + r);
    bool in_x = kSx[i] == 0 ? gx < 0 : gx >= 0;
    bool in_y = kSy[i] == 0 ? gy < 0 : gy >= 0;
    if (in_x && in_y && gx * gx + gy * gy > r * r) return false;
  }
  return true;
}

struct WebViewPlacement {
  platform::WebView* WebView = nullptr;
  RectF Frame;                         // where the view is shown, content-area DIPs
  RectF Clip;                          // the visible part; input outside it is not the view's
  double Width = 0, Height = 0;        // the page's own layout size; <= 0: the frame size
  std::array<double, 4> Radii{};       // top-left, top-right, bottom-right, bottom-left
  double Opacity = 1;
  std::vector<RectF> Covers;           // parts of the frame native content draws over

  // The layout size.
  std::array<double, 2> Size() const {
    if (Width > 0 && Height > 0) return {Width, Height};
    return {Frame.W, Frame.H};
  }
  // Frame size over layout size, per axis.
  std::array<double, 2> Scale() const {
    auto s = Size();
    if (!(s[0] > 0) || !(s[1] > 0)) return {1, 1};
    return {Frame.W / s[0], Frame.H / s[1]};
  }
  std::array<double, 2> ToPage(double x, double y) const {
    auto s = Scale();
    return {(x - Frame.X) / s[0], (y - Frame.Y) / s[1]};
  }
  bool Rounded() const { return Radii[0] != 0 || Radii[1] != 0 || Radii[2] != 0 || Radii[3] != 0; }
  bool At(double x, double y) const {
    if (!Clip.Contains(x, y)) return false;
    for (const auto& c : Covers)
      if (c.Contains(x, y)) return false;
    if (!Rounded()) return true;
    auto p = ToPage(x, y);
    auto s = Size();
    return InsideCorners(s[0], s[1], p[0], p[1], Radii);
  }
};

}  // namespace wisp::platform
