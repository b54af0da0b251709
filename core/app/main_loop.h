#pragma once
// The UI-thread task queue: one first-in-first-out queue through which every
// other thread reaches the UI thread, and the helpers built on it.
//
// - `Post` queues a task from any thread; the backend is signalled only when the
//   queue goes from empty to one task, so a burst of posts costs one dispatch.
// - `Drain` (the backend's Dispatch) runs tasks one at a time and signals again
//   before each task while more remain, so a task that enters a nested native loop
//   (a modal dialog, an `Await`) does not starve the queue. Re-entrant.
// - `OnMain` runs an action on the UI thread and waits; inline on the UI thread.
// - `Await`/`Deliver` hand a result produced elsewhere to a waiter; on the UI
//   thread the waiter keeps stepping the native loop, so the UI stays responsive.
//
// The queue never holds its lock while a task runs or while the backend is
// signalled. After `Shutdown` nothing is accepted; there is no way back.
//
// Pending native requests: operations that wait for a native result register a
// failure function here; when the loop stops (quit, session end, finish) every
// one still open fails with "wisp: the event loop has stopped".

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include "base/result.h"
#include "base/task.h"
#include "platform/forward.h"

namespace wisp {

// "wisp: the event loop has stopped".
Error LoopStoppedError();

// True on the UI thread: the backend's answer once one exists, else whether this
// is the process's first thread.
bool IsUIThread();

// A bounded queue of results of one waiting operation. Its capacity must cover
// every delivery that can happen for one wait (a cancellation, a navigation and
// the real answer may each deliver). Any thread.
template <class T>
class ResultQueue {
 public:
  explicit ResultQueue(size_t capacity = 1) : capacity_(capacity ? capacity : 1) {}
  ResultQueue(const ResultQueue&) = delete;
  ResultQueue& operator=(const ResultQueue&) = delete;

  // Blocks only while the queue is full.
  void Put(T value) {
    std::unique_lock lock(mu_);
    not_full_.wait(lock, [&] { return items_.size() < capacity_; });
    items_.push_back(std::move(value));
    not_empty_.notify_one();
  }
  std::optional<T> TryTake() {
    std::lock_guard lock(mu_);
    if (items_.empty()) return std::nullopt;
    T value = std::move(items_.front());
    items_.pop_front();
    not_full_.notify_one();
    return value;
  }
  T Take() {
    std::unique_lock lock(mu_);
    not_empty_.wait(lock, [&] { return !items_.empty(); });
    T value = std::move(items_.front());
    items_.pop_front();
    not_full_.notify_one();
    return value;
  }

 private:
  std::mutex mu_;
  std::condition_variable not_full_;
  std::condition_variable not_empty_;
  std::deque<T> items_;
  size_t capacity_;
};

class MainLoop {
 public:
  MainLoop();
  ~MainLoop();
  MainLoop(const MainLoop&) = delete;
  MainLoop& operator=(const MainLoop&) = delete;

  // The loop of the current application.
  static MainLoop& Get();

  // The backend asked for Signal, Step, Wake and IsMainThread. Set once, when the
  // application creates its backend. Until signals are enabled (once the backend's
  // Init has succeeded) posts are queued without signalling; the application
  // signals once before it enters the native loop.
  void SetBackend(platform::Backend* backend);
  void EnableSignals();
  platform::Backend* Backend() const { return backend_.load(std::memory_order_acquire); }

  // Queues `task`; false when the queue has been shut (the task is dropped). Any thread.
  bool Post(Task task);
  // Runs queued tasks until the queue is empty. UI thread only.
  void Drain();
  // Runs what is queued until the queue stays empty, then refuses every later
  // post. UI thread only, once.
  void Shutdown();
  bool IsShut() const;

  bool IsMainThread() const;

  // Runs `action` on the UI thread and returns when it has run: inline on the UI
  // thread, else queued and waited for. After shutdown it returns at once and
  // `action` never runs. True when `action` ran.
  bool OnMain(Task action);

  // `fn`'s result, computed on the UI thread. Once the loop has stopped `fn`
  // never runs: a result that can carry an error (Status, Result) is
  // LoopStoppedError(), so a caller never mistakes work that was not done for
  // success; any other result is its zero value.
  template <class F>
  std::invoke_result_t<F&> OnMainValue(F fn) {
    using R = std::invoke_result_t<F&>;
    std::optional<R> cell;
    bool ran = OnMain([&cell, &fn] { cell.emplace(fn()); });
    if (ran && cell) return std::move(*cell);
    if constexpr (std::is_constructible_v<R, Error>) {
      return R(LoopStoppedError());
    } else {
      static_assert(std::is_default_constructible_v<R>, "OnMainValue needs a result with a zero value");
      return R{};
    }
  }

  // Waits for a result of `queue`: on the UI thread by stepping the native loop
  // between tries, elsewhere by blocking.
  template <class T>
  T Await(ResultQueue<T>& queue) {
    platform::Backend* backend = Backend();
    if (backend && IsMainThread()) {
      for (;;) {
        if (auto value = queue.TryTake()) return std::move(*value);
        StepBackend();
      }
    }
    return queue.Take();
  }

  // Hands `value` to whoever awaits `queue`, then wakes a UI thread that may be
  // waiting in Step. Any thread.
  template <class T>
  void Deliver(ResultQueue<T>& queue, T value) {
    queue.Put(std::move(value));
    WakeBackend();
  }

  // The loop-stopped flag for native requests. Any thread.
  bool LoopStopped() const { return loop_stopped_.load(std::memory_order_acquire); }
  // Sets the flag and fails every pending native request with LoopStoppedError().
  void MarkLoopStopped();
  // Registers a pending native request; fails with LoopStoppedError() once the
  // loop has stopped. `fail` runs at most once, only if the request is still
  // pending when the loop stops.
  Result<uint64_t> AddPending(std::function<void(const Error&)> fail);
  // Takes request `id` out of the table: true when it was still pending (the
  // caller now completes it with the real result), false when it was already failed.
  bool TakePending(uint64_t id);
  size_t PendingCount() const;

 private:
  void SignalBackend();
  void StepBackend();
  void WakeBackend();

  std::atomic<platform::Backend*> backend_{nullptr};
  std::atomic<bool> signals_{false};

  mutable std::mutex mu_;  // guards tasks_ and stopped_
  std::deque<Task> tasks_;
  bool stopped_ = false;

  std::atomic<bool> loop_stopped_{false};
  mutable std::mutex pending_mu_;
  uint64_t next_pending_ = 0;
  std::map<uint64_t, std::function<void(const Error&)>> pending_;
};

}  // namespace wisp
