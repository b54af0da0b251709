/*
 * Rewrites a range of the form "bytes=N-" into "bytes=N-M" spanning `window` bytes; any value that
 * does not parse as exactly that comes back unchanged.
 */
#include "schemestream/clamp_range.h"

#include <limits>

namespace wisp {

std::string ClampRange(std::string_view value, int64_t window) {
  constexpr std::string_view kPrefix = "bytes=";
  if (value.substr(0, kPrefix.size()) != kPrefix || value.empty() || value.back() != '-' || window <= 0)
    return std::string(value);
  std::string_view start = value.substr(kPrefix.size(), value.size() - kPrefix.size() - 1);
  if (start.empty()) return std::string(value);
  int64_t n = 0;
  for (char c : start) {
    if (c < '0' || c > '9') return std::string(value);
    int d = c - '0';
    // Stops before n * 10 + d could pass the int64 maximum, so a 20-digit start returns the value
    // as given.
    if (n > (std::numeric_limits<int64_t>::max() - d) / 10) return std::string(value);
    n = n * 10 + d;
  }
  if (n > std::numeric_limits<int64_t>::max() - window) return std::string(value);
  // The end is inclusive: with window 4194304, "bytes=1000-" gives 1000 + 4194304 - 1 = 4195303.
  return std::string(kPrefix) + std::to_string(n) + "-" + std::to_string(n + window - 1);
}

}  // namespace wisp
