/*
 * Tests MainLoop against a FakeBackend whose dispatch handler drains the loop, so each signal the
 * loop sends becomes a Drain on the test's thread whenever the fake runs its messages. The fixture
 * sets the backend and enables signals before the fake's Init, the order the header asks of the
 * application. The tests cover order across posting threads, one signal per burst, nested steps,
 * OnMain inline and from a worker, refusal after Shutdown, OneShot waits on and off the UI thread,
 * and pending native requests.
 */
#include "core/app/main_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/one_shot.h"
#include "testing/fake_backend.h"
#include "testing/null_handler.h"
#include "testing/watchdog.h"

namespace wisp {
namespace {

using testing::FakeBackend;
using testing::Watchdog;

class MainLoopTest : public ::testing::Test {
 protected:
  MainLoopTest() {
    // The fake's dispatch message calls back into Drain; this is the only path by which the loop's
    // signals get queued tasks run in these tests.
    handler_.on_dispatch = [this] { loop_.Drain(); };
    loop_.SetBackend(&fake_);
    loop_.EnableSignals();
    EXPECT_TRUE(fake_.Init(&handler_, {}).ok());
  }

  MainLoop loop_;
  testing::NullHandler handler_;
  FakeBackend fake_;
};

TEST_F(MainLoopTest, ThreeThreadsKeepAcceptedOrderWithOneSignalPerBurst) {
  Watchdog watchdog("three posting threads");
  std::mutex accept_mu;
  std::vector<int> accepted, ran;
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {
    // Each thread posts and records under the same lock, so the accepted vector holds exactly the
    // order in which tasks entered the queue.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        int id = t * 1000 + i;
        // Recording under one lock makes the acceptance order observable.
        std::lock_guard lock(accept_mu);
        ASSERT_TRUE(loop_.Post([&ran, id] { ran.push_back(id); }));
        accepted.push_back(id);
      }
    });
  }
  for (auto& t : threads) t.join();
  // The UI thread was busy for the whole burst: one signal, one dispatch message.
  EXPECT_EQ(fake_.SignalCalls(), 1);
  EXPECT_EQ(fake_.DispatchMessagesPosted(), 1);
  // The single dispatch message runs one Drain, which keeps running tasks until the queue is
  // empty, so all 150 run from it.
  fake_.RunUntilIdle();
  EXPECT_EQ(ran, accepted);
  EXPECT_EQ(ran.size(), 150u);
}

TEST_F(MainLoopTest, TaskPostedByTaskRunsAfterItInTheSameDrain) {
  std::vector<std::string> order;
  // The inner post lands behind nothing, but only runs once the outer task returns, because Drain
  // takes one task at a time and repeats until the queue is empty.
  loop_.Post([&] {
    loop_.Post([&] { order.push_back("second"); });
    order.push_back("first done");
  });
  loop_.Drain();
  EXPECT_EQ(order, (std::vector<std::string>{"first done", "second"}));
}

TEST_F(MainLoopTest, OnMainOnTheUIThreadRunsInline) {
  std::vector<std::string> order;
  loop_.Post([&] {
    loop_.OnMain([&] { order.push_back("inline"); });
    order.push_back("after");
  });
  loop_.Drain();
  EXPECT_EQ(order, (std::vector<std::string>{"inline", "after"}));
}

TEST_F(MainLoopTest, OnMainFromWorkerRunsOnUIThreadAndWaits) {
  Watchdog watchdog("OnMain from a worker");
  std::atomic<bool> done{false};
  bool on_ui = false;
  int value = 0;
  std::thread worker([&] {
    // From a worker, OnMain and OnMainValue queue the action and block until the test thread,
    // acting as the UI thread, runs it; OnMainValue hands back the action's result.
    loop_.OnMain([&] { on_ui = loop_.IsMainThread(); });
    value = loop_.OnMainValue([] { return 42; });
    done = true;
  });
  while (!done) fake_.Step();
  worker.join();
  EXPECT_TRUE(on_ui);
  EXPECT_EQ(value, 42);
}

TEST_F(MainLoopTest, AfterShutdownNothingRuns) {
  Watchdog watchdog("OnMain after shutdown");
  bool queued_ran = false;
  // The nested post checks that Shutdown keeps draining until the queue stays empty, including
  // tasks queued while it drains.
  loop_.Post([&] { loop_.Post([&] { queued_ran = true; }); });
  loop_.Shutdown();
  EXPECT_TRUE(queued_ran) << "shutdown runs what is queued, including tasks queued meanwhile";
  EXPECT_TRUE(loop_.IsShut());
  bool ran = false;
  EXPECT_FALSE(loop_.Post([&] { ran = true; }));
  std::string text = "unchanged";
  Status status = Error("unchanged");
  // After shutdown OnMain returns at once from a worker; OnMainValue gives an empty string for a
  // string result and, for a Status, the loop-stopped error rather than a success.
  std::thread worker([&] {
    loop_.OnMain([&] { ran = true; });
    text = loop_.OnMainValue([] { return std::string("value"); });
    status = loop_.OnMainValue([]() -> Status { return Error("ran"); });
  });
  worker.join();
  EXPECT_FALSE(ran);
  EXPECT_EQ(text, "");
  ASSERT_FALSE(status.ok()) << "work that never ran is not a success";
  EXPECT_EQ(status.Err().Text(), "wisp: the event loop has stopped");
}

TEST_F(MainLoopTest, NestedStepKeepsDraining) {
  Watchdog watchdog("nested step");
  std::vector<std::string> order;
  loop_.Post([&] {
    order.push_back("modal opens");
    while (order.size() < 3) fake_.Step();
    order.push_back("modal closes");
  });
  loop_.Post([&] { order.push_back("second"); });
  loop_.Post([&] { order.push_back("third"); });
  fake_.RunUntilIdle();
  EXPECT_EQ(order, (std::vector<std::string>{"modal opens", "second", "third", "modal closes"}));
}

TEST_F(MainLoopTest, AwaitOnUIThreadReturnsOnWake) {
  Watchdog watchdog("await on the UI thread");
  // The OneShot is tied to the loop so that an Await on the UI thread can step the backend and be
  // woken when the worker delivers.
  OneShot<std::string> results(loop_);
  std::thread worker;
  loop_.Post([&] {
    worker = std::thread([&] { results.Deliver(std::string("captured")); });
  });
  loop_.Drain();
  // Await runs on the UI thread here; the worker's Deliver wakes it out of the backend's Step.
  EXPECT_EQ(results.Await(), "captured");
  worker.join();
}

TEST_F(MainLoopTest, AwaitOffTheUIThreadBlocksUntilDelivered) {
  Watchdog watchdog("await on a worker");
  OneShot<int> results(loop_);
  std::string got;
  std::thread waiter([&] { got = std::to_string(results.Await()); });
  results.Deliver(7);
  waiter.join();
  EXPECT_EQ(got, "7");
  // Off the UI thread Await just blocks until Deliver; it never steps the backend.
  EXPECT_EQ(fake_.StepCalls(), 0);
}

TEST_F(MainLoopTest, PendingRequestsFailOnceWhenTheLoopStops) {
  std::vector<std::string> failures;
  auto first = loop_.AddPending([&](const Error& err) { failures.push_back("first: " + err.Text()); });
  auto second = loop_.AddPending([&](const Error& err) { failures.push_back("second: " + err.Text()); });
  ASSERT_TRUE(first.ok());
  ASSERT_TRUE(second.ok());
  // Taking the second request before the stop means its fail function never runs.
  EXPECT_TRUE(loop_.TakePending(*second)) << "the second completed normally";
  loop_.MarkLoopStopped();
  // The second call fails nothing: the first request has already left the table, so each fail
  // function runs at most once.
  loop_.MarkLoopStopped();
  EXPECT_EQ(failures, (std::vector<std::string>{"first: wisp: the event loop has stopped"}));
  // False because the stop already failed and removed the first request.
  EXPECT_FALSE(loop_.TakePending(*first));
  auto late = loop_.AddPending([](const Error&) {});
  ASSERT_FALSE(late.ok());
  EXPECT_EQ(late.Err().Text(), "wisp: the event loop has stopped");
  EXPECT_TRUE(late.Err().Is(ErrKind::kLoopStopped));
}

// No fixture here, so signals start disabled and nothing dispatches by itself.
TEST(MainLoop, PostsBeforeSignalsAreEnabledWaitForTheFirstSignal) {
  FakeBackend fake;
  MainLoop loop;
  loop.SetBackend(&fake);
  bool ran = false;
  EXPECT_TRUE(loop.Post([&] { ran = true; }));
  // The post took the queue from empty to one task while signals were off, so no signal was sent;
  // the explicit Drain stands in for the application's first signal.
  EXPECT_EQ(fake.SignalCalls(), 0);
  loop.EnableSignals();
  loop.Drain();
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace wisp
