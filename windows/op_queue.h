#pragma once
// The operations a window's web view is asked for before it can do them.
//
// A web view becomes ready some time after its window was made (the browser
// control is created asynchronously, maybe retried). Operations that arrive
// before that wait here and run in call order once it is ready; when the web
// view cannot be made, everything that waits, and everything that comes later,
// fails with that error instead. An operation is a `run` and an optional
// `fail`: operations without `fail` are simply dropped when they cannot run.
//
// EXAMPLE
//   queue.Submit([&] { Navigate(url); }, nullptr);
//   ...
//   queue.BecomeReady();  // runs the navigation now
//
// UI thread. Portable: no system headers.

#include <deque>
#include <functional>
#include <optional>
#include <utility>

#include "base/error.h"

namespace wisp::windows {

inline constexpr const char* kNativeSurfaceText = "wisp: the window shows native UI, not a web page";

class OperationQueue {
 public:
  using Run = std::function<void()>;
  using Fail = std::function<void(const Error&)>;

  // `closed` answers whether the window is gone (checked before every
  // operation and after every replayed one); `native_surface` is fixed for the
  // window's life.
  OperationQueue(std::function<bool()> closed, bool native_surface)
      : closed_(std::move(closed)), native_surface_(native_surface) {}

  // Runs `run` now when ready, queues it while not, or fails it when it can
  // never run.
  void Submit(Run run, Fail fail);

  // Replays the queue in order. A window closed by one of the operations
  // fails the rest with the window-destroyed error.
  void BecomeReady();

  // The web view failed for good. Only the first error counts: false (and
  // nothing done) when the queue had failed already. Fails every waiting
  // operation that has a `fail`, in queue order.
  bool FailForGood(const Error& err);

  // The window is gone: every waiting operation fails with the
  // window-destroyed error.
  void Close();

  bool Ready() const { return ready_; }
  const std::optional<Error>& Failure() const { return err_; }
  size_t Waiting() const { return pending_.size(); }

 private:
  struct Op {
    Run run;
    Fail fail;
  };
  // Takes the queue and fails each operation that has a `fail` with `err`.
  void FailAll(const Error& err);

  std::function<bool()> closed_;
  bool native_surface_;
  bool ready_ = false;
  std::optional<Error> err_;
  std::deque<Op> pending_;
};

}  // namespace wisp::windows
