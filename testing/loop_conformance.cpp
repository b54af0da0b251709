#include "testing/loop_conformance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "core/app/main_loop.h"
#include "testing/null_handler.h"
#include "testing/watchdog.h"

namespace wisp::testing {
namespace {

using Clock = std::chrono::steady_clock;

// A handler that only counts and forwards readiness and dispatches.
class Probe : public NullHandler {
 public:
  std::atomic<int> ready{0};
  std::atomic<int> dispatches{0};

  void Dispatch() override {
    dispatches++;
    NullHandler::Dispatch();
  }
  void Ready() override {
    ready++;
    NullHandler::Ready();
  }
};

std::unique_ptr<platform::Backend> Start(const BackendMaker& make, Probe& probe) {
  auto backend = make();
  EXPECT_TRUE(backend->IsMainThread()) << "the test's main thread must be the backend's UI thread";
  auto status = backend->Init(&probe, platform::AppOptions{"Conformance", "regular", "", false});
  EXPECT_TRUE(status.ok()) << (status.ok() ? "" : status.Err().Text());
  return backend;
}

void ReadyOnceFromInsideRun(const BackendMaker& make) {
  Watchdog watchdog("ReadyOnceFromInsideRun");
  Probe probe;
  auto backend = Start(make, probe);
  std::atomic<bool> in_run{false};
  bool ready_on_ui = false;
  bool ready_inside_run = false;
  probe.on_ready = [&] {
    ready_on_ui = backend->IsMainThread();
    ready_inside_run = in_run.load();
    backend->Quit();
  };
  EXPECT_EQ(probe.ready.load(), 0) << "Ready before Run";
  in_run = true;
  auto status = backend->Run();
  in_run = false;
  EXPECT_TRUE(status.ok());
  EXPECT_EQ(probe.ready.load(), 1);
  EXPECT_TRUE(ready_on_ui);
  EXPECT_TRUE(ready_inside_run);
}

// Forty signals from four threads while the UI thread is busy: once it is free,
// one dispatch, and no further dispatch is left pending behind it.
void SignalsMergedWhilePending(const BackendMaker& make) {
  Watchdog watchdog("SignalsMergedWhilePending");
  Probe probe;
  auto backend = Start(make, probe);
  int dispatches_after_step = -1;
  probe.on_ready = [&] {
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
      workers.emplace_back([&] {
        for (int i = 0; i < 10; ++i) backend->Signal();
      });
    for (auto& w : workers) w.join();
  };
  probe.on_dispatch = [&] {
    if (probe.dispatches.load() != 1) return;
    // Any unmerged dispatch message still queued would be handled by this Step.
    backend->Wake();
    backend->Step();
    dispatches_after_step = probe.dispatches.load();
    backend->Quit();
  };
  EXPECT_TRUE(backend->Run().ok());
  EXPECT_EQ(dispatches_after_step, 1);
}

// Three queued tasks; the first waits in a nested Step loop until the other two
// have run, which needs a second Dispatch while it is still running.
void DispatchAgainWhileTasksRemain(const BackendMaker& make) {
  Watchdog watchdog("DispatchAgainWhileTasksRemain");
  Probe probe;
  auto backend = Start(make, probe);
  MainLoop loop;
  loop.SetBackend(backend.get());
  loop.EnableSignals();
  probe.on_dispatch = [&] { loop.Drain(); };
  std::vector<std::string> order;
  loop.Post([&] {
    order.push_back("first starts");
    while (order.size() < 3) backend->Step();
    order.push_back("first ends");
  });
  loop.Post([&] { order.push_back("second"); });
  loop.Post([&] {
    order.push_back("third");
    backend->Quit();
  });
  probe.on_ready = [&] { backend->Signal(); };
  EXPECT_TRUE(backend->Run().ok());
  EXPECT_EQ(order, (std::vector<std::string>{"first starts", "second", "third", "first ends"}));
}

// An idle Step returns by itself; a Step woken from another thread returns well
// before an idle one would. Both durations come from the same run.
void StepBoundedAndCutShortByWake(const BackendMaker& make) {
  Watchdog watchdog("StepBoundedAndCutShortByWake");
  Probe probe;
  auto backend = Start(make, probe);
  Clock::duration idle{}, woken{};
  probe.on_ready = [&] {
    auto start = Clock::now();
    backend->Step();
    idle = Clock::now() - start;

    std::atomic<bool> stepped{false};
    std::thread waker([&] {
      while (!stepped.load()) {
        backend->Wake();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
    start = Clock::now();
    backend->Step();
    woken = Clock::now() - start;
    stepped = true;
    waker.join();
    backend->Quit();
  };
  EXPECT_TRUE(backend->Run().ok());
  if (idle < std::chrono::milliseconds(100)) {
    GTEST_SKIP() << "the idle Step was cut short by the backend's own events";
  }
  EXPECT_LT(woken, idle / 2);
}

// A Wake that comes before the Step (the result was delivered between the
// waiter's last look and its Step) must still cut that Step short. The loop is
// first made quiet, so that nothing but the kept wake-up can end the Step.
void WakeBeforeStepIsKept(const BackendMaker& make) {
  Watchdog watchdog("WakeBeforeStepIsKept");
  Probe probe;
  auto backend = Start(make, probe);
  bool quiet = false;
  Clock::duration woken{};
  probe.on_ready = [&] {
    for (int i = 0; i < 5 && !quiet; ++i) {
      auto start = Clock::now();
      backend->Step();
      quiet = Clock::now() - start >= std::chrono::milliseconds(100);
    }
    backend->Wake();
    auto start = Clock::now();
    backend->Step();
    woken = Clock::now() - start;
    backend->Quit();
  };
  EXPECT_TRUE(backend->Run().ok());
  if (!quiet) GTEST_SKIP() << "the backend's own events kept every Step short";
  EXPECT_LT(woken, std::chrono::milliseconds(250)) << "the Wake made before the Step was lost";
}

// A task asks to quit and then waits in Step: Step returns, the task finishes,
// and Run still ends.
void QuitInsideStepEndsRun(const BackendMaker& make) {
  Watchdog watchdog("QuitInsideStepEndsRun");
  Probe probe;
  auto backend = Start(make, probe);
  bool task_finished = false;
  probe.on_ready = [&] {
    backend->Quit();
    backend->Wake();
    backend->Step();
    backend->Step();
    task_finished = true;
  };
  EXPECT_TRUE(backend->Run().ok());
  EXPECT_TRUE(task_finished);
  EXPECT_EQ(probe.ready.load(), 1);
}

// A backend destroyed while its dispatch is still pending takes that dispatch
// with it: nothing of it reaches a later backend's loop (tests, and an
// application made again in one process, create several in turn).
void PendingDispatchEndsWithItsBackend(const BackendMaker& make) {
  Watchdog watchdog("PendingDispatchEndsWithItsBackend");
  Probe first;
  {
    auto backend = Start(make, first);
    backend->Signal();
  }
  Probe second;
  auto backend = Start(make, second);
  second.on_ready = [&] {
    for (int i = 0; i < 3; ++i) {
      backend->Wake();
      backend->Step();
    }
    backend->Quit();
  };
  EXPECT_TRUE(backend->Run().ok());
  // Nothing was signalled on the second backend either: a stale dispatch could
  // reach it through an old pointer that its memory now answers to.
  EXPECT_EQ(first.dispatches.load() + second.dispatches.load(), 0) << "a destroyed backend's dispatch ran";
}

class ConformanceTest : public ::testing::Test {
 public:
  ConformanceTest(void (*body)(const BackendMaker&), BackendMaker make) : body_(body), make_(std::move(make)) {}
  void TestBody() override { body_(make_); }

 private:
  void (*body_)(const BackendMaker&);
  BackendMaker make_;
};

}  // namespace

bool RegisterLoopConformance(const std::string& suite, BackendMaker make) {
  struct Case {
    const char* name;
    void (*body)(const BackendMaker&);
  };
  static const Case kCases[] = {
      {"ReadyOnceFromInsideRun", ReadyOnceFromInsideRun},
      {"SignalsMergedWhilePending", SignalsMergedWhilePending},
      {"DispatchAgainWhileTasksRemain", DispatchAgainWhileTasksRemain},
      {"StepBoundedAndCutShortByWake", StepBoundedAndCutShortByWake},
      {"WakeBeforeStepIsKept", WakeBeforeStepIsKept},
      {"QuitInsideStepEndsRun", QuitInsideStepEndsRun},
      {"PendingDispatchEndsWithItsBackend", PendingDispatchEndsWithItsBackend},
  };
  for (const Case& c : kCases) {
    ::testing::RegisterTest(suite.c_str(), c.name, nullptr, nullptr, __FILE__, __LINE__,
                            [body = c.body, make]() -> ::testing::Test* { return new ConformanceTest(body, make); });
  }
  return true;
}

}  // namespace wisp::testing
