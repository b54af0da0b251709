/*
 * Checks Base32 against the RFC 4648 test vectors, and that RandomBase32 output stays in the
 * alphabet without repeats.
 */
#include "base/random.h"

#include <set>

#include <gtest/gtest.h>

namespace wisp {
namespace {

TEST(Random, Base32MatchesRfc4648Vectors) {
  struct Case { std::string in, want; } cases[] = {
      {"", ""}, {"f", "MY"}, {"fo", "MZXQ"}, {"foo", "MZXW6"}, {"foob", "MZXW6YQ"}, {"fooba", "MZXW6YTB"},
      {"foobar", "MZXW6YTBOI"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Base32(reinterpret_cast<const uint8_t*>(c.in.data()), c.in.size()), c.want) << c.in;
}

TEST(Random, SecretsAreBase32AndDistinct) {
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    auto s = RandomBase32(26);
    ASSERT_TRUE(s.ok()) << s.Err().Text();
    ASSERT_EQ(s->size(), 26u);
    for (char c : *s) EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '2' && c <= '7')) << c;
    seen.insert(*s);
  }
  // 64 draws of 130 bits each are expected to differ; any repeat points at a broken source.
  EXPECT_EQ(seen.size(), 64u);
}

}  // namespace
}  // namespace wisp
