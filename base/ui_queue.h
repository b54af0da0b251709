#pragma once
// UIQueue: the one way onto the UI thread. Everything that is not the UI thread
// (page calls, scheme serving, timers, watchers) reaches it through this
// interface; the application's MainLoop implements it, and tests implement it
// with queues they drive by hand.
//
// Guarantees every implementation keeps:
// - Post never runs the task synchronously, not even on the UI thread: the task
//   runs later, after every task whose post was accepted before it.
// - Post may be called from any thread. It returns false once the queue has
//   shut down; the task is then dropped unrun (destroyed on the caller's thread).
// - The native loop is signalled only when a post finds the queue empty: a
//   queue that already holds a task has already asked for a dispatch.
// - OnMain runs the action on the UI thread and returns once it has run. Called
//   on the UI thread itself it runs the action inline, at once, so the UI thread
//   never waits for itself. From another thread after shutdown it returns false
//   at once and the action never runs.
// - Step (UI thread only) runs one bounded pass of the native loop: what is
//   pending, or a wait of at most about 500 ms when nothing is. Tasks, native
//   callbacks and nested drains may run inside it.
// - Wake (any thread) makes a Step that waits return soon; it matters only to a
//   Step that is waiting or about to wait, and is never a task of its own.
//
// EXAMPLE
//   // On a worker: read the title on the UI thread and wait for it.
//   std::string title = ui.OnMainValue([&] { return native.Title(); });
//
// Thread affinity is checked in builds made with WISP_DCHECK_THREADS (the
// sanitize and tsan presets): WISP_DCHECK_ON_UI_THREAD(queue) at the top of a
// function that must run on the UI thread stops the program, naming the
// function, when it is called anywhere else. Other builds compile it out.

#include <optional>
#include <type_traits>
#include <utility>

#include "base/context.h"
#include "base/result.h"
#include "base/task.h"

namespace wisp {

class UIQueue {
 public:
  virtual ~UIQueue() = default;

  // Queues `task`; false once the queue has shut down. Any thread.
  virtual bool Post(Task task) = 0;
  // Runs `action` on the UI thread and waits for it; inline on the UI thread.
  // True when the action ran. Any thread.
  virtual bool OnMain(Task action) = 0;
  // One bounded pass of the native loop. UI thread.
  virtual void Step() = 0;
  // Cuts a waiting Step short. Any thread.
  virtual void Wake() = 0;
  // Whether the caller is the UI thread. Any thread.
  virtual bool IsMainThread() const = 0;

  // `fn`'s result, computed on the UI thread (see OnMain). Once the queue has
  // shut down `fn` never runs: a result that can carry an error (Status,
  // Result) is LoopStoppedError(), so a caller never mistakes work that was
  // not done for success; any other result is its zero value.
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
};

namespace internal {

// Stops the program: `function` was called off the UI thread.
[[noreturn]] void CalledOffUIThread(const char* function);

// `queue` is a UIQueue, a backend (anything with IsMainThread), or a pointer to
// one; a null pointer has no UI thread to check against.
template <class Q>
void CheckOnUIThread(Q&& queue, const char* function) {
  if constexpr (std::is_pointer_v<std::remove_reference_t<Q>>) {
    if (queue && !queue->IsMainThread()) CalledOffUIThread(function);
  } else {
    if (!queue.IsMainThread()) CalledOffUIThread(function);
  }
}

}  // namespace internal
}  // namespace wisp

#if defined(WISP_DCHECK_THREADS) && WISP_DCHECK_THREADS
#define WISP_DCHECK_ON_UI_THREAD(queue) ::wisp::internal::CheckOnUIThread((queue), __PRETTY_FUNCTION__)
#else
#define WISP_DCHECK_ON_UI_THREAD(queue) static_cast<void>(0)
#endif
