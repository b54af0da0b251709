/*
 * Checks that values round-trip through set, get and take, and that an unset or taken variable
 * reads empty.
 */
#include "base/env.h"

#include <gtest/gtest.h>

namespace wisp {
namespace {

constexpr const char* kName = "WISP_BASE_ENV_TEST";

TEST(Env, NonAsciiValueRoundTrips) {
  // Cyrillic, Chinese and a four-byte UTF-8 sequence exercise the wide conversion on Windows.
  const std::string value = "C:\\Users\\Пелло\\汉化 \xf0\x9f\x90\x84";
  SetEnv(kName, value);
  EXPECT_EQ(GetEnv(kName), value);
  EXPECT_EQ(TakeEnv(kName), value);
  EXPECT_EQ(GetEnv(kName), "");
}

TEST(Env, UnsetReadsEmpty) {
  SetEnv(kName, "set");
  UnsetEnv(kName);
  EXPECT_EQ(GetEnv(kName), "");
  EXPECT_EQ(TakeEnv(kName), "");
}

}  // namespace
}  // namespace wisp
