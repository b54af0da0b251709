#pragma once
// The WebView2 browser control of one native window: its creation (retried
// while the runtime is busy), its settings and event handlers, the operations
// the core issues before it is ready (held, then replayed in order), the
// scripts injected into every document, navigation reports and decisions, and
// the messages between the page and native code.
//
// The native window owns one WebViewHost and implements HostWindow for it. The
// window creates the host with the window, calls `Create` once the process's
// WebView2 environment is ready (or has failed), forwards its size, moves, the
// retry timer (timer 2) and its destruction, and forwards the page operations
// of platform::Window here.
//
// EXAMPLE (inside the native window)
//   host_ = std::make_unique<WebViewHost>(*this);
//   environment.WhenReady([this](auto* env, auto err) { host_->Create(env, err); });
//   ...
//   case WM_SIZE:  host_->Resize(ClientRect()); break;
//   case WM_TIMER: if (wparam == kWebViewRetryTimer) host_->OnRetryTimer(); break;
//   case WM_DESTROY: host_->Close(); break;
//
// UI thread only: WebView2 raises its events and completions on the thread
// that made the environment, and the core reaches the window through its
// UI-thread queue.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/error.h"
#include "platform/geometry.h"
#include "platform/services.h"
#include "platform/window.h"
#include "platform/window_records.h"
#include "windows/op_queue.h"
#include "windows/scheme_request.h"
#include "windows/user_scripts.h"

namespace wisp::wv2 {
struct ICoreWebView2;
struct ICoreWebView2Controller;
struct ICoreWebView2Environment;
struct ICoreWebView2Settings;
}  // namespace wisp::wv2

namespace wisp::windows {

// The window's timer that retries a failed controller creation.
inline constexpr UINT_PTR kWebViewRetryTimer = 2;

// The HRESULT a completion or event handler receives as its first argument
// (the generic callback object passes both arguments as pointers; only the low
// 32 bits of a 32-bit argument are defined).
inline HRESULT HresultArg(void* arg) {
  return static_cast<HRESULT>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(arg)));
}

// A data store of this backend: a named browser profile of the environment.
class ProfileStore : public platform::DataStore {
 public:
  virtual std::string ProfileName() const = 0;
  virtual bool InPrivate() const = 0;
};

// What the host needs from the native window that owns it.
class HostWindow {
 public:
  virtual ~HostWindow() = default;

  virtual HWND Hwnd() = 0;
  virtual platform::WindowHandler& Handler() = 0;
  virtual const platform::WindowOptions& Options() = 0;
  // The window is closed or being destroyed: nothing more may start.
  virtual bool IsClosed() = 0;
  // Where the web view goes, in physical pixels of the client area.
  virtual RECT ClientRect() = 0;
  // Places the title-bar controls (a hidden title bar) over the new web view.
  virtual void LayoutTitleBar() = 0;
  // The browser's child window is disabled while an activation click is being
  // swallowed; set-up enables it again when the window allows.
  virtual void EnableWebViewChild() = 0;
  // The page entered or left full screen (an element of it did).
  virtual void SetPageFullScreen(bool on) = 0;
  // Starts timer kWebViewRetryTimer; when it fires the window kills it and
  // calls OnRetryTimer.
  virtual void StartRetryTimer(UINT ms) = 0;
  // The script that makes the page's drag regions and caption buttons work
  // under a hidden title bar; empty when the window has none.
  virtual std::string TitleBarScript() = 0;
  // The page is drawn over something of the window's own (a transparent window
  // or a backdrop material): the web view's background must then be clear.
  virtual bool SeeThrough() = 0;
  // A key pressed in the page: runs the window's menu item bound to it
  // (vk, accelerator modifier bits); false when none is.
  virtual bool MenuKey(uint32_t vk, uint8_t mods) { return false; }
  // Shows the page's context menu at the screen point until it is dismissed.
  // A chosen item of the application's is dispatched as any menu command; an
  // item the engine runs is returned as its `Native` number (0 otherwise).
  virtual int64_t TrackContextMenu(const platform::Menu& menu, POINT screen) { return 0; }
};

class WebViewHost final : public SchemeHost {
 public:
  explicit WebViewHost(HostWindow& window);
  ~WebViewHost() override;
  WebViewHost(const WebViewHost&) = delete;
  WebViewHost& operator=(const WebViewHost&) = delete;

  // The environment is ready (`env`) or failed (`env_error`): make the
  // controller, or fail the web view with the environment's error.
  void Create(wv2::ICoreWebView2Environment* env, std::optional<Error> env_error);
  // Timer kWebViewRetryTimer fired (the window has killed it): try again.
  void OnRetryTimer();
  // The client area changed (physical pixels).
  void Resize(RECT client);
  // The window moved: the browser repositions its popups (menus, pickers).
  void NotifyParentMoved();
  // Moves keyboard focus into the page.
  void FocusWebView();
  // The window is being destroyed: closes the controller and fails everything
  // that waits with "wisp: window has been destroyed". The host object itself
  // stays until the window object goes (handler calls made from here may
  // destroy the native window re-entrantly).
  void Close();

  bool IsReady() const { return ops_.Ready(); }
  wv2::ICoreWebView2Controller* Controller() const { return controller_; }
  // The page holds an element in full screen.
  bool PageFullScreen() const { return page_full_; }
  // The window left full screen for a reason of its own: the page's element
  // leaves full screen too.
  void ExitPageFullScreen();

  // Page operations of platform::Window.
  void LoadURL(const std::string& url);
  void LoadHTML(const std::string& html, const std::string& base_url);
  void LoadFile(const std::string& path);
  void Reload(bool ignore_cache);
  void StopLoading();
  void GoBack();
  void GoForward();
  bool CanGoBack();
  bool CanGoForward();
  std::string URL();
  bool IsLoading() const { return loading_; }
  void SetUserScripts(const std::vector<platform::UserScript>& scripts);
  void Eval(const std::string& script);
  void CallAsyncFunction(const std::string& body, std::function<void(std::string, std::optional<Error>)> done);
  std::vector<std::string> DroppedFiles();
  uintptr_t WebViewHandle() const { return reinterpret_cast<uintptr_t>(webview_); }
  // The window's background colour changed (or its see-through state did).
  void SetBackgroundColor(std::optional<platform::Color> color);

  // A developer-protocol call: `done` gets the JSON result text, or an error
  // (with the result text, when the protocol answered one).
  using DevToolsDone = std::function<void(std::string, std::optional<Error>)>;
  void DevTools(const std::string& method, const std::string& params, DevToolsDone done);

 private:
  // SchemeHost and SchemeWindow (web_view_schemes.cpp).
  wv2::ICoreWebView2Environment* SchemeEnvironment() override { return env_; }
  const std::string* SchemeHtmlFor(const std::string& web_url) override;
  bool IsWindowScheme(std::string_view name) override;
  bool SchemeWindowClosed() override { return Closed(); }
  platform::WindowHandler* SchemeHandler() override { return &w_.Handler(); }
  void AddSchemeResponse(std::shared_ptr<SchemeResponse> response) override;
  void RemoveSchemeResponse(SchemeResponse* response) override;
  std::function<bool(Task)> SchemePoster() override;
  void AbortSchemeResponses(const Error& err);
  // `url` in its web form (app-scheme URLs as the engine sees them), and back.
  std::string WebURL(const std::string& url);
  std::string AppURL(const std::string& url);

  bool Closed() { return closed_ || w_.IsClosed(); }

  // Creation (web_view_host.cpp).
  void StartController();
  void ControllerCreated(HRESULT hr, wv2::ICoreWebView2Controller* controller);
  void CreationFailed(HRESULT hr);
  void WebViewFailed(const Error& err);
  void SetUp(wv2::ICoreWebView2Controller* controller);
  void ApplySettings();
  void ApplyBackground();
  void AddUserScripts();
  void AddResourceFilters();
  void Queue(OperationQueue::Run run, OperationQueue::Fail fail = nullptr);
  void Navigate(const std::string& url);
  void ScriptAdded(uint64_t generation, const std::string& id);
  void FinishDevTools(uint64_t call, const std::string& method, HRESULT hr, std::string json);

  // Events (web_view_events.cpp).
  void Subscribe();
  void OnNavigationStarting(void* args);
  void OnContentLoading(void* args);
  void OnNavigationCompleted(void* args);
  void OnTitleChanged(void* args);
  void OnWebMessage(void* args);
  void OnCloseRequested(void* args);
  void OnFullScreenChanged(void* args);
  void OnProcessFailed(void* args);
  void OnWebResourceRequested(void* args);
  void OnAcceleratorKey(void* args);
  void OnZoomChanged(void* args);
  void OnContextMenuRequested(void* args);  // web_view_context_menu.cpp

  // Callbacks hold a weak reference to this: a completion may arrive after
  // the window (and its host) is gone.
  std::weak_ptr<WebViewHost*> Weak() const { return alive_; }

  HostWindow& w_;
  std::shared_ptr<WebViewHost*> alive_;
  bool closed_ = false;
  wv2::ICoreWebView2Environment* env_ = nullptr;
  wv2::ICoreWebView2Controller* controller_ = nullptr;
  wv2::ICoreWebView2* webview_ = nullptr;
  wv2::ICoreWebView2Settings* settings_ = nullptr;
  OperationQueue ops_;
  int fails_ = 0;
  bool creating_ = false;
  std::vector<platform::UserScript> user_scripts_;
  ScriptIds script_ids_;
  std::optional<platform::Color> background_;
  std::unordered_map<std::string, std::string> html_for_;  // web URL -> HTML for its next document
  bool html_next_ = false;
  std::string navigating_;
  bool reload_adopted_ = false;
  bool programmatic_ = false;
  bool loading_ = false;
  std::vector<std::string> dropped_;
  std::unordered_map<uint64_t, DevToolsDone> calls_;
  uint64_t next_call_ = 0;
  bool page_full_ = false;
  double zoom_ = 1;
  std::unordered_map<SchemeResponse*, std::shared_ptr<SchemeResponse>> schemes_;  // in flight
};

}  // namespace wisp::windows
