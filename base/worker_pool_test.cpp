#include "base/worker_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <set>
#include <thread>

namespace wisp {
namespace {

using namespace std::chrono_literals;

// Waits (bounded) until at least `n` workers are idle.
bool WaitForIdle(int n) {
  for (int i = 0; i < 2000; ++i) {
    if (IdleWorkers() >= n) return true;
    std::this_thread::sleep_for(1ms);
  }
  return false;
}

// Waits (bounded) until every live worker is idle, and answers how many live.
int WaitUntilAllIdle() {
  for (int i = 0; i < 2000; ++i) {
    int live = LiveWorkers();
    if (IdleWorkers() == live) return live;
    std::this_thread::sleep_for(1ms);
  }
  return -1;
}

TEST(WorkerPoolTest, ABlockedTaskNeverHoldsUpTheNext) {
  // Let one worker go idle first, so the blocked task could be queued behind it
  // if the pool ever shared a thread between running tasks.
  RunOnWorker([] {});
  ASSERT_TRUE(WaitForIdle(1));
  std::promise<void> second_ran;
  std::promise<bool> first_saw_second;
  RunOnWorker([&, ran = second_ran.get_future().share()] {
    // Blocks until the second task has run, which it can only do on another thread.
    first_saw_second.set_value(ran.wait_for(10s) == std::future_status::ready);
  });
  RunOnWorker([&] { second_ran.set_value(); });
  EXPECT_TRUE(first_saw_second.get_future().get());
}

TEST(WorkerPoolTest, TasksInSequenceReuseIdleWorkers) {
  // A new thread per task would give 20 different threads. With every worker
  // idle before each task, no thread is started beyond those already alive
  // (or one, when none is).
  int live = WaitUntilAllIdle();
  ASSERT_GE(live, 0);
  std::set<std::thread::id> threads;
  for (int i = 0; i < 20; ++i) {
    std::promise<std::thread::id> ran;
    RunOnWorker([&] { ran.set_value(std::this_thread::get_id()); });
    threads.insert(ran.get_future().get());
    ASSERT_GE(WaitUntilAllIdle(), 1);
  }
  EXPECT_LE(threads.size(), static_cast<size_t>(std::max(live, 1)));
  EXPECT_LE(LiveWorkers(), std::max(live, 1));
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

}  // namespace
}  // namespace wisp
