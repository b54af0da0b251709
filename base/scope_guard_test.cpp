/*
 * Checks that a ScopeGuard runs its cleanup exactly once on a normal exit and on exception
 * unwinding, and never once dismissed.
 */
#include "base/scope_guard.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace wisp {
namespace {

TEST(ScopeGuard, RunsOnceWhenTheScopeEnds) {
  int runs = 0;
  {
    ScopeGuard guard([&] { ++runs; });
    // Nothing runs while the guard is still alive.
    EXPECT_EQ(runs, 0);
  }
  EXPECT_EQ(runs, 1);
}

TEST(ScopeGuard, RunsWhenAnExceptionLeavesTheScope) {
  int runs = 0;
  try {
    ScopeGuard guard([&] { ++runs; });
    throw std::runtime_error("out");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(runs, 1);
}

TEST(ScopeGuard, DismissedGuardDoesNotRun) {
  int runs = 0;
  {
    ScopeGuard guard([&] { ++runs; });
    guard.Dismiss();
  }
  EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace wisp
