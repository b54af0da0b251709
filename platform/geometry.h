#pragma once
// Geometry and colour records of the contract. Window positions and sizes are
// device-independent pixels (96 per logical inch) unless a field says pixels.
//
// Any thread (plain values).

#include <cstdint>

namespace wisp::platform {

struct Point {
  int64_t X = 0;
  int64_t Y = 0;
  bool operator==(const Point&) const = default;
};

// Zero in a limit means no limit.
struct Size {
  int64_t Width = 0;
  int64_t Height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  int64_t X = 0;
  int64_t Y = 0;
  int64_t Width = 0;
  int64_t Height = 0;
  bool operator==(const Rect&) const = default;
};

struct RectF {
  double X = 0;
  double Y = 0;
  double W = 0;
  double H = 0;
  // The right and bottom edges are outside.
  bool Contains(double x, double y) const { return x >= X && y >= Y && x < X + W && y < Y + H; }
  bool operator==(const RectF&) const = default;
};

// 8-bit channels, straight (not premultiplied) alpha.
struct Color {
  uint8_t R = 0;
  uint8_t G = 0;
  uint8_t B = 0;
  uint8_t A = 0;
  bool operator==(const Color&) const = default;
};

// Direction pair used by flyout placement.
struct Gravity {
  int64_t X = 0;
  int64_t Y = 0;
  bool operator==(const Gravity&) const = default;
};

// The band a frameless or hidden-title-bar window reports to its page: its height
// and the insets taken by system buttons on the left and right.
struct TitleBar {
  int64_t Height = 0;
  int64_t Left = 0;
  int64_t Right = 0;
  int64_t Bottom = 0;
  bool operator==(const TitleBar&) const = default;
};

}  // namespace wisp::platform
