// The fake backend passes the loop conformance suite every backend must pass.

#include <gtest/gtest.h>

#include "testing/fake_backend.h"
#include "testing/loop_conformance.h"

namespace wisp::testing {
namespace {

// Calling RegisterLoopConformance in a namespace-scope initializer adds every conformance case to
// gtest during static initialisation, before tests are run.
const bool kRegistered =
    RegisterLoopConformance("FakeLoop", [] { return std::make_unique<FakeBackend>(); });

TEST(FakeBackend, NativeEventsRunInOrderWithoutRun) {
  FakeBackend backend;
  std::vector<int> seen;
  backend.PostNative([&] { seen.push_back(1); });
  backend.PostNative([&] {
    seen.push_back(2);
    backend.PostNative([&] { seen.push_back(3); });
  });
  // Handles 1 and 2, then the 3 that message 2 queued, because RunUntilIdle keeps popping until
  // the queue is empty.
  backend.RunUntilIdle();
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST(FakeBackend, InitErrorIsReturnedUnchanged) {
  FakeBackend backend;
  backend.FailInit(Error("wisp: cannot create the application window"));
  // A null handler is accepted here because the injected error returns before the handler is
  // stored.
  auto status = backend.Init(nullptr, {});
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.Err().Text(), "wisp: cannot create the application window");
  EXPECT_FALSE(backend.Initialized());
}

}  // namespace
}  // namespace wisp::testing
