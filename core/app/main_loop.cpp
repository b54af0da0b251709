#include "core/app/main_loop.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "base/scope_guard.h"
#include "platform/backend.h"

namespace wisp {
namespace {

// Static initialisation runs on the process's first thread, before main.
const std::thread::id kFirstThread = std::this_thread::get_id();

// Releases a waiter on every way out of a task, so an action that throws cannot
// leave its caller blocked.
struct Latch {
  std::mutex mu;
  std::condition_variable cv;
  bool done = false;
  void Release() {
    std::lock_guard lock(mu);
    done = true;
    cv.notify_all();
  }
  void Wait() {
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return done; });
  }
};

}  // namespace

MainLoop::MainLoop() = default;
MainLoop::~MainLoop() = default;

void MainLoop::SetBackend(platform::Backend* backend) { backend_.store(backend, std::memory_order_release); }

void MainLoop::EnableSignals() { signals_.store(true, std::memory_order_release); }

bool MainLoop::IsMainThread() const {
  if (platform::Backend* backend = Backend()) return backend->IsMainThread();
  return std::this_thread::get_id() == kFirstThread;
}

bool MainLoop::Post(Task task) {
  size_t length;
  {
    std::lock_guard lock(mu_);
    if (stopped_) return false;
    tasks_.push_back(std::move(task));
    length = tasks_.size();
    posted_.fetch_add(1, std::memory_order_release);
  }
  // Signal only when the queue goes from empty to one task: a non-empty queue has
  // already been signalled, and a burst of posts must cost one dispatch.
  if (length == 1) SignalBackend();
  return true;
}

void MainLoop::Drain() {
  WISP_DCHECK_ON_UI_THREAD(*this);
  for (;;) {
    Task task;
    size_t remaining;
    {
      std::lock_guard lock(mu_);
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
      remaining = tasks_.size();
    }
    // Signal before running: if this task enters a nested native loop, that loop
    // dispatches and drains the rest.
    if (remaining > 0) SignalBackend();
    task();
  }
}

void MainLoop::Shutdown() {
  WISP_DCHECK_ON_UI_THREAD(*this);
  for (;;) {
    Drain();
    std::lock_guard lock(mu_);
    if (tasks_.empty()) {
      stopped_ = true;
      return;
    }
  }
}

bool MainLoop::IsShut() const {
  std::lock_guard lock(mu_);
  return stopped_;
}

bool MainLoop::OnMain(Task action) {
  if (IsMainThread()) {
    action();
    return true;
  }
  auto latch = std::make_shared<Latch>();
  bool accepted = Post([latch, action = std::move(action)]() mutable {
    ScopeGuard release([&] { latch->Release(); });
    action();
  });
  if (!accepted) return false;
  latch->Wait();
  return true;
}

void MainLoop::MarkLoopStopped() {
  loop_stopped_.store(true, std::memory_order_release);
  std::map<uint64_t, std::function<void(const Error&)>> pending;
  {
    std::lock_guard lock(pending_mu_);
    pending.swap(pending_);
  }
  Error stopped = LoopStoppedError();
  for (auto& [id, fail] : pending)
    if (fail) fail(stopped);
}

Result<uint64_t> MainLoop::AddPending(std::function<void(const Error&)> fail) {
  std::lock_guard lock(pending_mu_);
  // Checked under the table's lock: MarkLoopStopped sets the flag before it
  // empties the table, so no request can slip in after the sweep.
  if (LoopStopped()) return LoopStoppedError();
  uint64_t id = ++next_pending_;
  pending_.emplace(id, std::move(fail));
  return id;
}

bool MainLoop::TakePending(uint64_t id) {
  std::lock_guard lock(pending_mu_);
  return pending_.erase(id) > 0;
}

size_t MainLoop::PendingCount() const {
  std::lock_guard lock(pending_mu_);
  return pending_.size();
}

void MainLoop::SignalBackend() {
  if (!signals_.load(std::memory_order_acquire)) return;
  if (platform::Backend* backend = Backend()) backend->Signal();
}

void MainLoop::Step() {
  WISP_DCHECK_ON_UI_THREAD(*this);
  if (platform::Backend* backend = Backend()) backend->Step();
}

void MainLoop::Wake() {
  if (platform::Backend* backend = Backend()) backend->Wake();
}

}  // namespace wisp
