#pragma once
// Debounce timers: one-shot timers keyed by a number, each restarted by every
// further Restart before it fires, all served by one timer thread (started on
// first use). A burst of restarts of one key within the delay fires once, the
// delay after the last of them.
//
// The fire callbacks run on the timer thread with no lock held: they only post
// to the UI thread. Any thread.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace wisp {

// What the window state's debounce needs; tests put in a timer they fire by hand.
class DebounceTimer {
 public:
  virtual ~DebounceTimer() = default;
  // (Re)starts the timer of `key`; `fire` replaces any earlier callback of it.
  virtual void Restart(int64_t key, std::function<void()> fire) = 0;
  // Forgets the timer of `key`; it does not fire.
  virtual void Stop(int64_t key) = 0;
};

class ThreadDebounceTimer final : public DebounceTimer {
 public:
  explicit ThreadDebounceTimer(std::chrono::milliseconds delay) : delay_(delay) {}
  // Stops the thread; pending timers do not fire.
  ~ThreadDebounceTimer() override;

  void Restart(int64_t key, std::function<void()> fire) override;
  void Stop(int64_t key) override;

 private:
  void Serve();

  struct Pending {
    std::chrono::steady_clock::time_point due;
    std::function<void()> fire;
  };
  const std::chrono::milliseconds delay_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::map<int64_t, Pending> pending_;
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace wisp
