#pragma once
// Interface and class identifiers from their text form, at compile time when
// the text is a constant (windows/com.h turns the parts into a GUID).
//
// Portable (no <windows.h>); any thread.

#include <cstdint>
#include <optional>
#include <string_view>

namespace wisp::windows {

// The fields of a GUID, in its memory order.
struct GuidParts {
  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  uint8_t data4[8] = {};
};

namespace guid_detail {
constexpr int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
// `count` hex digits from `text[at]`, or -1.
constexpr int64_t HexRun(std::string_view text, size_t at, size_t count) {
  int64_t value = 0;
  for (size_t i = 0; i < count; ++i) {
    int digit = HexValue(text[at + i]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}
}  // namespace guid_detail

// The 36-character form "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", hex digits in
// either case, without braces. None for anything else.
constexpr std::optional<GuidParts> ParseGuid(std::string_view text) {
  using guid_detail::HexRun;
  if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') {
    return std::nullopt;
  }
  GuidParts g;
  int64_t d1 = HexRun(text, 0, 8), d2 = HexRun(text, 9, 4), d3 = HexRun(text, 14, 4);
  if (d1 < 0 || d2 < 0 || d3 < 0) return std::nullopt;
  g.data1 = static_cast<uint32_t>(d1);
  g.data2 = static_cast<uint16_t>(d2);
  g.data3 = static_cast<uint16_t>(d3);
  // The last eight bytes: two in the fourth group, six in the fifth.
  constexpr size_t kByteAt[8] = {19, 21, 24, 26, 28, 30, 32, 34};
  for (size_t i = 0; i < 8; ++i) {
    int64_t b = HexRun(text, kByteAt[i], 2);
    if (b < 0) return std::nullopt;
    g.data4[i] = static_cast<uint8_t>(b);
  }
  return g;
}

}  // namespace wisp::windows
