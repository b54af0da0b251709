/*
 * A test double that is both the bridge's host and its UI-thread queue. Post appends tasks under
 * `mu_` and wakes waiters. Step, RunUntilIdle and WaitForScripts pop tasks and run them outside
 * the lock, on whatever thread calls them. The constructing thread is the one IsMainThread
 * recognises. Host callbacks are kept as strings in `actions_` and evaluated scripts in
 * `scripts_`. Closed listeners sit in `closed_` until Close fires them.
 */
#include "core/bridge/fake_host.h"

#include <chrono>

namespace wisp::testing {

FakeHost::FakeHost() : ui_thread_(std::this_thread::get_id()) {}

bool FakeHost::Post(Task task) {
  std::lock_guard lock(mu_);
  // With refuse_posts set, Post drops the task and returns false, so tests can model a queue that
  // takes no more work.
  if (refuse_posts) return false;
  tasks_.push_back(std::move(task));
  cv_.notify_all();
  return true;
}

void FakeHost::EvalScript(const std::string& script) {
  std::lock_guard lock(mu_);
  scripts_.push_back(script);
}

void FakeHost::ContextMenu(const ContextMenuTarget& t) {
  // Coordinates are truncated to integers. For example, x=10.7, y=20, editable, with selection
  // "hi" records "context-menu 10,20 e s=hi l=".
  Record("context-menu " + std::to_string(static_cast<int>(t.x)) + "," + std::to_string(static_cast<int>(t.y)) +
         (t.editable ? " e" : "") + " s=" + t.selection + " l=" + t.link);
}

void FakeHost::FilesDropped(double x, double y) {
  Record("drop " + std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)));
}

// Only the first two sizes are recorded; `sw` and `sh` are ignored.
void FakeHost::ContentSize(double w, double h, double sw, double sh) {
  Record("content-size " + std::to_string(static_cast<int>(w)) + "x" + std::to_string(static_cast<int>(h)));
}

void FakeHost::SendReadyEvents(Bridge& bridge) {
  for (const auto& name : ready_events) bridge.SendEvent(name, "{}");
}

// On the UI thread the action runs inline. From another thread it posts the action and blocks
// until some thread runs that task via Step or RunUntilIdle. If nobody drives the queue, the
// caller waits indefinitely.
bool FakeHost::OnMain(Task action) {
  if (IsMainThread()) {
    action();
    return true;
  }
  std::mutex done_mu;
  std::condition_variable done_cv;
  bool done = false;
  bool accepted = Post([&] {
    action();
    std::lock_guard lock(done_mu);
    done = true;
    done_cv.notify_all();
  });
  // A refused post returns false without ever running the action.
  if (!accepted) return false;
  std::unique_lock lock(done_mu);
  done_cv.wait(lock, [&] { return done; });
  return true;
}

// The answer is computed at once on the calling thread but delivered through Post. `done`
// therefore runs only when the queue is stepped. With no async_answer, `done` is never called,
// which models a page that never answers.
void FakeHost::CallAsyncFunction(const std::string& body, std::function<void(Result<std::string>)> done) {
  async_bodies.push_back(body);
  if (!async_answer) return;
  // The engine answers later, on the UI thread.
  Result<std::string> r = async_answer(body);
  Post([done = std::move(done), r = std::move(r)]() mutable { done(std::move(r)); });
}

std::function<void()> FakeHost::OnClosed(std::function<void()> fn) {
  std::lock_guard lock(mu_);
  int id = ++next_closed_;
  closed_[id] = std::move(fn);
  // The returned closure removes this listener by its id. Ids come from an ever-increasing
  // counter, so they are not reused.
  return [this, id] {
    std::lock_guard lock(mu_);
    closed_.erase(id);
  };
}

void FakeHost::Close() {
  std::map<int, std::function<void()>> fns;
  {
    std::lock_guard lock(mu_);
    // The listeners are swapped out under the lock and called without it, so a listener may call
    // OnClosed or an unsubscriber. The map is left empty, so a second Close fires nothing.
    fns.swap(closed_);
  }
  for (auto& [id, fn] : fns) fn();
}

void FakeHost::Step() {
  Task task;
  {
    std::unique_lock lock(mu_);
    // Waits at most 50ms and runs at most one task. It returns without running anything if the
    // queue stays empty.
    cv_.wait_for(lock, std::chrono::milliseconds(50), [&] { return !tasks_.empty(); });
    if (tasks_.empty()) return;
    task = std::move(tasks_.front());
    tasks_.pop_front();
  }
  task();
}

void FakeHost::Wake() { cv_.notify_all(); }

void FakeHost::RunUntilIdle() {
  for (;;) {
    Task task;
    {
      std::lock_guard lock(mu_);
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // Tasks posted by a running task are also run before this returns.
    task();
  }
}

bool FakeHost::WaitForScripts(size_t n) {
  // Bounded at 20 seconds. Between checks, Step waits up to 50ms for new work, so the loop does
  // not spin.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    RunUntilIdle();
    {
      std::lock_guard lock(mu_);
      if (scripts_.size() >= n) return true;
    }
    Step();
  }
  return false;
}

size_t FakeHost::PendingTasks() {
  std::lock_guard lock(mu_);
  return tasks_.size();
}

std::vector<std::string> FakeHost::Scripts() {
  std::lock_guard lock(mu_);
  return scripts_;
}

std::vector<std::string> FakeHost::Actions() {
  std::lock_guard lock(mu_);
  return actions_;
}

void FakeHost::Record(std::string action) {
  std::lock_guard lock(mu_);
  actions_.push_back(std::move(action));
}

}  // namespace wisp::testing
