/*
 * Tests that a BufferBody yields its bytes in order across reads sized by the caller's buffer,
 * with Len shrinking to match.
 */
#include "platform/scheme.h"

#include <gtest/gtest.h>

namespace wisp::platform {
namespace {

TEST(BufferBody, ReadsConsumeAndEndOnce) {
  BufferBody body("hello, world");
  EXPECT_EQ(body.Len(), 12u);
  char buf[5];
  auto n = body.Read(buf);
  ASSERT_TRUE(n.ok());
  EXPECT_EQ(std::string(buf, *n), "hello");
  EXPECT_EQ(body.Len(), 7u);
  char rest[64];
  n = body.Read(rest);
  ASSERT_TRUE(n.ok());
  EXPECT_EQ(std::string(rest, *n), ", world");
  EXPECT_EQ(body.Len(), 0u);
  // Nothing is left here, so the read must fail with the EOF kind rather than succeed with zero
  // bytes.
  auto end = body.Read(rest);
  ASSERT_FALSE(end.ok());
  EXPECT_TRUE(end.Err().Is(ErrKind::kEOF));
  EXPECT_TRUE(body.Close().ok());
}

TEST(BufferBody, EmptyBodyEndsAtOnce) {
  BufferBody body("");
  char buf[4];
  EXPECT_FALSE(body.Read(buf).ok());
}

}  // namespace
}  // namespace wisp::platform
