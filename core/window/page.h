#pragma once
// Page: the handle through which the application loads and drives the web
// content of one window. It belongs to its window for life and holds it weakly:
// once the window is gone every operation does nothing, answers a zero value or
// "wisp: window has been destroyed". The page keeps what belongs to the
// document (trust, handlers, listeners, reported state) in its own PageState
// (page_state.h); the window keeps what belongs to the native window. A window showing native content has a page
// too, whose error-returning operations answer "wisp: the window shows Content,
// not a web page".
//
// Any thread: operations run on the UI thread and the caller waits; waiting
// operations (Eval, CapturePage, PrintToPDF, IsPictureInPictureActive) keep the
// native loop stepping when the caller is the UI thread. Decoding evaluation
// results into values is in page_eval.h (it brings in the JSON layer).

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.h"
#include "base/result.h"
#include "core/app/events.h"
#include "core/app/listeners.h"
#include "core/window/window_options.h"
#include "platform/window_records.h"

namespace wisp {

struct ContextMenuEvent;

class Window;
struct PageState;

struct PDFPageSize {
  double Width = 0, Height = 0;  // inches
};
struct PDFMargins {
  double Top = 0, Right = 0, Bottom = 0, Left = 0;  // inches
};
struct PDFOptions {
  PDFPageSize PageSize;  // either side <= 0: US Letter
  bool Landscape = false;
  std::optional<PDFMargins> Margins;  // none: 0.4 inch on every side
  bool Background = false;
};

struct FindOptions {
  bool MatchCase = false, Backward = false, FindNext = false;
};
// JSON "matches", "active".
struct FindResult {
  int64_t Matches = 0;
  int64_t Active = 0;
};

// A page asks for a window; the window-open handler answers options or none.
struct WindowOpenRequest {
  std::string URL;
  std::string FrameName;
  int64_t Width = 0, Height = 0;
  bool UserInitiated = false;
};
using WindowOpenHandler = std::function<std::optional<WindowOptions>(const WindowOpenRequest&)>;

// A page asks for device permissions ("microphone", "camera", "geolocation",
// "notifications"); the handler answers true to grant.
struct PermissionRequest {
  std::vector<std::string> Permissions;
  std::string Origin;
};
using PermissionHandler = std::function<bool(const PermissionRequest&)>;

// What an authentication handler answers; none lets the engine ask.
struct Credentials {
  std::string Username;
  std::string Password;
};
using AuthHandler = std::function<std::optional<Credentials>(const platform::AuthRequest&)>;
using CertificateErrorHandler = std::function<bool(const platform::CertificateError&)>;
using ClientCertificateHandler =
    std::function<platform::ClientCertificateResponse(const platform::ClientCertificateRequest&)>;

// What Window::NewWebView takes (web views embedded in native content).
struct WebViewOptions {
  std::string URL;
  PageOptions Page;
  std::string BackgroundColor;
  bool Transparent = false;
  bool ScrollToContainer = false;
};

// "wisp: failed to load %s: %s (%d)".
std::string LoadErrorText(const LoadError& e);

// The session-state blob: "wisp-session", version 1, the platform name, 0, the
// page URL, 0, the engine's own history blob.
struct SessionBlob {
  std::string Platform;
  std::string URL;
  platform::Bytes Engine;
};
platform::Bytes EncodeSessionBlob(const SessionBlob& blob);
std::optional<SessionBlob> DecodeSessionBlob(const platform::Bytes& bytes);
// The platform part of a backend name: "windows" of "windows/webview2".
std::string PlatformOfBackend(std::string_view backend_name);

class Page {
 public:
  explicit Page(std::weak_ptr<wisp::Window> window);
  ~Page();
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;

  Status LoadURL(const std::string& url);
  Status LoadFile(const std::string& path);
  void LoadHTML(const std::string& html, const std::string& base_url);
  void Reload();
  void ReloadIgnoringCache();
  void Stop();
  void GoBack();
  void GoForward();
  void Print();
  void OpenDevTools();
  void CloseDevTools();
  void ToggleDevTools();
  void TogglePictureInPicture();

  bool CanGoBack();
  bool CanGoForward();
  std::string URL();
  bool IsLoading();
  double ZoomFactor();
  std::string UserAgent();
  int64_t ProcessID();
  int64_t GPUProcessID();
  bool IsDevToolsOpened();
  bool IsAudible();
  bool IsAudioMuted();
  bool IsPictureInPictureActive();

  void SetZoomFactor(double zoom);  // ignored when <= 0
  void SetUserAgent(const std::string& user_agent);
  void SetAudioMuted(bool muted);
  void SetCaptureState(platform::CaptureKind kind, platform::CaptureState state);
  platform::CaptureState CaptureState(platform::CaptureKind kind);

  // The script's result as JSON text; empty when it produced no value. A page
  // that does not answer within the evaluation timeout (5 s unless set) fails
  // with "wisp: the page did not answer within ...".
  Result<std::string> EvalJSON(const std::string& script);
  Result<std::string> EvalJSONContext(const ContextPtr& ctx, const std::string& script);
  // 0 or less: evaluations wait as long as the page takes.
  void SetEvalTimeout(std::chrono::nanoseconds timeout);

  Result<platform::Bytes> CapturePage();
  Result<platform::Bytes> PrintToPDF(const PDFOptions& options);
  Result<platform::Bytes> SessionState();
  Result<FindResult> FindInPage(const std::string& text, const FindOptions& options);
  Result<FindResult> FindInPageContext(const ContextPtr& ctx, const std::string& text, const FindOptions& options);
  void StopFindInPage();
  void SetContentRules(const std::vector<std::shared_ptr<const void>>& rules);
  // The page's theme colour as last reported, and whether it has one.
  std::pair<platform::Color, bool> ThemeColor();

  void SetWindowOpenHandler(WindowOpenHandler fn);
  void SetPermissionHandler(PermissionHandler fn);
  void SetAuthHandler(AuthHandler fn);
  void SetCertificateErrorHandler(CertificateErrorHandler fn);
  void SetClientCertificateHandler(ClientCertificateHandler fn);

  std::shared_ptr<wisp::Window> Window() const { return w_.lock(); }

  // The page's own state, for the window's files that include page_state.h.
  PageState& State() const { return *state_; }

  Remover OnPageTitleUpdated(std::function<void(TitleEvent&)> fn);
  Remover OnWillNavigate(std::function<void(NavigateEvent&)> fn);
  Remover OnDidNavigate(std::function<void(const std::string&)> fn);
  Remover OnDOMReady(std::function<void()> fn);
  Remover OnDidFinishLoad(std::function<void()> fn);
  Remover OnDidFailLoad(std::function<void(const LoadError&)> fn);
  Remover OnRenderProcessGone(std::function<void(const std::string&)> fn);
  Remover OnWillDownload(std::function<void(DownloadEvent&)> fn);
  Remover OnDownloadDone(std::function<void(const Download&)> fn);
  Remover OnThemeColorChanged(std::function<void(platform::Color, bool)> fn);
  Remover OnAudibleChanged(std::function<void(bool)> fn);
  Remover OnCaptureStateChanged(std::function<void(platform::CaptureKind, platform::CaptureState)> fn);
  // The web engine's context menu, before it is shown (core/menu/context_menu.h).
  // Without any listener the engine's menus are never intercepted.
  Remover OnContextMenu(std::function<void(ContextMenuEvent&)> fn);

 private:
  const std::weak_ptr<wisp::Window> w_;
  const std::unique_ptr<PageState> state_;
};

// The file LoadFile shows for `path`: an absolute path that exists; a relative
// one tried against the working folder, the executable's folder and its
// "../Resources" folder, in that order.
Result<std::string> ResolvePageFile(const std::string& path, const std::string& exe_dir);

// A free path beside `path`: `path` itself, else "name (2).ext", "name (3).ext"...
// The chosen file is created empty and exclusively, so two downloads never
// take the same name. Fails when the folder cannot be written.
Result<std::string> ReserveUniquePath(const std::string& path);

// The name a download is saved under: the suggested path's last element
// ("\" read as "/"), or "download" when nothing is left.
std::string DownloadName(std::string_view suggested);

}  // namespace wisp
