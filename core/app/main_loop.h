#pragma once
// The UI-thread task queue: one first-in-first-out queue through which every
// other thread reaches the UI thread. It implements UIQueue (base/ui_queue.h),
// whose header states the guarantees; the cell that waits for a native answer
// is OneShot (base/one_shot.h).
//
// - `Post` queues a task from any thread; the backend is signalled only when the
//   queue goes from empty to one task, so a burst of posts costs one dispatch.
// - `Drain` (the backend's Dispatch) runs tasks one at a time and signals again
//   before each task while more remain, so a task that enters a nested native loop
//   (a modal dialog, an await) does not starve the queue. Re-entrant.
// - `OnMain` runs an action on the UI thread and waits; inline on the UI thread.
// - `Step`/`Wake` are the backend's, for waiters on the UI thread.
//
// The queue never holds its lock while a task runs or while the backend is
// signalled. After `Shutdown` nothing is accepted; there is no way back.
//
// Pending native requests: operations that wait for a native result register a
// failure function here; when the loop stops (quit, session end, finish) every
// one still open fails with "wisp: the event loop has stopped".

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

#include "base/result.h"
#include "base/task.h"
#include "base/ui_queue.h"
#include "platform/forward.h"

namespace wisp {

class MainLoop final : public UIQueue {
 public:
  MainLoop();
  ~MainLoop();
  MainLoop(const MainLoop&) = delete;
  MainLoop& operator=(const MainLoop&) = delete;

  // The backend asked for Signal, Step, Wake and IsMainThread. Set once, when the
  // application creates its backend. Until signals are enabled (once the backend's
  // Init has succeeded) posts are queued without signalling; the application
  // signals once before it enters the native loop.
  void SetBackend(platform::Backend* backend);
  void EnableSignals();
  platform::Backend* Backend() const { return backend_.load(std::memory_order_acquire); }

  // Queues `task`; false when the queue has been shut (the task is dropped). Any thread.
  bool Post(Task task) override;
  // How many tasks have been queued so far. Any thread. A caller that reads it
  // just before and just after its own post and finds one more knows no other
  // task was queued in between.
  uint64_t Posted() const { return posted_.load(std::memory_order_acquire); }
  // Runs queued tasks until the queue is empty. UI thread only.
  void Drain();
  // Runs what is queued until the queue stays empty, then refuses every later
  // post. UI thread only, once.
  void Shutdown();
  bool IsShut() const;

  // The backend's answer once one exists, else whether this is the process's
  // first thread.
  bool IsMainThread() const override;

  // Runs `action` on the UI thread and returns when it has run: inline on the UI
  // thread, else queued and waited for. After shutdown it returns at once and
  // `action` never runs. True when `action` ran.
  bool OnMain(Task action) override;

  // The backend's Step and Wake (nothing before a backend is set).
  void Step() override;
  void Wake() override;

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

  std::atomic<platform::Backend*> backend_{nullptr};
  std::atomic<bool> signals_{false};

  mutable std::mutex mu_;  // guards tasks_ and stopped_
  std::deque<Task> tasks_;
  bool stopped_ = false;
  std::atomic<uint64_t> posted_{0};

  std::atomic<bool> loop_stopped_{false};
  mutable std::mutex pending_mu_;
  uint64_t next_pending_ = 0;
  std::map<uint64_t, std::function<void(const Error&)>> pending_;
};

}  // namespace wisp
