/*
 * Implements FakeBackend's loop as a deque of messages under mu_, with cv_ waking waiters; Push is
 * the only place messages are added. Run, Step and RunUntilIdle pop under the lock but call Handle
 * without it, so handlers may Signal, Wake or PostNative from inside without deadlocking.
 */
#include "testing/fake_backend.h"

#include <chrono>
#include <utility>

namespace wisp::testing {

FakeBackend::FakeBackend() : main_thread_(std::this_thread::get_id()) {}
FakeBackend::~FakeBackend() = default;

Status FakeBackend::Init(platform::AppHandler* handler, const platform::AppOptions& options) {
  // The injected error returns before handler or options are stored, so Initialized stays false.
  if (init_error_) return *init_error_;
  std::lock_guard lock(mu_);
  handler_ = handler;
  options_ = options;
  initialized_ = true;
  return {};
}

void FakeBackend::SetApplicationMenu(std::shared_ptr<const platform::Menu> menu) {
  menu_calls.push_back({"SetApplicationMenu", std::move(menu), nullptr, nullptr, std::nullopt});
}

void FakeBackend::UpdateMenuItem(std::shared_ptr<const platform::MenuItem> item) {
  menu_calls.push_back({"UpdateMenuItem", nullptr, std::move(item), nullptr, std::nullopt});
}

void FakeBackend::PopupMenu(std::shared_ptr<const platform::Menu> menu, std::shared_ptr<platform::Window> window,
                            std::optional<platform::Point> at) {
  menu_calls.push_back({"PopupMenu", menu, nullptr, std::move(window), at});
  // on_popup runs synchronously before PopupMenu returns; a null menu is recorded but not passed
  // on.
  if (on_popup && menu) on_popup(*menu);
}

bool FakeBackend::IsMainThread() { return std::this_thread::get_id() == main_thread_; }

wisp::Status FakeBackend::Run() {
  if (run_error_) return *run_error_;
  // Readiness is queued rather than called, so Ready runs from inside the loop, after any message
  // already queued.
  Push({Kind::kReady, nullptr});
  for (;;) {
    Message message;
    {
      std::unique_lock lock(mu_);
      cv_.wait(lock, [&] { return quit_ || !messages_.empty(); });
      // Quit is checked before taking a message, so messages still queued at quit stay unhandled.
      if (quit_) break;
      message = std::move(messages_.front());
      messages_.pop_front();
    }
    Handle(message);
  }
  return {};
}

void FakeBackend::Quit() {
  quit_calls_++;
  std::lock_guard lock(mu_);
  if (ignore_quit_) return;
  quit_ = true;
  cv_.notify_all();
}

void FakeBackend::Signal() {
  signal_calls_++;
  // exchange returns the previous flag, so only the Signal that sets it queues a dispatch: forty
  // signals before the next Handle post one message.
  if (dispatch_pending_.exchange(true)) return;
  dispatch_posted_++;
  Push({Kind::kDispatch, nullptr});
}

void FakeBackend::Step() {
  step_calls_++;
  std::deque<Message> batch;
  {
    std::unique_lock lock(mu_);
    // A quit request stays set, so the outer Run still sees it.
    if (quit_) return;
    cv_.wait_for(lock, std::chrono::milliseconds(500), [&] { return quit_ || !messages_.empty(); });
    if (quit_) return;
    // The whole queue is taken at once, so messages queued while handling this batch wait for the
    // next Step or Run.
    batch.swap(messages_);
  }
  for (auto& message : batch) Handle(message);
}

// Wake queues an empty message rather than only notifying, so a Wake made before Step is still
// seen by that Step's wait.
void FakeBackend::Wake() { Push({Kind::kWake, nullptr}); }

void FakeBackend::FailInit(Error err) { init_error_ = std::move(err); }
void FakeBackend::FailRun(Error err) { run_error_ = std::move(err); }

void FakeBackend::IgnoreQuit(bool ignore) {
  std::lock_guard lock(mu_);
  ignore_quit_ = ignore;
}

void FakeBackend::Exiting() {
  if (on_exiting) on_exiting();
}

void FakeBackend::PostNative(std::function<void()> event) { Push({Kind::kEvent, std::move(event)}); }

void FakeBackend::RunUntilIdle() {
  for (;;) {
    Message message;
    {
      std::lock_guard lock(mu_);
      // Unlike Step, messages are popped one at a time, so those queued by a handled message also
      // run before returning; quit_ is not consulted.
      if (messages_.empty()) return;
      message = std::move(messages_.front());
      messages_.pop_front();
    }
    Handle(message);
  }
}

platform::AppOptions FakeBackend::Options() const {
  std::lock_guard lock(mu_);
  return options_;
}

void FakeBackend::Push(Message message) {
  std::lock_guard lock(mu_);
  messages_.push_back(std::move(message));
  cv_.notify_all();
}

void FakeBackend::Handle(Message& message) {
  switch (message.kind) {
    case Kind::kDispatch:
      // Cleared just before Dispatch: a Signal from inside it queues a new message.
      dispatch_pending_.store(false);
      if (handler_) handler_->Dispatch();
      break;
    case Kind::kWake:
      break;
    case Kind::kReady:
      ready_calls_++;
      if (handler_) handler_->Ready();
      break;
    case Kind::kEvent:
      if (message.event) message.event();
      break;
  }
}

}  // namespace wisp::testing
