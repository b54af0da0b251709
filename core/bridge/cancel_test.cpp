#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "core/bridge/bridge.h"
#include "core/bridge/fake_host.h"
#include "core/bridge/service.h"

namespace wisp {
namespace {

class Slow {
 public:
  Status Wait(const ContextPtr& ctx) {
    ctx->Wait();
    ++ended;
    return *ctx->Err();
  }
  std::atomic<int> ended{0};
};
WISP_SERVICE(Slow, Wait)

class CancelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(registry_.Bind("", DescribeService(&slow_), false).ok());
    host_ = std::make_shared<testing::FakeHost>();
    bridge_ = *Bridge::Create(host_, BridgeOptions{1, false, &registry_});
    bridge_->ResetPage(nullptr, nullptr, nullptr);
    bridge_->SetTrusted(true);
  }
  struct Counter {
    int runs = 0;
    CancelFunc Func() {
      return [this] { ++runs; };
    }
  };

  Slow slow_;
  ServiceRegistry registry_;
  std::shared_ptr<testing::FakeHost> host_;
  std::shared_ptr<Bridge> bridge_;
};

TEST_F(CancelTest, EarlyCancelIsAppliedWhenTheCallRegisters) {
  Counter c;
  bridge_->CancelCall(5, "k");
  EXPECT_EQ(bridge_->EarlyCancelCount(), 1u);
  bridge_->AddCancel(5, "k", c.Func());
  EXPECT_EQ(c.runs, 1);
  EXPECT_EQ(bridge_->EarlyCancelCount(), 0u);
}

TEST_F(CancelTest, EarlyCancelWithAnotherTokenDoesNotApply) {
  Counter c;
  bridge_->CancelCall(5, "old-page");
  bridge_->AddCancel(5, "k", c.Func());
  EXPECT_EQ(c.runs, 0);
  bridge_->CancelCall(5, "old-page");  // mismatched token for a registered call: ignored
  EXPECT_EQ(c.runs, 0);
  bridge_->CancelCall(5, "k");
  EXPECT_EQ(c.runs, 1);
  bridge_->CancelCall(5, "k");  // the entry is gone: remembered as early, runs nothing
  EXPECT_EQ(c.runs, 1);
}

TEST_F(CancelTest, LateCancelIsHarmless) {
  Counter c;
  bridge_->AddCancel(8, "k", c.Func());
  bridge_->RemoveCancel(8, "k");
  bridge_->CancelCall(8, "k");
  EXPECT_EQ(c.runs, 0);
  EXPECT_EQ(bridge_->EarlyCancelCount(), 0u);  // the finished marker answered it
}

TEST_F(CancelTest, RemoveWithAnotherTokenLeavesTheCall) {
  Counter c;
  bridge_->AddCancel(8, "k", c.Func());
  bridge_->RemoveCancel(8, "other");
  bridge_->CancelCall(8, "k");
  EXPECT_EQ(c.runs, 1);
}

TEST_F(CancelTest, TablesAreBounded) {
  for (int64_t i = 0; i < 2000; ++i) bridge_->CancelCall(i, "k");
  EXPECT_EQ(bridge_->EarlyCancelCount(), Bridge::kMaxCancels);
  // Finished markers beyond the newest 1024 are forgotten: a cancel for the
  // oldest then counts as early (and is dropped, the early table being full).
  Counter c;
  for (int64_t i = 10000; i < 11100; ++i) {
    bridge_->AddCancel(i, "k", c.Func());
    bridge_->RemoveCancel(i, "k");
  }
  bridge_->CancelCall(10000, "k");
  bridge_->CancelCall(11099, "k");
  EXPECT_EQ(c.runs, 0);
}

TEST_F(CancelTest, ANewPageCancelsAndForgets) {
  Counter c;
  ContextPtr old_page = bridge_->PageContext();
  bridge_->CancelCall(3, "k");
  bridge_->ResetPage(nullptr, nullptr, nullptr);
  EXPECT_TRUE(old_page->Done());
  EXPECT_FALSE(bridge_->PageContext()->Done());
  EXPECT_EQ(bridge_->EarlyCancelCount(), 0u);
  bridge_->AddCancel(3, "k", c.Func());
  EXPECT_EQ(c.runs, 0);
}

TEST_F(CancelTest, ThePageCancelsACallInFlight) {
  const std::string secret = bridge_->Secret();
  bridge_->HandleMessage(secret + R"({"t":"call","id":4,"k":"k","m":"Slow.Wait","cancel":true})");
  // Whether the cancel arrives before or after the worker registers, the call ends.
  bridge_->HandleMessage(secret + R"({"t":"cancel","id":4,"k":"k"})");
  ASSERT_TRUE(host_->WaitForScripts(1));
  EXPECT_EQ(host_->Scripts()[0], R"(__wisp.receive([{"t":"reply","id":4,"k":"k","ok":false,"e":"context canceled"}]))");
}

TEST_F(CancelTest, LeavingThePageEndsCallsInFlightUnanswered) {
  bridge_->HandleMessage(bridge_->Secret() + R"({"t":"call","id":1,"k":"k","m":"Slow.Wait"})");
  bridge_->ResetPage(nullptr, nullptr, nullptr);
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (slow_.ended == 0 && std::chrono::steady_clock::now() < give_up) host_->Step();
  ASSERT_EQ(slow_.ended, 1);
  // Its answer was for the page that left: the next page never gets it.
  for (int i = 0; i < 4; ++i) host_->Step();
  host_->RunUntilIdle();
  EXPECT_TRUE(host_->Scripts().empty());
}

}  // namespace
}  // namespace wisp
