#pragma once
// Context: a cancellation signal with values, handed down a call tree.
//
// A context is cancelled once, by its own cancel operation or by its parent's;
// cancelling runs the registered callbacks (outside any lock) and wakes waiters.
// Children derived with WithCancel unregister from their parent when they are
// cancelled, so a long-lived parent (a page) does not collect dead children
// (its calls). Values are looked up through the chain by key address.
//
// Any thread. Contexts are shared through ContextPtr and never mutated except
// by cancellation.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "base/error.h"

namespace wisp {

class Context;
using ContextPtr = std::shared_ptr<Context>;
using CancelFunc = std::function<void()>;

inline const Error& ContextCanceled() {
  static const Error err("context canceled", ErrKind::kCanceled);
  return err;
}

// The fixed errors of waiting on the UI thread, each made in one place so its
// text and kind never drift apart.
// The UI-thread queue has shut down, or the loop stopped before a native
// request was answered.
inline Error LoopStoppedError() { return Error("wisp: the event loop has stopped", ErrKind::kLoopStopped); }
// The window (and its page) is gone.
inline Error WindowDestroyedError() { return Error("wisp: window has been destroyed", ErrKind::kWindowDestroyed); }
// A page operation on a window that shows native content.
inline Error ShowsContentError() { return Error("wisp: the window shows Content, not a web page"); }

class Context : public std::enable_shared_from_this<Context> {
 public:
  // The root: never cancelled, holds no values.
  static ContextPtr Background() {
    static const ContextPtr root(new Context(nullptr, nullptr, nullptr));
    return root;
  }

  // A child cancelled by `cancel` or together with `parent`.
  static std::pair<ContextPtr, CancelFunc> WithCancel(const ContextPtr& parent) {
    ContextPtr child(new Context(parent, nullptr, nullptr));
    if (parent) {
      uint64_t id = parent->AddCallback([weak = std::weak_ptr<Context>(child)] {
        if (auto c = weak.lock()) c->Cancel(ContextCanceled());
      });
      child->parent_callback_ = id;
    }
    return {child, [weak = std::weak_ptr<Context>(child)] {
              if (auto c = weak.lock()) c->Cancel(ContextCanceled());
            }};
  }

  // A child that carries `value` under `key` (a static object's address).
  static ContextPtr WithValue(const ContextPtr& parent, const void* key, std::shared_ptr<void> value) {
    ContextPtr child(new Context(parent, key, std::move(value)));
    if (parent) {
      uint64_t id = parent->AddCallback([weak = std::weak_ptr<Context>(child)] {
        if (auto c = weak.lock()) c->Cancel(ContextCanceled());
      });
      child->parent_callback_ = id;
    }
    return child;
  }

  ~Context() {
    uint64_t id = parent_callback_.load();
    if (parent_ && id) parent_->RemoveCallback(id);
  }

  // The value under `key`, nearest first, or null.
  std::shared_ptr<void> Value(const void* key) const {
    for (const Context* c = this; c; c = c->parent_.get())
      if (c->key_ == key) return c->value_;
    return nullptr;
  }
  template <class T>
  std::shared_ptr<T> ValueAs(const void* key) const {
    return std::static_pointer_cast<T>(Value(key));
  }

  bool Done() const {
    std::lock_guard<std::mutex> lock(mu_);
    return err_.has_value();
  }
  // The reason once cancelled; nothing before.
  std::optional<Error> Err() const {
    std::lock_guard<std::mutex> lock(mu_);
    return err_;
  }
  // Waits until cancelled or until `timeout` passed; true when cancelled.
  bool WaitFor(std::chrono::nanoseconds timeout) const {
    std::unique_lock<std::mutex> lock(mu_);
    return cv_.wait_for(lock, timeout, [this] { return err_.has_value(); });
  }
  void Wait() const {
    std::unique_lock<std::mutex> lock(mu_);
    cv_.wait(lock, [this] { return err_.has_value(); });
  }

  // Runs `fn` once on cancellation (at once when already cancelled). The
  // returned number removes it again (RemoveCallback); 0 when it already ran.
  uint64_t AddCallback(std::function<void()> fn) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (!err_) {
        uint64_t id = ++next_id_;
        callbacks_.emplace(id, std::move(fn));
        return id;
      }
    }
    fn();
    return 0;
  }
  void RemoveCallback(uint64_t id) {
    std::lock_guard<std::mutex> lock(mu_);
    callbacks_.erase(id);
  }

 private:
  Context(ContextPtr parent, const void* key, std::shared_ptr<void> value)
      : parent_(std::move(parent)), key_(key), value_(std::move(value)) {}

  void Cancel(const Error& err) {
    std::map<uint64_t, std::function<void()>> callbacks;
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (err_) return;
      err_ = err;
      callbacks.swap(callbacks_);
    }
    cv_.notify_all();
    for (auto& [id, fn] : callbacks) fn();
    uint64_t id = parent_callback_.exchange(0);
    if (parent_ && id) parent_->RemoveCallback(id);
  }

  const ContextPtr parent_;
  const void* const key_;
  const std::shared_ptr<void> value_;
  std::atomic<uint64_t> parent_callback_{0};

  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  std::optional<Error> err_;
  std::map<uint64_t, std::function<void()>> callbacks_;
  uint64_t next_id_ = 0;
};

}  // namespace wisp
