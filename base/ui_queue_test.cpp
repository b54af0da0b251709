// The UI-thread check as a checking build has it (the sanitize and tsan
// presets), whatever this build's own setting; ui_queue_off_test.cpp has the
// other side. Also the OneShot cell.
#undef WISP_DCHECK_THREADS
// Forces the check on, so every WISP_DCHECK_ON_UI_THREAD below really calls CheckOnUIThread,
// whatever the build's own setting.
#define WISP_DCHECK_THREADS 1

#include "base/ui_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "base/one_shot.h"

namespace wisp {
namespace {

// A queue whose UI thread is the one that made it; Step only counts.
class ThreadQueue final : public UIQueue {
 public:
  bool Post(Task) override { return false; }
  bool OnMain(Task action) override {
    action();
    return true;
  }
  void Step() override { steps++; }
  void Wake() override { wakes++; }
  bool IsMainThread() const override { return std::this_thread::get_id() == ui_; }

  std::atomic<int> steps{0};
  std::atomic<int> wakes{0};

 private:
  // Captured when the queue is built, so the test thread that constructs it counts as the UI
  // thread and every thread it starts does not.
  const std::thread::id ui_ = std::this_thread::get_id();
};

// A UI-only function; the death test below matches its name inside the fatal message.
void TouchWidgets(UIQueue& ui) { WISP_DCHECK_ON_UI_THREAD(ui); }

TEST(UIThreadCheck, PassesOnTheUIThreadAndWithoutAQueue) {
  ThreadQueue ui;
  TouchWidgets(ui);
  // A null queue pointer skips the check, so this call from a worker passes.
  UIQueue* none = nullptr;
  std::thread([&] { WISP_DCHECK_ON_UI_THREAD(none); }).join();
}

#if GTEST_HAS_DEATH_TEST
TEST(UIThreadCheckDeathTest, ACallFromAWorkerStopsTheProgramNamingTheFunction) {
  // The threadsafe style re-runs the test binary in a child process, which gtest advises when the
  // death statement starts a thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ThreadQueue ui;
  EXPECT_DEATH(std::thread([&] { TouchWidgets(ui); }).join(),
               "wisp: .*TouchWidgets.* must run on the UI thread, but was called on another thread");
}
#endif

TEST(OneShot, KeepsTheFirstDeliveryAndNeverBlocksALaterOne) {
  ThreadQueue ui;
  OneShot<Result<std::string>> cell(ui);
  EXPECT_TRUE(cell.Deliver(std::string("answer")));
  EXPECT_FALSE(cell.Deliver(Error("canceled")));
  EXPECT_FALSE(cell.Deliver(Error("closed")));
  EXPECT_EQ(ui.wakes.load(), 1) << "only a kept value wakes the loop";
  auto r = cell.Await();
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.Value(), "answer");
  EXPECT_EQ(ui.steps.load(), 0) << "a value already there is taken without stepping";
  EXPECT_FALSE(cell.Deliver(std::string("late"))) << "nothing after the one value";
}

TEST(OneShot, AwaitUntilGivesUpAtTheDeadlineOnAndOffTheUIThread) {
  using Clock = std::chrono::steady_clock;
  ThreadQueue ui;
  OneShot<int> on_ui(ui);
  // ThreadQueue's Step returns at once, so the steps counted here come from AwaitUntil pumping the
  // loop until the 20 ms deadline.
  EXPECT_FALSE(on_ui.AwaitUntil(Clock::now() + std::chrono::milliseconds(20)).has_value());
  EXPECT_GT(ui.steps.load(), 0) << "the UI thread pumps while it waits";
  OneShot<int> off_ui(ui);
  // Starts as 1, so the check below proves AwaitUntil returned an empty optional rather than
  // leaving the old value.
  std::optional<int> got = 1;
  std::thread([&] { got = off_ui.AwaitUntil(Clock::now() + std::chrono::milliseconds(20)); }).join();
  EXPECT_FALSE(got.has_value());
}

}  // namespace
}  // namespace wisp
