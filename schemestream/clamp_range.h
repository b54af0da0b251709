#pragma once
// ClampRange bounds an open-ended byte range ("bytes=N-") to `window` bytes, so
// a media element asking for "the rest" of a large file never makes a handler
// produce all of it at once. Every other value comes back unchanged.
//
// Any thread; pure.

#include <cstdint>
#include <string>
#include <string_view>

namespace wisp {

inline constexpr int64_t kMediaRangeWindow = 4 << 20;

std::string ClampRange(std::string_view value, int64_t window);

}  // namespace wisp
