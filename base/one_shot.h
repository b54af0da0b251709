#pragma once
// OneShot<T>: a value (usually a Result) delivered once from anywhere and
// awaited by one waiter, the answer of a native request or of a page script.
//
// - Deliver keeps the first value and drops every later one, so a native
//   answer, a cancellation and the window closing may all deliver without
//   anyone blocking or counting; then it wakes the queue's waiting Step.
// - Await on the UI thread steps the queue's native loop between looks, so the
//   callbacks that will deliver keep running and the UI stays responsive; on
//   any other thread it blocks.
//
// EXAMPLE
//   auto cell = std::make_shared<OneShot<Result<Bytes>>>(ui);
//   native.CapturePage([cell](Result<Bytes> r) { cell->Deliver(std::move(r)); });
//   return cell->Await();
//
// Deliver from any thread; Await from one thread, once. The queue must outlive
// every delivery.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

#include "base/ui_queue.h"

namespace wisp {

template <class T>
class OneShot {
 public:
  using Clock = std::chrono::steady_clock;

  explicit OneShot(UIQueue& ui) : ui_(ui) {}
  OneShot(const OneShot&) = delete;
  OneShot& operator=(const OneShot&) = delete;

  // Keeps `value` unless one came first; true when it was kept. Any thread.
  bool Deliver(T value) {
    UIQueue& ui = ui_;
    {
      std::lock_guard lock(mu_);
      if (done_) return false;
      done_ = true;
      value_.emplace(std::move(value));
      cv_.notify_all();
    }
    // A waiter that already took the value may have destroyed this cell:
    // only the queue, which outlives it, is touched from here on.
    ui.Wake();
    return true;
  }

  bool Ready() const {
    std::lock_guard lock(mu_);
    return value_.has_value();
  }

  // The value, once delivered.
  T Await() { return *Wait(std::nullopt); }
  // The value, or nothing when `deadline` passed first.
  std::optional<T> AwaitUntil(Clock::time_point deadline) { return Wait(deadline); }

 private:
  std::optional<T> Take() {
    std::optional<T> out = std::move(value_);
    value_.reset();
    return out;
  }

  std::optional<T> Wait(std::optional<Clock::time_point> deadline) {
    if (ui_.IsMainThread()) {
      for (;;) {
        {
          std::lock_guard lock(mu_);
          if (value_) return Take();
        }
        if (deadline && Clock::now() >= *deadline) return std::nullopt;
        ui_.Step();  // Deliver wakes it, so the wait does not sleep out its bound
      }
    }
    std::unique_lock lock(mu_);
    auto ready = [&] { return value_.has_value(); };
    if (!deadline) cv_.wait(lock, ready);
    else if (!cv_.wait_until(lock, *deadline, ready)) return std::nullopt;
    return Take();
  }

  UIQueue& ui_;
  mutable std::mutex mu_;
  std::condition_variable cv_;
  bool done_ = false;  // a value was delivered (and maybe taken): later ones are dropped
  std::optional<T> value_;
};

}  // namespace wisp
