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
  bool HandlesContextMenu() override { return false; }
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

  bool Post(Task task) override;
  bool IsMainThread() const override;
  bool HasWebView() const override;
  bool ShowsContent() const override;
  void EvalScript(const std::string& script) override;
  void StartDrag() override;
  void TitleBarDoubleClicked() override;
  void EscapePressed() override;
  void ContentSize(double width, double height, double scrollbar, double horizontal_scrollbar) override;
  void FilesDropped(double x, double y) override;
  void ThemeColor(const std::string& value) override;
  void SendReadyEvents(Bridge& bridge) override;
  void DOMReady(bool first) override;
  bool LoopStopped() const override;
  bool RunOnMain(Task action) override;
  void CallAsyncFunction(const std::string& body, std::function<void(Result<std::string>)> done) override;
  std::function<void()> OnClosed(std::function<void()> fn) override;
  void Step() override;
  void Wake() override;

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

// Handler callbacks: the window, or the callback's default answer.
#define WISP_WINDOW_OR(value) \
  auto w = w_.lock();         \
  if (!w) return value

// Forwarded operations: after the settle step, on the UI thread, only while the
// native window lives. A getter answers its zero value otherwise. `fn` takes the
// native window, or the window and its native window when it keeps state here.
template <class F>
decltype(auto) Window::Apply(F& fn, platform::Window& native) {
  if constexpr (std::is_invocable_v<F&, Window&, platform::Window&>) return fn(*this, native);
  else return fn(native);
}

template <class F>
void Window::Run(F fn) {
  auto self = shared_from_this();
  App().Loop().OnMain([self, &fn] {
    self->Settle();
    if (self->native_) self->Apply(fn, *self->native_);
  });
}

template <class F>
auto Window::Get(F fn) {
  auto self = shared_from_this();
  using Value = std::decay_t<decltype(self->Apply(fn, *self->native_))>;
  return App().Loop().OnMainValue([self, &fn]() -> Value {
    self->Settle();
    if (!self->native_) return {};
    return self->Apply(fn, *self->native_);
  });
}

}  // namespace wisp
