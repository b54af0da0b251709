#pragma once
// An in-process backend for tests. Its native loop is a message queue on a
// condition variable, run by the thread that created the backend (the UI thread):
//
// - `Signal` keeps an atomic pending flag and queues one dispatch message while
//   the flag is clear; the flag is cleared just before `Dispatch` is called.
// - `Run` queues readiness to itself before entering the loop, so `Ready` comes
//   once, from inside the running loop; it returns after `Quit` once the current
//   message has been handled.
// - `Step` waits at most 500 ms for a message, then handles every pending one; a
//   `Wake` (any thread) cuts the wait short; a quit request is left for `Run`.
//
// Tests may queue native events (`PostNative`) that run on the UI thread as if
// the platform had sent them, and make `Init` fail.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base_backend.h"
#include "platform/extensions.h"
#include "platform/menu.h"

namespace wisp::testing {

// Records what the core asks of the application controller.
class FakeAppController : public platform::BaseAppController {
 public:
  std::optional<platform::PackageInfo> package;
  int package_calls = 0;
  std::vector<std::string> languages;  // the user's preferred languages
  platform::Region region;             // the regional settings the system reports
  std::optional<std::string> saved_locale;
  // Every SetLanguages call, in order.
  struct LanguagesCall {
    std::vector<std::string> tags;
    bool right_to_left = false;
  };
  std::vector<LanguagesCall> languages_calls;
  std::vector<std::string> PreferredLanguages() override { return languages; }
  platform::Region Region() override { return region; }
  std::optional<std::string> SavedLocale() override { return saved_locale; }
  void SetLanguages(const std::vector<std::string>& tags, bool right_to_left) override {
    languages_calls.push_back({tags, right_to_left});
  }
  std::optional<platform::PackageInfo> Package() override {
    ++package_calls;
    return package;
  }
};

class FakeClipboard : public platform::BaseClipboard {
 public:
  std::function<void()> on_close;
  void Close() override {
    if (on_close) on_close();
  }
};

class FakeBackend : public platform::BaseBackend, public platform::ExitBackend {
 public:
  FakeBackend();
  ~FakeBackend() override;

  Status Init(platform::AppHandler* handler, const platform::AppOptions& options) override;
  bool IsMainThread() override;
  std::string Name() override { return "fake"; }
  wisp::Status Run() override;
  void Quit() override;
  void Signal() override;
  void Step() override;
  void Wake() override;
  platform::AppController& App() override { return app_; }
  platform::Clipboard& Clipboard() override { return clipboard_; }
  // Told last when the application finishes.
  void Exiting() override;

  // Menus: recorded in call order (UI thread).
  void SetApplicationMenu(std::shared_ptr<const platform::Menu> menu) override;
  void UpdateMenuItem(std::shared_ptr<const platform::MenuItem> item) override;
  void PopupMenu(std::shared_ptr<const platform::Menu> menu, std::shared_ptr<platform::Window> window,
                 std::optional<platform::Point> at) override;
  struct MenuCall {
    std::string op;                                  // "SetApplicationMenu", "UpdateMenuItem", "PopupMenu"
    std::shared_ptr<const platform::Menu> menu;      // SetApplicationMenu, PopupMenu
    std::shared_ptr<const platform::MenuItem> item;  // UpdateMenuItem
    std::shared_ptr<platform::Window> window;        // PopupMenu
    std::optional<platform::Point> at;               // PopupMenu
  };
  std::vector<MenuCall> menu_calls;
  // Runs inside PopupMenu before it returns, as the user choosing an item would.
  std::function<void(const platform::Menu&)> on_popup;

  // Test controls. Any thread unless noted.
  void FailInit(Error err);
  void FailRun(Error err);
  // Quit no longer ends Run (a loop stuck in the platform), until set back.
  void IgnoreQuit(bool ignore);
  FakeAppController& Controller() { return app_; }
  FakeClipboard& FakeClip() { return clipboard_; }
  std::function<void()> on_exiting;
  // Runs `event` on the UI thread from the native loop (Run or Step).
  void PostNative(std::function<void()> event);
  // Handles every pending message on the calling (UI) thread without Run,
  // including messages queued meanwhile, until none is left.
  void RunUntilIdle();

  platform::AppHandler* Handler() const { return handler_; }
  platform::AppOptions Options() const;
  bool Initialized() const { return initialized_; }
  int SignalCalls() const { return signal_calls_.load(); }
  int DispatchMessagesPosted() const { return dispatch_posted_.load(); }
  int ReadyCalls() const { return ready_calls_.load(); }
  int QuitCalls() const { return quit_calls_.load(); }
  int StepCalls() const { return step_calls_.load(); }

 private:
  enum class Kind { kDispatch, kWake, kReady, kEvent };
  struct Message {
    Kind kind;
    std::function<void()> event;
  };
  void Push(Message message);
  void Handle(Message& message);

  std::thread::id main_thread_;
  platform::AppHandler* handler_ = nullptr;
  bool initialized_ = false;
  std::optional<Error> init_error_;
  std::optional<Error> run_error_;

  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Message> messages_;
  bool quit_ = false;
  platform::AppOptions options_;

  std::atomic<bool> dispatch_pending_{false};
  std::atomic<int> signal_calls_{0};
  std::atomic<int> dispatch_posted_{0};
  std::atomic<int> ready_calls_{0};
  std::atomic<int> quit_calls_{0};
  std::atomic<int> step_calls_{0};
  bool ignore_quit_ = false;
  FakeAppController app_;
  FakeClipboard clipboard_;
};

}  // namespace wisp::testing
