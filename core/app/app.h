#pragma once
// The application: the one process-wide owner of the framework's life. It starts
// the backend, learns when the native side is ready, runs the work queued for
// readiness, receives every application-level callback of the backend and
// carries out the quit protocol in which listeners and windows may refuse.
//
// `App()` is the one instance, created on first use and never destroyed (workers
// never race static destruction). The program registers listeners and ready
// actions, then calls `App().Run()` on the main thread, which returns when the
// application has ended.
//
// `Run`, readiness, the quit protocol, every backend callback and every listener
// run on the UI thread. `WhenReady`, `IsReady`, `Quit`, `Name`,
// `ActivationPolicy`, `Path` and the registrations are callable from any thread.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/result.h"
#include "base/task.h"
#include "core/app/events.h"
#include "core/app/power_state.h"
#include "core/app/listeners.h"
#include "core/app/locale.h"
#include "core/app/main_loop.h"
#include "core/app/seams.h"
#include "platform/app_handler.h"
#include "platform/backend.h"

namespace wisp {

class Window;  // the core window
class WindowStateStore;  // where remembered window frames are kept (core/window)

using BackendFactory = std::function<std::unique_ptr<platform::Backend>()>;

// The backend every later `App()` is created with; the program sets it in main
// before it touches `App()` (the Windows or GTK backend).
void SetBackendFactory(BackendFactory factory);

class Application {
 public:
  explicit Application(BackendFactory factory);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Runs the application on the main thread until it ends. Fails at once when
  // called elsewhere or twice; returns the backend's Init error unchanged.
  Status Run();

  // Runs `action` on the UI thread once the application is ready: queued after
  // readiness (never inline), else kept until readiness and run in order.
  void WhenReady(Task action);
  bool IsReady() const;
  // Blocks a thread other than the UI thread until the application is ready. Fails
  // when the application ended, or `Run` failed, before it became ready.
  Status WaitReady();
  // Posts the quit task. Any thread; returns at once.
  void Quit();

  std::string Name();
  void SetName(std::string name);
  std::string Version() const;
  void SetVersion(std::string version);
  std::string ActivationPolicy() const;
  void SetActivationPolicy(std::string policy);
  void SetDMABUFRenderer(std::string renderer);

  // The application menu: installed for every window at readiness (the default
  // menu when the program set none) and again after every change. Any thread.
  void SetApplicationMenu(std::shared_ptr<wisp::Menu> menu);
  std::shared_ptr<wisp::Menu> ApplicationMenu() const;
  // The dock menu, handed to the backend once when `Run` starts. Any thread.
  void SetDockMenu(std::shared_ptr<wisp::Menu> menu);
  std::shared_ptr<wisp::Menu> DockMenu() const;

  // Named application folders ("exe", "home", "temp", "appData", "userData",
  // "logs", "cache", "desktop", ..., "resources"); an override wins.
  Result<std::string> Path(const std::string& name);
  void SetPath(const std::string& name, std::string path);

  // Starts a new copy of the program after finishing; empty `args` means the
  // process's own arguments after the program path.
  void Relaunch(std::vector<std::string> args = {});

  // Launch arguments delivered to onOpenURL / onOpenFile at readiness.
  void SetURLSchemes(std::vector<std::string> schemes);
  void SetDocumentExtensions(std::vector<std::string> extensions);

  // Where window states are kept; none (the default) is the file
  // "window-state.json" in the userData folder. Any thread; set it before the
  // first window with a state key opens.
  void SetWindowStateStore(std::shared_ptr<WindowStateStore> store);
  std::shared_ptr<WindowStateStore> StateStore() const;

  // Saver of the program's state before a suspend ("restoration.state").
  void SetStateSaver(PowerState::Saver saver) { power_state_.SetSaver(std::move(saver)); }

  // The arguments after removal of the login marker, and whether it was there.
  const std::vector<std::string>& Args() const { return args_; }
  bool OpenedAtLogin() const { return opened_at_login_; }
  // True until the application was activated after a start in the background.
  bool StartedInBackground() const { return background_.load(); }

  Remover OnReady(std::function<void()> fn);
  Remover OnWindowAllClosed(std::function<void()> fn);
  Remover OnBeforeQuit(std::function<void(QuitEvent&)> fn);
  Remover OnWillQuit(std::function<void(QuitEvent&)> fn);
  Remover OnQuitCanceled(std::function<void()> fn);
  Remover OnQuit(std::function<void()> fn);
  Remover OnMemoryWarning(std::function<void()> fn);
  Remover OnActivate(std::function<void(bool)> fn);
  Remover OnDidBecomeActive(std::function<void()> fn);
  Remover OnDidResignActive(std::function<void()> fn);
  Remover OnOpenURL(std::function<void(const std::string&)> fn);
  Remover OnOpenFile(std::function<void(const std::string&)> fn);
  Remover OnWindowCreated(std::function<void(const std::shared_ptr<Window>&)> fn);
  // The shown locale changed (after pages and menus were told), with the new tag.
  Remover OnLocaleChanged(std::function<void(const std::string&)> fn) { return locale_->OnLocaleChanged(std::move(fn)); }
  // The user's regional format settings changed.
  Remover OnRegionChanged(std::function<void(const platform::Region&)> fn) {
    return locale_->OnRegionChanged(std::move(fn));
  }

  // The languages the application offers, best first; empty means the languages
  // its registered catalogs declare ("en" when there are none). Any thread; read
  // at the next locale resolution.
  void SetLanguages(std::vector<std::string> langs) { locale_->SetAppLanguages(std::move(langs)); }
  // The shown locale and the regional settings (see core/app/locale.h). Any thread.
  std::string CurrentLocale() { return locale_->Current(); }
  platform::Region Region() {
    auto shown = locale_->Shown();
    return shown ? shown->region : platform::Region{};
  }
  LocaleState& Locale() { return *locale_; }

  // For the layers on top of the core.
  platform::Backend& Backend();  // created on first use
  MainLoop& Loop() { return loop_; }
  void SetWindowRegistry(WindowRegistrySeam* registry);
  void SetMenuSeam(MenuSeam* menus);
  MenuSeam* Menus() const { return menus_.load(); }
  // The window registry calls this when a window was destroyed, no nested destroy
  // is in progress and no window is left. UI thread.
  void LastWindowClosed();
  void FireWindowCreated(const std::shared_ptr<Window>& window);
  // The backend's callbacks, forwarded by the application handler.
  platform::AppHandler& Handler();

  // Delay before a stopping loop is forced to end; tests shorten it or turn it off (0).
  void SetForceStopDelay(std::chrono::milliseconds delay);
  // Whether Run routes fatal reports to the crash log (on by default; tests that
  // run many applications in one process turn it off).
  void SetCrashLogEnabled(bool enabled) { crash_log_ = enabled; }
  // How the process ends when the force stop fires; tests replace it.
  void SetExitForTesting(std::function<void(int)> exit);

  bool IsQuitting() const { return quitting_; }
  bool IsStopping() const { return stopping_; }
  bool IsEnded() const { return ended_; }
  // Run has initialised the backend. UI thread.
  bool IsInitialized() const { return initialized_; }

 private:
  class AppHandlerImpl;
  friend class AppHandlerImpl;
  friend class LocaleState;

  void QuitTask();
  bool PrepareQuit();
  void StopLoop();
  void LoopStopping();
  void ForceStop();
  void Finish();
  void EndSession();
  void BecomeReady();
  void DeliverLaunchArgs();
  void ReleaseReadyWaiters(std::optional<Error> failure);
  void StartForceStopTimer();
  void StopForceStopTimer();

  BackendFactory factory_;
  // Plain locks instead of std::call_once: with mingw's thread model a call_once
  // inside another one deadlocks, and Name() and Finish() reach Backend().
  std::mutex backend_mu_;
  std::unique_ptr<platform::Backend> backend_;
  std::unique_ptr<AppHandlerImpl> handler_;
  MainLoop loop_;
  WindowRegistrySeam* windows_ = nullptr;
  std::atomic<MenuSeam*> menus_{nullptr};

  mutable std::mutex mu_;
  std::condition_variable ready_cv_;  // readyCh
  std::string name_;
  std::string version_;
  std::string policy_;
  std::string dmabuf_;
  bool running_ = false;
  bool ready_ = false;
  std::optional<Error> ready_failure_;  // Run ended before readiness
  std::vector<Task> when_ready_;
  std::shared_ptr<wisp::Menu> menu_;
  bool menu_set_ = false;
  std::shared_ptr<wisp::Menu> dock_menu_;
  std::map<std::string, std::string> paths_;
  std::shared_ptr<WindowStateStore> state_store_;
  bool relaunch_ = false;
  std::vector<std::string> relaunch_args_;
  std::vector<std::string> schemes_;
  std::vector<std::string> extensions_;
  PowerState power_state_;
  std::mutex package_mu_;
  bool package_asked_ = false;
  std::optional<platform::PackageInfo> package_;

  bool finished_ = false;     // UI thread only
  bool quitting_ = false;     // UI thread only
  bool stopping_ = false;     // UI thread only
  bool ended_ = false;        // UI thread only
  bool initialized_ = false;  // UI thread only
  std::atomic<bool> background_{false};

  std::vector<std::string> args_;
  bool opened_at_login_ = false;
  std::string start_dir_;

  std::chrono::milliseconds force_stop_delay_{3000};
  bool crash_log_ = true;
  std::function<void(int)> exit_;
  std::mutex timer_mu_;
  std::condition_variable timer_cv_;
  bool timer_cancel_ = false;
  std::thread timer_;
  std::thread cleanup_;

  Listeners<> on_ready_;
  Listeners<> on_window_all_closed_;
  Listeners<QuitEvent&> on_before_quit_;
  Listeners<QuitEvent&> on_will_quit_;
  Listeners<> on_quit_canceled_;
  Listeners<> on_quit_;
  Listeners<> on_memory_warning_;
  Listeners<bool> on_activate_;
  Listeners<> on_did_become_active_;
  Listeners<> on_did_resign_active_;
  Listeners<const std::string&> on_open_url_;
  Listeners<const std::string&> on_open_file_;
  Listeners<const std::shared_ptr<Window>&> on_window_created_;
  std::unique_ptr<LocaleState> locale_ = std::make_unique<LocaleState>(*this);
};

// The one application of the process.
Application& App();

// Makes `app` the one `App()` returns (none restores the process's own). For
// tests that run several applications in one process, one at a time.
void SetAppForTesting(Application* app);

}  // namespace wisp
