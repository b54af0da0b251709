#pragma once
// Likely subtags on integer codes, for the hot paths (Maximize, the matcher):
// a subtag of up to eight characters packed into one integer compares and
// hashes in a single instruction and needs no allocation.
//
// Internal to i18n/.

#include <cstdint>
#include <string>
#include <string_view>

#include "i18n/tag.h"

namespace wisp::i18n::internal {

// The subtag's bytes, first in the lowest byte, for up to eight characters;
// 0 for the empty subtag. Longer text (never a well-formed subtag) gets a hash
// with the top bit set, which no packed ASCII subtag has, so it never equals
// a real one.
constexpr uint64_t SubtagCode(std::string_view s) {
  uint64_t code = 0;
  if (s.size() <= 8) {
    for (size_t i = 0; i < s.size(); ++i) code |= uint64_t{static_cast<unsigned char>(s[i])} << (8 * i);
    return code;
  }
  code = 1469598103934665603ull;
  for (char c : s) code = (code ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return code | (uint64_t{1} << 63);
}

// The text of a packed subtag (not of a hashed one).
inline std::string SubtagText(uint64_t code) {
  std::string out;
  for (; code != 0; code >>= 8) out += static_cast<char>(code & 0xFF);
  return out;
}

// Language, script and region as codes.
struct Lsr {
  uint64_t language = 0;
  uint64_t script = 0;
  uint64_t region = 0;
  bool operator==(const Lsr&) const = default;
};

// The likely-subtags row for a language (0 or "und" for any), script and
// region, the most specific key first, and how specific it was: the universal
// default "und" alone is No, a row keyed on "und" with a script or region is
// Low, a row keyed on the language is High.
struct LikelyLsr {
  Lsr value;
  Confidence confidence = Confidence::No;
  bool found = false;
};
LikelyLsr FindLikelyLsr(const Lsr& tag);

// The tag's language, script and region completed by likely subtags (the
// fields it has stay), as Maximize does for those three.
Lsr MaximizeLsr(const Lsr& tag);

}  // namespace wisp::i18n::internal
