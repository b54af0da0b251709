/*
 * Gives gtest PrintTo overloads in the records' own namespace, where argument-dependent lookup
 * finds them, so failed comparisons show geometry and colours as short text.
 */
#pragma once
// Readable gtest output for the geometry records the window logic tests compare.

#include <ostream>

#include "platform/geometry.h"

namespace wisp::platform {

inline void PrintTo(const Rect& r, std::ostream* os) {
  *os << "{" << r.X << ", " << r.Y << ", " << r.Width << "x" << r.Height << "}";
}
inline void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.X << ", " << p.Y << ")"; }
inline void PrintTo(const Size& s, std::ostream* os) { *os << s.Width << "x" << s.Height; }
// Each channel is widened to int, so it prints as a number even when its type is a character type.
inline void PrintTo(const Color& c, std::ostream* os) {
  *os << "rgba(" << int{c.R} << ", " << int{c.G} << ", " << int{c.B} << ", " << int{c.A} << ")";
}
inline void PrintTo(const TitleBar& t, std::ostream* os) {
  *os << "{h " << t.Height << ", l " << t.Left << ", r " << t.Right << ", b " << t.Bottom << "}";
}

}  // namespace wisp::platform
