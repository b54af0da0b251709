#pragma once
// The window's private helpers shared by its source files: the registry, the
// handler the backend reports to, the bridge host, the window commands of the
// page's window buttons, and the UI-thread hops of the public operations.
// Only the window's own .cpp files include this.

#include <atomic>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#include "base/one_shot.h"
#include "core/app/app.h"
#include "core/bridge/bridge.h"
#include "core/bridge/window_service.h"
#include "core/app/seams.h"
#include "core/window/page_state.h"
#include "core/window/window.h"
#include "platform/window.h"

namespace wisp {

// The process-wide list of live windows; also what the quit protocol closes.
class WindowRegistry final : public WindowRegistrySeam {
 public:
  static WindowRegistry& Get();

  // Registers with the current application (tests make several, one at a time).
  void Attach();

  void Add(const std::shared_ptr<Window>& w);
  void Remove(const Window* w);
  std::vector<std::shared_ptr<Window>> List();
  size_t Count();

  std::shared_ptr<Window> Focused();
  void SetFocused(const std::shared_ptr<Window>& w);
  // Clears the record when it names `w`; true when it did.
  bool ClearFocusedIf(const Window* w);
  // At most one update of the drawn-active states is pending at a time.
  void ScheduleActiveUpdate();
  void UpdateActive();

  // Nested teardowns (children destroyed by their parent's teardown). UI thread.
  int depth = 0;

  size_t OpenCount() override;
  bool CloseAllAsking() override;
  void DestroyAll() override;
  void ThemeChanged() override;
  void LocaleChanged(bool locale_changed) override;
  void SaveWindowStates() override;

 private:
  std::mutex mu_;
  std::vector<std::shared_ptr<Window>> list_;
  std::weak_ptr<Window> focused_;
  std::atomic<bool> active_pending_{false};
  bool service_bound_ = false;
};

// Ids of windows and embedded web views: one counter from 1, never reused.
int64_t NextWindowID();

// The locale pages are told about.
std::string AppLocale();

// Whether `w` is drawn active while `focused` has the focus.
bool DrawnActive(const Window& w, const Window* focused);

// The backend's options for `o` (without the parts that need the window: user
// scripts, parent, schemes). `is_dark` picks the background's member.
platform::WindowOptions BackendOptions(const WindowOptions& o, const std::optional<Background>& background,
                                       const std::optional<Background>& tint, bool is_dark,
                                       const std::string& app_name);

// Creates a window on the UI thread; `native_request` answers a page's open
// request (0 otherwise). None when the backend's random source failed.
std::shared_ptr<Window> CreateWindowOnUI(const WindowOptions& o, std::optional<Background> background,
                                         std::optional<Background> tint, uintptr_t native_request);

// The first page: a usable session blob of this platform restores the history;
// otherwise the blob's URL (or `url`) is loaded.
Status LoadFirstPage(Window& w, const platform::Bytes& blob, const std::string& url);

class WindowHandlerImpl final : public platform::WindowHandler,
                                public platform::ThumbBarHandler,
                                public platform::PoppedHandler {
 public:
  explicit WindowHandlerImpl(std::weak_ptr<Window> w) : w_(std::move(w)) {}

  void AudibleChanged(bool audible) override;
  platform::AuthResponse AuthRequested(const platform::AuthRequest& request) override;
  void Blurred() override;
  void CaptureStateChanged(platform::CaptureKind kind, platform::CaptureState state) override;
  bool CertificateError(const platform::CertificateError& error) override;
  platform::ClientCertificateResponse ClientCertificateRequested(
      const platform::ClientCertificateRequest& request) override;
  void Closed() override;
  void ClosedByPage() override;
  platform::ContextMenuResponse ContextMenu(const platform::ContextMenu& menu) override;
  void DownloadFinished(const std::string& url, const std::string& path, std::optional<Error> err) override;
  std::string DownloadStarted(const std::string& url, const std::string& suggested_path) override;
  void EnteredFullScreen() override;
  void Focused() override;
  bool HandlesCertificateErrors() override;
  bool HandlesClientCertificates() override;
  bool HandlesContextMenu() override;
  void LeftFullScreen() override;
  void LoadFailed(const std::string& url, int64_t code, const std::string& description) override;
  void LoadFinished() override;
  void Maximized() override;
  void MenuItemClicked(int64_t item_id) override;
  void Message(const std::string& text) override;
  void Minimized() override;
  void Moved() override;
  void NavigationCommitted(const std::string& url) override;
  void NavigationStarted(const std::string&) override {}
  std::shared_ptr<platform::Window> NewWindow(const platform::NewWindowRequest& request) override;
  bool PermissionRequested(const std::vector<std::string>& permissions, const std::string& origin) override;
  void RenderProcessGone(const std::string& reason) override;
  void Resized() override;
  void Restored() override;
  void SchemeDownload(const std::string& url) override;
  void SchemeRequest(platform::SchemeRequest request) override;
  bool ShouldClose() override;
  bool SurfaceEvent(const platform::SurfaceEvent&) override { return false; }
  void TitleBarChanged() override;
  void TitleChanged(const std::string& title) override;
  void Unmaximized() override;
  bool WillNavigate(const platform::Navigation& navigation) override;
  void ZoomChanged() override;

  void ThumbButtonClicked(int64_t) override {}
  void Popped() override;

 private:
  const std::weak_ptr<Window> w_;
};

// The window as the bridge sees it.
class WindowBridgeHost final : public BridgeHost {
 public:
  explicit WindowBridgeHost(std::weak_ptr<Window> w) : w_(std::move(w)) {}

  UIQueue& Queue() override;
  bool HasWebView() const override;
  bool ShowsContent() const override;
  void EvalScript(const std::string& script) override;
  void StartDrag() override;
  void TitleBarDoubleClicked() override;
  void EscapePressed() override;
  void ContentSize(double width, double height, double scrollbar, double horizontal_scrollbar) override;
  void FilesDropped(double x, double y) override;
  void ThemeColor(const std::string& value) override;
  void ContextMenu(const ContextMenuTarget& target) override;
  void SendReadyEvents(Bridge& bridge) override;
  void DOMReady(bool first) override;
  bool LoopStopped() const override;
  void CallAsyncFunction(const std::string& body, std::function<void(Result<std::string>)> done) override;
  std::function<void()> OnClosed(std::function<void()> fn) override;

 private:
  const std::weak_ptr<Window> w_;
};

// The page's window buttons ("wisp:window"), acting on this window.
class WindowCommandsImpl final : public WindowCommands {
 public:
  explicit WindowCommandsImpl(std::weak_ptr<Window> w) : w_(std::move(w)) {}
  void Minimize() override;
  void Maximize() override;
  void Unmaximize() override;
  void ToggleMaximize() override;
  bool IsMaximized() override;
  void ToggleFullScreen() override;
  void Close() override;
  void SetTitle(const std::string& title) override;

 private:
  const std::weak_ptr<Window> w_;
};

// Gives the menu layer what it needs of windows (window_menu.cpp).
void RegisterWindowMenuHooks();

// Handler callbacks: the window, or the callback's default answer.
#define WISP_WINDOW_OR(value) \
  auto w = w_.lock();         \
  if (!w) return value

// ---- Onto the UI thread ----
//
// Every operation of Window and Page that acts on the native window reaches the
// UI thread through NativeHop::Call: it locks nothing, hops with the
// application's queue (inline when already on the UI thread), and calls `fn`
// only while the target is there. `fn` takes the native window, or the window
// and its native window when it keeps state here.
//
//   Target::kWindow  after the settle step, while the native window lives
//   Target::kPage    while the native window lives and shows a page
//
// The shapes built on it:
//   Window::Run / DoPage        setters: nothing happens when the target is gone
//   Window::Get / WithPage      getters: the zero value when the target is gone
//   DoPageStatus                operations that answer errors: "wisp: window has
//                               been destroyed", "wisp: the window shows Content,
//                               not a web page", "wisp: the event loop has stopped"
//   AwaitNative                 a native request answered later through a OneShot
enum class Target { kWindow, kPage };
// What a hop answers when the target is gone: the zero value of the result (a
// Status or Result counts as succeeded), or the reason as an error.
enum class Gone { kZero, kError };

struct NativeHop {
  template <class F>
  static decltype(auto) Apply(F& fn, Window& w, platform::Window& native) {
    if constexpr (std::is_invocable_v<F&, Window&, platform::Window&>) return fn(w, native);
    else return fn(native);
  }

  // On the UI thread: the native window when `target` is there, else none and
  // the reason in `why`.
  static std::shared_ptr<platform::Window> Reach(Window& w, Target target, std::optional<Error>& why) {
    if (target == Target::kWindow) w.Settle();
    if (!w.native_) {
      why = WindowDestroyedError();
      return nullptr;
    }
    if (target == Target::kPage && w.content_) {
      why = ShowsContentError();
      return nullptr;
    }
    return w.native_;
  }

  // Runs `fn` on the UI thread against `target`. With Gone::kZero the answer is
  // fn's own result type; with Gone::kError it is a Result (fn's own when it is
  // one, a Status for void) carrying why `fn` did not run. Once the queue has
  // shut down: the zero value, or "wisp: the event loop has stopped" for a
  // result that can carry an error.
  template <Gone kGone, class F>
  static auto Call(const std::shared_ptr<Window>& w, Target target, F& fn) {
    using R = std::decay_t<decltype(Apply(fn, std::declval<Window&>(), std::declval<platform::Window&>()))>;
    constexpr bool kCarries = std::is_constructible_v<R, Error>;
    using Out = std::conditional_t<kGone == Gone::kZero, R,
                                   std::conditional_t<std::is_void_v<R>, Status, std::conditional_t<kCarries, R, Result<R>>>>;
    auto gone = [](std::optional<Error> why) -> Out {
      if constexpr (kGone == Gone::kError) return Out(std::move(*why));
      else if constexpr (!std::is_void_v<Out>) return Out{};
    };
    if constexpr (std::is_void_v<Out>) {
      if (!w) return;
      App().Loop().OnMain([&] {
        std::optional<Error> why;
        if (auto native = Reach(*w, target, why)) Apply(fn, *w, *native);
      });
    } else {
      if (!w) return gone(WindowDestroyedError());
      return App().Loop().OnMainValue([&]() -> Out {
        std::optional<Error> why;
        auto native = Reach(*w, target, why);
        if (!native) return gone(std::move(why));
        if constexpr (std::is_void_v<R>) {
          Apply(fn, *w, *native);
          return {};
        } else {
          return Apply(fn, *w, *native);
        }
      });
    }
  }
};

template <class F>
void Window::Run(F fn) {
  NativeHop::Call<Gone::kZero>(shared_from_this(), Target::kWindow, fn);
}

template <class F>
auto Window::Get(F fn) {
  return NativeHop::Call<Gone::kZero>(shared_from_this(), Target::kWindow, fn);
}

template <class F>
void DoPage(const std::weak_ptr<Window>& weak, F fn) {
  NativeHop::Call<Gone::kZero>(weak.lock(), Target::kPage, fn);
}

template <class F>
auto WithPage(const std::weak_ptr<Window>& weak, F fn) {
  return NativeHop::Call<Gone::kZero>(weak.lock(), Target::kPage, fn);
}

template <class F>
auto DoPageStatus(const std::weak_ptr<Window>& weak, F fn) {
  auto w = weak.lock();
  using Out = decltype(NativeHop::Call<Gone::kError>(w, Target::kPage, fn));
  if (!w || w->IsDestroyed()) return Out(WindowDestroyedError());
  return NativeHop::Call<Gone::kError>(w, Target::kPage, fn);
}

// Starts a native request on the UI thread and waits for its answer, failing
// with "wisp: the event loop has stopped" when the loop stops first.
template <class T, class Start>
Result<T> AwaitNative(const std::weak_ptr<Window>& weak, Start start) {
  MainLoop& loop = App().Loop();
  auto cell = std::make_shared<OneShot<Result<T>>>(loop);
  auto begin = [&](platform::Window& native) {
    auto pending = loop.AddPending([cell](const Error& e) { cell->Deliver(e); });
    if (!pending.ok()) {
      cell->Deliver(pending.Err());
      return;
    }
    uint64_t id = pending.Value();
    start(native, [cell, id, &loop](Result<T> r) {
      if (loop.TakePending(id)) cell->Deliver(std::move(r));
    });
  };
  auto w = weak.lock();
  if (!w || w->IsDestroyed()) return WindowDestroyedError();
  Status started = NativeHop::Call<Gone::kError>(w, Target::kPage, begin);
  if (!started.ok()) return started.Err();
  return cell->Await();
}

}  // namespace wisp
