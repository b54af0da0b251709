/*
 * Exercises Error wrapping and formatting, the early return of WISP_TRY through Result, GoQuote's
 * escaping and Task's move-only storage.
 */
#include "base/error.h"

#include <gtest/gtest.h>

#include "base/quote.h"
#include "base/result.h"

namespace wisp {
namespace {

TEST(Error, WrappingKeepsCauseAndKind) {
  Error canceled("context canceled", ErrKind::kCanceled);
  // The last argument is an Error, so it becomes the cause and lends the result its kind
  // kCanceled.
  Error wrapped = Errorf("invalid argument {}: {}", 0, canceled);
  EXPECT_EQ(wrapped.Text(), "invalid argument 0: context canceled");
  EXPECT_TRUE(wrapped.Is(ErrKind::kCanceled));
  EXPECT_TRUE(wrapped.Is("context canceled"));
  ASSERT_NE(wrapped.Cause(), nullptr);
  EXPECT_EQ(wrapped.Cause()->Text(), "context canceled");
  // Without an Error argument, the result has no cause and kind kOther, so Is finds nothing.
  EXPECT_FALSE(Errorf("plain {}", 1).Is(ErrKind::kCanceled));
  EXPECT_EQ(Errorf("plain {}", 1).Cause(), nullptr);
  EXPECT_TRUE(Unsupported().Is(ErrKind::kUnsupported));
  EXPECT_EQ(Unsupported().Text(), "not supported on this platform");
  EXPECT_EQ(JoinErrors(Error("a"), Error("b")).Text(), "a\nb");
}

TEST(Error, FormatBracesAndMissingArguments) {
  // {{}} gives {}, x fills the first {}, and the second {} has no argument left.
  EXPECT_EQ(Format("{{}} {} {}", "x"), "{} x %!(MISSING)");
  EXPECT_EQ(Format("{}-{}-{}", 1, true, std::string("s")), "1-true-s");
}

Result<int> Half(int v) {
  if (v % 2) return Errorf("odd {}", v);
  return v / 2;
}
Result<int> Quarter(int v) {
  // For Quarter(6), Half(6) is 3, Half(3) fails, and WISP_TRY returns that error, so the text is
  // odd 3.
  int h = WISP_TRY(Half(v));
  return WISP_TRY(Half(h));
}

TEST(Result, TryPropagatesFirstError) {
  EXPECT_EQ(*Quarter(8), 2);
  auto r = Quarter(6);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.Err().Text(), "odd 3");
  Status s;
  EXPECT_TRUE(s.ok());
}

TEST(GoQuote, Table) {
  struct Case { std::string in, want; } cases[] = {
      {"", R"("")"},
      {"names/tuffa/x", R"("names/tuffa/x")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"tab\there\n", R"("tab\there\n")"},
      {std::string("\x01\x7f", 2), R"("\x01\x7f")"},
      {"\xff" "ok", R"("\xffok")"},
      {"汉化", "\"汉化\""},
      {"\xe2\x80\xa8", R"("\u2028")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(GoQuote(c.in), c.want);
  }
}

}  // namespace
}  // namespace wisp

#include "base/task.h"

namespace wisp {
namespace {
TEST(Task, HoldsMoveOnlyCallables) {
  auto owned = std::make_unique<int>(41);
  int seen = 0;
  Task t([p = std::move(owned), &seen] { seen = *p + 1; });
  Task moved = std::move(t);
  // A moved-from Task tests false, since the callable moved with it.
  EXPECT_FALSE(static_cast<bool>(t));
  moved();
  EXPECT_EQ(seen, 42);
}
}  // namespace
}  // namespace wisp
