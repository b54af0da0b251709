/*
 * Holds a web view's operations until it is ready, then runs them, or fails them when they can
 * never run. Submit checks, in order, the closed callback, the native-surface flag, a stored
 * failure and readiness before it queues. BecomeReady and FailAll both swap the queue out before
 * walking it.
 */
#include "windows/op_queue.h"

#include "base/context.h"

namespace wisp::windows {

void OperationQueue::Submit(Run run, Fail fail) {
  if (closed_()) {
    if (fail) fail(WindowDestroyedError());
    return;
  }
  if (native_surface_) {
    if (fail) fail(Error(kNativeSurfaceText));
    return;
  }
  if (err_) {
    if (fail) fail(*err_);
    return;
  }
  if (ready_) {
    run();
    return;
  }
  pending_.push_back(Op{std::move(run), std::move(fail)});
}

void OperationQueue::BecomeReady() {
  if (closed_()) return;
  // ready_ is set before the replay, so an operation submitted from inside a replayed one runs at
  // once, ahead of those still waiting.
  ready_ = true;
  std::deque<Op> ops;
  ops.swap(pending_);
  while (!ops.empty()) {
    Op op = std::move(ops.front());
    ops.pop_front();
    op.run();
    if (closed_()) {
      // The operation closed the window; the rest can only fail. What was
      // queued meanwhile (Submit refuses once closed) is nothing.
      for (Op& rest : ops) {
        if (rest.fail) rest.fail(WindowDestroyedError());
      }
      return;
    }
  }
}

bool OperationQueue::FailForGood(const Error& err) {
  if (err_) return false;
  err_ = err;
  FailAll(err);
  return true;
}

void OperationQueue::Close() { FailAll(WindowDestroyedError()); }

void OperationQueue::FailAll(const Error& err) {
  std::deque<Op> ops;
  ops.swap(pending_);
  for (Op& op : ops) {
    if (op.fail) op.fail(err);
  }
}

}  // namespace wisp::windows
