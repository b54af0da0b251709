/*
 * Table test of ClampRange at the 4 MiB media window: well-formed open ranges gain an end, while
 * closed, suffix, signed, multi-range, overflowing and non-byte values are returned as given.
 */
#include "schemestream/clamp_range.h"

#include <gtest/gtest.h>

namespace wisp {
namespace {

// 9223372036854775807 is the int64 maximum, so it parses but adding the window would overflow, and
// the value is kept.
TEST(ClampRange, Table) {
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {
      {"bytes=0-", "bytes=0-4194303"},
      {"bytes=1000-", "bytes=1000-4195303"},
      {"bytes=0-99", "bytes=0-99"},
      {"bytes=-500", "bytes=-500"},
      {"bytes=+5-", "bytes=+5-"},
      {"bytes=5-,7-", "bytes=5-,7-"},
      {"bytes=9223372036854775807-", "bytes=9223372036854775807-"},
      {"bytes=99999999999999999999-", "bytes=99999999999999999999-"},
      {"items=0-", "items=0-"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(ClampRange(c.in, kMediaRangeWindow), c.want);
  }
}

}  // namespace
}  // namespace wisp
