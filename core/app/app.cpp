/*
 * Implements the single process-wide Application. It picks the instance (a test override or a
 * default that is never destroyed) and creates the backend lazily from the registered factory. It
 * then drives the life cycle through Run, BecomeReady, the quit protocol and Finish. Readiness
 * state is shared with other threads under mu_: other threads queue actions or block in WaitReady
 * until BecomeReady or ReleaseReadyWaiters wakes them. Quitting goes QuitTask, then PrepareQuit
 * (listeners and windows may veto), then StopLoop. A timer thread posts ForceStop if the loop does
 * not end in time.
 */
#include "core/app/app.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "base/ascii.h"
#include "base/client_writer.h"
#include "base/env.h"
#include "core/app/app_files.h"
#include "core/app/app_handler.h"
#include "core/app/args.h"
#include "core/app/crash_log.h"
#include "core/app/dev_mode.h"
#include "core/app/leftovers.h"
#include "core/app/paths.h"
#include "core/app/relaunch.h"
#include "platform/extensions.h"

namespace fs = std::filesystem;

namespace wisp {
namespace {

// Allocated on the heap and never destroyed, like the factory below, so both stay usable during
// static destruction.
std::mutex& FactoryLock() {
  static auto* mu = new std::mutex;
  return *mu;
}

BackendFactory& GlobalFactory() {
  static auto* factory = new BackendFactory;
  return *factory;
}

// Set only by SetAppForTesting. Its release store pairs with the acquire load in App(), so other
// threads see a fully built test Application.
std::atomic<Application*> g_current{nullptr};

// Flushes C stdio first, because std::_Exit runs no atexit handlers and no static destructors.
void ExitProcess0(int status) {
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace

void SetBackendFactory(BackendFactory factory) {
  std::lock_guard lock(FactoryLock());
  GlobalFactory() = std::move(factory);
}

Application& App() {
  if (Application* app = g_current.load(std::memory_order_acquire)) return *app;
  // Created on first use and never destroyed, so worker threads never race
  // static destruction.
  static Application* process_app = new Application([]() -> std::unique_ptr<platform::Backend> {
    // The global factory is read when the backend is first needed, not when App() is first called.
    // So SetBackendFactory only has to come before the first Backend() call.
    BackendFactory factory;
    {
      std::lock_guard lock(FactoryLock());
      factory = GlobalFactory();
    }
    if (!factory) return nullptr;
    return factory();
  });
  return *process_app;
}

void SetAppForTesting(Application* app) { g_current.store(app, std::memory_order_release); }

Application::Application(BackendFactory factory)
    : factory_(std::move(factory)), handler_(std::make_unique<AppHandlerImpl>(this)), exit_(ExitProcess0) {
  args_ = ProcessArgs();
  opened_at_login_ = StripLoginMarker(args_);
  start_dir_ = WorkingFolder();
  background_ = DevStartsInBackground();
}

// Cancels and joins the force-stop timer, whose thread captures this, and waits for the leftover
// cleanup that Run started.
Application::~Application() {
  StopForceStopTimer();
  if (cleanup_.joinable()) cleanup_.join();
}

platform::Backend& Application::Backend() {
  // Once the backend is registered with the loop, it is read without taking backend_mu_.
  if (platform::Backend* backend = loop_.Backend()) return *backend;
  std::lock_guard lock(backend_mu_);
  // Concurrent first calls build the backend only once. A missing factory or a null result goes to
  // Fatal.
  if (!backend_) {
    backend_ = factory_ ? factory_() : nullptr;
    if (!backend_) Fatal("wisp: no backend: call SetBackendFactory in main before using App()");
    loop_.SetBackend(backend_.get());
  }
  return *backend_;
}

platform::AppHandler& Application::Handler() { return *handler_; }

Status Application::Run() {
  // A development tool asks for the page-side declarations: write them and
  // start nothing else. The writer is there only when something was bound.
  if (std::string target = GetEnv("WISP_GENERATE"); !target.empty()) return WriteClient(target);
  DevState dev = TakeDevMarker();
  if (!Backend().IsMainThread()) return Error("wisp: App.Run must be called from the main thread");
  {
    std::lock_guard lock(mu_);
    // running_ is never reset, so a second Run fails even after the first one has returned.
    if (running_) return Error("wisp: App.Run called twice");
    running_ = true;
  }

  std::string exe = ExecutablePath();
  // Crash logging is skipped when it is disabled, in a development run, or when the executable
  // sits in a development build folder.
  if (crash_log_ && !dev.marker && !InDevBuildFolder(exe)) {
    if (auto logs = Path("logs"); logs.ok()) LogCrashes(TextOf(PathOf(*logs) / "crash.log"));
  }
  cleanup_ = std::thread([exe] { CleanUpdateLeftovers(exe); });

  // The windows of the core and the backend decide the same way.
  bool background = DevStartsInBackground();
  background_ = background;
  platform::AppOptions options{Name(), ActivationPolicy(), {}, background};
  {
    std::lock_guard lock(mu_);
    options.DMABUFRenderer = dmabuf_;
  }
  if (Status status = Backend().Init(handler_.get(), options); !status.ok()) {
    // Wakes WaitReady callers with the Init error instead of leaving them blocked.
    ReleaseReadyWaiters(status.Err());
    return status;
  }

  // From here on, Finish may touch the clipboard and the ExitBackend hook.
  initialized_ = true;
  locale_->Start();
  loop_.EnableSignals();
  if (auto dock = DockMenu()) {
    if (MenuSeam* menus = menus_.load()) Backend().App().SetDockMenu(menus->Snapshot(dock));
  }

  // Tasks posted before Run are drained as soon as the native loop runs.
  Backend().Signal();
  Status status = Backend().Run();
  // A loop that ends before readiness fails the waiters with its own error. Finish would otherwise
  // release them with the loop-stopped error.
  if (!status.ok()) ReleaseReadyWaiters(status.Err());
  Finish();
  return status;
}

void Application::ReleaseReadyWaiters(std::optional<Error> failure) {
  {
    std::lock_guard lock(mu_);
    // Only the first release counts, and none counts after readiness. Queued WhenReady actions are
    // dropped, not run.
    if (ready_ || ready_failure_) return;
    ready_failure_ = failure ? Errorf("wisp: the application ended before it was ready: {}", *failure)
                             : Error("wisp: the application ended before it was ready");
    when_ready_.clear();
  }
  ready_cv_.notify_all();
}

void Application::WhenReady(Task action) {
  {
    std::lock_guard lock(mu_);
    // The check and the push share one lock with BecomeReady's swap. So an action is either queued
    // before the swap and run there, or posted afterwards.
    if (!ready_) {
      when_ready_.push_back(std::move(action));
      return;
    }
  }
  loop_.Post(std::move(action));
}

bool Application::IsReady() const {
  std::lock_guard lock(mu_);
  return ready_;
}

Status Application::WaitReady() {
  std::unique_lock lock(mu_);
  // ready_ is checked before ready_failure_. Once a failure is recorded, every later call returns
  // it.
  if (ready_) return {};
  if (ready_failure_) return *ready_failure_;
  // The UI thread would wait for itself.
  if (loop_.IsMainThread()) return Error("wisp: the application is not ready yet");
  ready_cv_.wait(lock, [&] { return ready_ || ready_failure_.has_value(); });
  if (ready_) return {};
  return *ready_failure_;
}

void Application::Quit() {
  // Posting keeps the quit protocol on the UI thread, whichever thread calls Quit.
  loop_.Post([this] { QuitTask(); });
}

std::string Application::Name() {
  {
    std::lock_guard lock(mu_);
    if (!name_.empty()) return name_;
  }
  // Asked once; later calls reuse the first answer.
  {
    // Separate from mu_, so Backend() runs without mu_ held. The answer is cached even when there
    // is no package.
    std::lock_guard lock(package_mu_);
    if (!package_asked_) {
      package_ = Backend().App().Package();
      package_asked_ = true;
    }
    if (package_ && !package_->Name.empty()) return package_->Name;
  }
  return NameFromExecutable(ExecutablePath());
}

void Application::SetName(std::string name) {
  std::lock_guard lock(mu_);
  name_ = std::move(name);
}

std::string Application::Version() const {
  std::lock_guard lock(mu_);
  return version_;
}

void Application::SetVersion(std::string version) {
  std::lock_guard lock(mu_);
  version_ = std::move(version);
}

std::string Application::ActivationPolicy() const {
  std::lock_guard lock(mu_);
  return policy_.empty() ? "regular" : policy_;
}

void Application::SetActivationPolicy(std::string policy) {
  std::lock_guard lock(mu_);
  policy_ = std::move(policy);
}

void Application::SetDMABUFRenderer(std::string renderer) {
  std::lock_guard lock(mu_);
  dmabuf_ = std::move(renderer);
}

Result<std::string> Application::Path(const std::string& name) {
  {
    std::lock_guard lock(mu_);
    if (auto it = paths_.find(name); it != paths_.end()) return it->second;
  }
  // Name() takes mu_ itself, which is why the lookup above releases mu_ before this fallback.
  return DefaultPath(name, Name(), CurrentPathBases());
}

void Application::SetPath(const std::string& name, std::string path) {
  std::lock_guard lock(mu_);
  paths_[name] = std::move(path);
}

void Application::Relaunch(std::vector<std::string> args) {
  std::lock_guard lock(mu_);
  // Only recorded here. Finish starts the new copy after the quit listeners have run.
  relaunch_ = true;
  relaunch_args_ = std::move(args);
}

void Application::SetURLSchemes(std::vector<std::string> schemes) {
  std::lock_guard lock(mu_);
  schemes_ = std::move(schemes);
}

void Application::SetDocumentExtensions(std::vector<std::string> extensions) {
  std::lock_guard lock(mu_);
  extensions_.clear();
  for (auto& e : extensions) {
    std::string ext = AsciiLower(e);
    // Stored in lowercase without a leading dot: ".PDF" becomes "pdf", the same form
    // DeliverLaunchArgs derives from a file's extension.
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    extensions_.push_back(ext);
  }
}

void Application::SetWindowRegistry(WindowRegistrySeam* registry) { windows_ = registry; }

void Application::SetMenuSeam(MenuSeam* menus) { menus_.store(menus); }

void Application::SetApplicationMenu(std::shared_ptr<wisp::Menu> menu) {
  {
    std::lock_guard lock(mu_);
    menu_ = std::move(menu);
    // Records an explicit call even when the menu is null, so BecomeReady then installs no default
    // menu.
    menu_set_ = true;
  }
  // Refresh is called after mu_ has been released.
  if (MenuSeam* menus = menus_.load()) menus->Refresh();
}

std::shared_ptr<wisp::Menu> Application::ApplicationMenu() const {
  std::lock_guard lock(mu_);
  return menu_;
}

void Application::SetDockMenu(std::shared_ptr<wisp::Menu> menu) {
  std::lock_guard lock(mu_);
  dock_menu_ = std::move(menu);
}

std::shared_ptr<wisp::Menu> Application::DockMenu() const {
  std::lock_guard lock(mu_);
  return dock_menu_;
}

void Application::SetForceStopDelay(std::chrono::milliseconds delay) { force_stop_delay_ = delay; }

void Application::SetExitForTesting(std::function<void(int)> exit) { exit_ = std::move(exit); }

Remover Application::OnReady(std::function<void()> fn) { return on_ready_.Add(std::move(fn)); }
Remover Application::OnWindowAllClosed(std::function<void()> fn) { return on_window_all_closed_.Add(std::move(fn)); }
Remover Application::OnBeforeQuit(std::function<void(QuitEvent&)> fn) { return on_before_quit_.Add(std::move(fn)); }
Remover Application::OnWillQuit(std::function<void(QuitEvent&)> fn) { return on_will_quit_.Add(std::move(fn)); }
Remover Application::OnQuitCanceled(std::function<void()> fn) { return on_quit_canceled_.Add(std::move(fn)); }
Remover Application::OnQuit(std::function<void()> fn) { return on_quit_.Add(std::move(fn)); }
Remover Application::OnMemoryWarning(std::function<void()> fn) { return on_memory_warning_.Add(std::move(fn)); }
Remover Application::OnActivate(std::function<void(bool)> fn) { return on_activate_.Add(std::move(fn)); }
Remover Application::OnDidBecomeActive(std::function<void()> fn) { return on_did_become_active_.Add(std::move(fn)); }
Remover Application::OnDidResignActive(std::function<void()> fn) { return on_did_resign_active_.Add(std::move(fn)); }
Remover Application::OnOpenURL(std::function<void(const std::string&)> fn) { return on_open_url_.Add(std::move(fn)); }
Remover Application::OnOpenFile(std::function<void(const std::string&)> fn) { return on_open_file_.Add(std::move(fn)); }
Remover Application::OnWindowCreated(std::function<void(const std::shared_ptr<Window>&)> fn) {
  return on_window_created_.Add(std::move(fn));
}

void Application::FireWindowCreated(const std::shared_ptr<Window>& window) { on_window_created_.Fire(window); }

void Application::BecomeReady() {
  MenuSeam* menus = menus_.load();
  bool menu_set;
  {
    std::lock_guard lock(mu_);
    menu_set = menu_set_;
  }
  // Built outside the lock: the default menu takes its labels from the catalog.
  std::shared_ptr<wisp::Menu> fallback = !menu_set && menus ? menus->DefaultMenu() : nullptr;
  std::vector<Task> actions;
  std::shared_ptr<wisp::Menu> menu;
  {
    std::lock_guard lock(mu_);
    ready_ = true;
    actions.swap(when_ready_);
    // menu_set_ is read again under this lock, so a menu set between the two locks wins over the
    // fallback just built.
    if (!menu_set_) menu_ = fallback;
    menu = menu_;
  }
  ready_cv_.notify_all();

  // Without a menu layer there is no menu, and nothing to take away either.
  if (menus) Backend().SetApplicationMenu(menu ? menus->Snapshot(menu) : nullptr);

  // Order: ready listeners first, then queued actions in the order they were queued, then launch
  // arguments posted to the loop.
  on_ready_.Fire();
  for (auto& action : actions) action();
  loop_.Post([this] { DeliverLaunchArgs(); });
}

void Application::DeliverLaunchArgs() {
  std::vector<std::string> schemes, extensions;
  {
    std::lock_guard lock(mu_);
    schemes = schemes_;
    extensions = extensions_;
  }
  if (schemes.empty() && extensions.empty()) return;
  // Index 0 is the program path.
  for (size_t i = 1; i < args_.size(); ++i) {
    const std::string& arg = args_[i];
    std::string scheme = LaunchURLScheme(arg);
    bool declared =
        std::any_of(schemes.begin(), schemes.end(), [&](const std::string& s) { return AsciiLower(s) == scheme; });
    if (!scheme.empty() && declared) {
      on_open_url_.Fire(arg);
      continue;
    }
    if (extensions.empty()) continue;
    // A file URL is turned into a path. Any other argument is taken as a path, and a relative one
    // is resolved against start_dir_.
    std::string path = scheme == "file" ? PathOfFileURL(arg) : arg;
    fs::path p = PathOf(path);
    if (p.is_relative()) p = PathOf(start_dir_) / p;
    std::error_code ec;
    // The error_code overload never throws, so missing entries and entries that cannot be read are
    // simply skipped.
    if (!fs::is_regular_file(p, ec)) continue;
    // Example: for /tmp/Report.PDF the extension ".PDF" becomes "pdf", which matches an entry
    // registered as ".pdf".
    std::string ext = AsciiLower(TextOf(p.extension()));
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    if (std::find(extensions.begin(), extensions.end(), ext) != extensions.end()) on_open_file_.Fire(TextOf(p));
  }
}

void Application::QuitTask() {
  // Once the loop is stopping, a further quit only repeats the backend quit and does not rerun the
  // protocol.
  if (stopping_) {
    Backend().Quit();
    return;
  }
  if (PrepareQuit()) StopLoop();
}

bool Application::PrepareQuit() {
  if (quitting_) return false;
  QuitEvent before;
  on_before_quit_.Fire(before);
  if (before.DefaultPrevented()) {
    on_quit_canceled_.Fire();
    return false;
  }
  // Set before the windows are asked to close, so LastWindowClosed does not post a quit of its own
  // when the last window goes.
  quitting_ = true;
  // false means some window refused. Every veto resets quitting_ and fires quit-canceled.
  if (windows_ && !windows_->CloseAllAsking()) {
    quitting_ = false;
    on_quit_canceled_.Fire();
    return false;
  }
  QuitEvent will;
  on_will_quit_.Fire(will);
  if (will.DefaultPrevented()) {
    quitting_ = false;
    on_quit_canceled_.Fire();
    return false;
  }
  loop_.MarkLoopStopped();
  return true;
}

void Application::StopLoop() {
  LoopStopping();
  Backend().Quit();
}

void Application::LoopStopping() {
  stopping_ = true;
  // A zero delay turns the forced end off.
  if (force_stop_delay_.count() > 0) StartForceStopTimer();
}

void Application::StartForceStopTimer() {
  std::lock_guard lock(timer_mu_);
  // There is at most one timer, and none starts once StopForceStopTimer has run.
  if (timer_.joinable() || timer_cancel_) return;
  timer_ = std::thread([this, delay = force_stop_delay_] {
    std::unique_lock lock(timer_mu_);
    // Returns true on cancellation. Only a timeout posts ForceStop, and it posts after timer_mu_
    // is released.
    if (timer_cv_.wait_for(lock, delay, [&] { return timer_cancel_; })) return;
    lock.unlock();
    loop_.Post([this] { ForceStop(); });
  });
}

void Application::StopForceStopTimer() {
  std::thread timer;
  {
    std::lock_guard lock(timer_mu_);
    timer_cancel_ = true;
    // The thread is taken out under the lock but joined outside it, because the timer thread needs
    // timer_mu_ to finish its wait.
    timer.swap(timer_);
  }
  timer_cv_.notify_all();
  if (timer.joinable()) timer.join();
}

void Application::ForceStop() {
  // If Finish has already run, the forced end does nothing.
  if (ended_) return;
  Finish();
  exit_(0);
}

void Application::SetWindowStateStore(std::shared_ptr<WindowStateStore> store) {
  std::lock_guard lock(mu_);
  state_store_ = std::move(store);
}

std::shared_ptr<WindowStateStore> Application::StateStore() const {
  std::lock_guard lock(mu_);
  return state_store_;
}

void Application::Finish() {
  // Runs at most once, whichever path gets here first: Run returning or ForceStop.
  if (finished_) return;
  finished_ = true;
  {
    ended_ = true;
    loop_.MarkLoopStopped();
    // Backend parts are touched only when Init succeeded.
    if (initialized_) Backend().Clipboard().Close();
    if (windows_) windows_->SaveWindowStates();
    on_quit_.Fire();
    if (initialized_) {
      if (auto* exiting = dynamic_cast<platform::ExitBackend*>(&Backend())) exiting->Exiting();
    }
    bool relaunch;
    std::vector<std::string> relaunch_args;
    {
      std::lock_guard lock(mu_);
      relaunch = relaunch_;
      relaunch_args = relaunch_args_;
    }
    // Relaunch state was copied under mu_, so the relaunch itself runs without the lock.
    if (relaunch) RelaunchNow(ExecutablePath(), relaunch_args, args_, start_dir_);
    // The force-stop timer can only post from here on, and the queue is about to refuse.
    StopForceStopTimer();
    loop_.Shutdown();
    // Releases any thread still in WaitReady. This does nothing when readiness was already
    // reached.
    ReleaseReadyWaiters(LoopStoppedError());
  }
}

void Application::LastWindowClosed() {
  // While quitting, windows closed by the quit protocol must not start a second quit.
  if (quitting_) return;
  // Registered listeners replace the default quit entirely.
  if (on_window_all_closed_.Len() > 0) {
    on_window_all_closed_.Fire();
    return;
  }
  Quit();
}

void Application::EndSession() {
  // Also sets stopping_, so a later QuitTask only asks the backend to quit.
  if (quitting_ || stopping_ || ended_) return;
  quitting_ = true;
  stopping_ = true;
  QuitEvent before;
  before.SessionEnding = true;
  on_before_quit_.Fire(before);  // a veto is ignored
  // Windows are destroyed rather than asked to close.
  if (windows_) windows_->DestroyAll();
  QuitEvent will;
  will.SessionEnding = true;
  on_will_quit_.Fire(will);  // a veto is ignored
  loop_.MarkLoopStopped();
}

}  // namespace wisp
