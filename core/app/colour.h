#pragma once
// The colour syntax of every colour option, and light/dark background pairs.
//
// A colour is "transparent", "#" with 3, 4, 6 or 8 hexadecimal digits, or an
// rgb()/rgba() form with 3 or 4 numbers (percentages allowed). A background is
// one colour, or "light-dark(a, b)" with one colour for each system theme.
//
// Any thread; pure.

#include <string_view>

#include "base/result.h"
#include "platform/geometry.h"

namespace wisp {

// The light and dark members of a background; equal for a single colour.
struct Background {
  platform::Color light;
  platform::Color dark;
  bool operator==(const Background&) const = default;

  // The member for the current theme: dark only when it differs from light.
  const platform::Color& For(bool is_dark) const { return is_dark ? dark : light; }
  bool FollowsTheme() const { return !(light == dark); }
};

// "wisp: invalid color %q" for anything else.
Result<platform::Color> ParseColor(std::string_view text);
Result<Background> ParseBackground(std::string_view text);

}  // namespace wisp
