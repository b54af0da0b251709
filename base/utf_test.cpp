/*
 * Tests the UTF-8 sanitiser and validator on valid and broken inputs, and round-trips text through
 * UTF-16.
 */
#include "base/utf.h"

#include <gtest/gtest.h>

namespace wisp {
namespace {

TEST(Utf, SanitizeTable) {
  struct Case { std::string in, want; } cases[] = {
      {"plain", "plain"},
      {"汉化成功", "汉化成功"},
      {"\xff", "\xef\xbf\xbd"},
      {"\xe6\xb1", "\xef\xbf\xbd\xef\xbf\xbd"},          // truncated sequence
      {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},          // overlong slash
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // surrogate
      {"\xf0\x9f\x90\x84", "\xf0\x9f\x90\x84"},          // cow, 4 bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(SanitizeUTF8(c.in), c.want);
    // Valid rows map to themselves and every broken row changes, so validity must equal in ==
    // want.
    EXPECT_EQ(IsValidUTF8(c.in), c.in == c.want);
  }
}

TEST(Utf, UTF16RoundTripWithSurrogates) {
  std::string text = "Pello 简繁 \xf0\x9f\x90\x84";
  std::u16string wide = ToUTF16(text);
  // The letters, spaces and two ideographs take nine units, and the pair takes two more.
  EXPECT_EQ(wide.size(), 11u);  // the cow takes a surrogate pair
  EXPECT_EQ(FromUTF16(wide), text);
  // A lone high surrogate at the end becomes the three-byte U+FFFD.
  EXPECT_EQ(FromUTF16(std::u16string(1, char16_t(0xD800))), "\xef\xbf\xbd");
}

}  // namespace
}  // namespace wisp
