// The UI-thread queue against a plain mutex-and-condition-variable queue doing
// the same work, in one run:
//
// - Latency: one task posted from another thread until it has run on the UI
//   thread and told the poster (a round trip per iteration).
// - Throughput: two threads post 10000 tasks each; the time until all have run.
//
// The UI thread runs the fake backend's native loop, which answers each Signal
// with one Dispatch the way a real backend's message loop does.

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "base/task.h"
#include "core/app/main_loop.h"
#include "testing/fake_backend.h"
#include "testing/null_handler.h"

namespace {

using wisp::Task;

// A UI thread running MainLoop on a FakeBackend created on that thread.
class LoopThread {
 public:
  LoopThread() {
    thread_ = std::thread([this] {
      wisp::testing::FakeBackend fake;
      wisp::testing::NullHandler handler;
      handler.on_dispatch = [this] { loop_.Drain(); };
      loop_.SetBackend(&fake);
      (void)fake.Init(&handler, {});
      loop_.EnableSignals();
      fake_ = &fake;
      handler.on_ready = [this] {
        std::lock_guard lock(mu_);
        started_ = true;
        cv_.notify_all();
      };
      (void)fake.Run();
      loop_.Shutdown();
    });
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return started_; });
  }
  ~LoopThread() {
    loop_.Post([this] { fake_->Quit(); });
    thread_.join();
  }
  void Post(Task task) { loop_.Post(std::move(task)); }

 private:
  wisp::MainLoop loop_;
  wisp::testing::FakeBackend* fake_ = nullptr;
  std::mutex mu_;
  std::condition_variable cv_;
  bool started_ = false;
  std::thread thread_;
};

// The baseline: a consumer thread on a mutex-guarded deque and a condition variable.
class PlainQueue {
 public:
  PlainQueue() {
    thread_ = std::thread([this] {
      for (;;) {
        Task task;
        {
          std::unique_lock lock(mu_);
          cv_.wait(lock, [&] { return stop_ || !tasks_.empty(); });
          if (tasks_.empty()) return;
          task = std::move(tasks_.front());
          tasks_.pop_front();
        }
        task();
      }
    });
  }
  ~PlainQueue() {
    {
      std::lock_guard lock(mu_);
      stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  void Post(Task task) {
    {
      std::lock_guard lock(mu_);
      tasks_.push_back(std::move(task));
    }
    cv_.notify_one();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Task> tasks_;
  bool stop_ = false;
  std::thread thread_;
};

struct Done {
  std::mutex mu;
  std::condition_variable cv;
  long count = 0;
  void Add() {
    std::lock_guard lock(mu);
    ++count;
    cv.notify_all();
  }
  void WaitFor(long n) {
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return count >= n; });
  }
};

template <class Queue>
void Latency(benchmark::State& state) {
  Queue queue;
  Done done;
  long n = 0;
  for (auto _ : state) {
    queue.Post([&done] { done.Add(); });
    done.WaitFor(++n);
  }
  state.SetItemsProcessed(state.iterations());
}

template <class Queue>
void Throughput(benchmark::State& state) {
  constexpr long kPerThread = 10000;
  Queue queue;
  for (auto _ : state) {
    std::atomic<long> ran{0};
    Done done;
    auto post = [&] {
      for (long i = 0; i < kPerThread; ++i)
        queue.Post([&] {
          if (ran.fetch_add(1) + 1 == 2 * kPerThread) done.Add();
        });
    };
    std::thread a(post), b(post);
    a.join();
    b.join();
    done.WaitFor(1);
  }
  state.SetItemsProcessed(state.iterations() * 2 * kPerThread);
}

BENCHMARK_TEMPLATE(Latency, LoopThread)->Name("PostToRun/MainLoop")->UseRealTime();
BENCHMARK_TEMPLATE(Latency, PlainQueue)->Name("PostToRun/PlainQueue")->UseRealTime();
BENCHMARK_TEMPLATE(Throughput, LoopThread)->Name("TwoPosters/MainLoop")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Throughput, PlainQueue)->Name("TwoPosters/PlainQueue")->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
