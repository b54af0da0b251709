#pragma once
// The window half of the backend contract: the native window a backend creates
// for the core (`Window`), the callbacks through which it reports what happens in
// it (`WindowHandler`), the page operations a window and an embedded web view
// share (`Page`), the embedded web view (`WebView`) and the drawing surface that
// holds web views (`Surface`). The options and records are in window_records.h.
//
// The core calls every operation here on the UI thread, and every callback
// arrives there; a backend may call handler callbacks re-entrantly from inside a
// core call (`Closed` from inside `Close`), and the core's handler tolerates it.
//
// Life of a native window: from a successful `Backend::NewWindow` until
// `WindowHandler::Closed`. `Close` (by the core) and a granted `ShouldClose` (by
// the user) both end in `Closed`; after it the core calls nothing on the window.
// A web view lives from `Surface::NewWebView` until its `Close` or its window's
// `Closed`.
//
// base_window.h has implementations that answer zero values or `Unsupported()`.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "platform/forward.h"
#include "platform/geometry.h"
#include "platform/scheme.h"
#include "platform/window_records.h"

namespace wisp::platform {

using BytesCallback = std::function<void(Bytes, std::optional<Error>)>;
using ContentRules = std::shared_ptr<const void>;  // a value from AppController::CompileContentRules

// Page operations shared by a window and an embedded web view.
class Page {
 public:
  virtual ~Page() = default;

  // Runs `script` in the main frame as the body of an asynchronous function and
  // reports its result as a JSON text, or an error.
  virtual void CallAsyncFunction(const std::string& script,
                                 std::function<void(std::string, std::optional<Error>)> done) = 0;
  virtual bool CanGoBack() = 0;
  virtual bool CanGoForward() = 0;
  // A PNG image of the visible page.
  virtual void CapturePage(BytesCallback done) = 0;
  virtual platform::CaptureState CaptureState(CaptureKind kind) = 0;
  virtual void CloseDevTools() = 0;
  // Paths of the dropped files of the latest drop on the page.
  virtual std::vector<std::string> DroppedFiles() = 0;
  // Runs `script` in the main frame without waiting for a result.
  virtual void Eval(const std::string& script) = 0;
  virtual int64_t GPUProcessID() = 0;
  virtual void GoBack() = 0;
  virtual void GoForward() = 0;
  virtual bool IsAudible() = 0;
  virtual bool IsAudioMuted() = 0;
  virtual bool IsDevToolsOpened() = 0;
  virtual bool IsLoading() = 0;
  // Shows a local file; `directory` is the folder the page may read.
  virtual void LoadFile(const std::string& path, const std::string& directory) = 0;
  // Shows `html` as if it had been loaded from `base_url`.
  virtual void LoadHTML(const std::string& html, const std::string& base_url) = 0;
  // The core resolves relative URLs against the app scheme before calling.
  virtual void LoadURL(const std::string& url) = 0;
  virtual void OpenDevTools() = 0;
  virtual void PictureInPictureActive(std::function<void(bool)> done) = 0;
  virtual void Print() = 0;
  virtual void PrintToPDF(const PDFOptions& options, BytesCallback done) = 0;
  virtual int64_t ProcessID() = 0;
  virtual void Reload(bool ignore_cache) = 0;
  // Puts back a history blob from SessionState; true when it was restored.
  virtual bool RestoreSessionState(const Bytes& state) = 0;
  // The page's history as an opaque blob.
  virtual Bytes SessionState() = 0;
  virtual void SetAudioMuted(bool muted) = 0;
  virtual void SetCaptureState(CaptureKind kind, platform::CaptureState state) = 0;
  virtual void SetContentRules(const std::vector<ContentRules>& rules) = 0;
  virtual void SetUserAgent(const std::string& user_agent) = 0;
  // Replaces the injected scripts for documents loaded from now on.
  virtual void SetUserScripts(const std::vector<UserScript>& scripts) = 0;
  virtual void SetZoom(double zoom) = 0;
  virtual void StopLoading() = 0;
  virtual void TogglePictureInPicture() = 0;
  virtual std::string URL() = 0;
  virtual std::string UserAgent() = 0;
  // The engine's native controller handle, 0 when none.
  virtual uintptr_t WebViewHandle() = 0;
  virtual double Zoom() = 0;
};

class Window : public Page {
 public:
  ~Window() override = default;

  virtual void Blur() = 0;
  virtual Rect Bounds() = 0;  // frame, DIPs
  virtual void Center() = 0;
  // Destroys the window at once, without ShouldClose; the backend reports Closed.
  virtual void Close() = 0;
  virtual Rect ContentBounds() = 0;
  virtual double CornerRadius() = 0;
  virtual void FlashFrame(bool flash) = 0;
  virtual void Focus() = 0;
  virtual uintptr_t Handle() = 0;
  virtual bool HasShadow() = 0;
  virtual void Hide() = 0;
  virtual bool IgnoresMouseEvents() = 0;
  virtual bool IsAlwaysOnTop() = 0;
  virtual bool IsClosable() = 0;
  virtual bool IsFocused() = 0;
  virtual bool IsFullScreen() = 0;
  virtual bool IsMaximizable() = 0;
  virtual bool IsMaximized() = 0;
  virtual bool IsMinimizable() = 0;
  virtual bool IsMinimized() = 0;
  virtual bool IsMovable() = 0;
  virtual bool IsResizable() = 0;
  virtual bool IsVisible() = 0;
  virtual void Maximize() = 0;
  virtual void Minimize() = 0;
  virtual double Opacity() = 0;
  // Moves a flyout window next to its anchor.
  virtual void PlaceFlyout(const platform::Flyout& flyout, platform::Size size) = 0;
  virtual void Restore() = 0;
  // Draw the frame as active or inactive regardless of focus.
  virtual void SetActiveAppearance(bool active) = 0;
  virtual void SetAlwaysOnTop(bool on) = 0;
  virtual void SetAutoHideMenu(bool on) = 0;
  virtual void SetBackgroundColor(Color color) = 0;
  virtual void SetBounds(Rect bounds) = 0;
  virtual void SetClosable(bool on) = 0;
  virtual void SetContentBounds(Rect bounds) = 0;
  virtual void SetContentProtection(bool on) = 0;
  virtual void SetDocumentEdited(bool on) = 0;
  virtual void SetFullScreen(bool on) = 0;
  virtual void SetHasShadow(bool on) = 0;
  virtual Status SetIcon(const Bytes& image) = 0;
  virtual void SetIgnoreMouseEvents(bool on) = 0;
  virtual void SetMaximizable(bool on) = 0;
  virtual void SetMaximumSize(platform::Size size) = 0;
  virtual void SetMenu(std::shared_ptr<const platform::Menu> menu) = 0;
  virtual void SetMinimizable(bool on) = 0;
  virtual void SetMinimumSize(platform::Size size) = 0;
  virtual void SetMovable(bool on) = 0;
  virtual void SetOpacity(double opacity) = 0;  // in [0, 1]
  virtual void SetProgressBar(const std::string& state, double progress) = 0;
  virtual void SetRepresentedFile(const std::string& path) = 0;
  virtual void SetResizable(bool on) = 0;
  virtual void SetSkipTaskbar(bool on) = 0;
  virtual void SetTitle(const std::string& title) = 0;
  virtual void SetVibrancy(const std::string& material) = 0;
  virtual void SetVibrancyTint(std::optional<Color> tint) = 0;
  virtual void SetVisibleOnAllWorkspaces(bool on) = 0;
  // "system", "light" or "dark".
  virtual void SetWindowButtonsTheme(const std::string& theme) = 0;
  virtual void Show() = 0;
  // Shows without activating.
  virtual void ShowInactive() = 0;
  // Begins moving the window with the mouse button that is down.
  virtual void StartDrag() = 0;
  // The drawing surface of a window created with Surface true; none otherwise.
  virtual platform::Surface* Surface() = 0;
  virtual std::string Title() = 0;
  virtual platform::TitleBar TitleBar() = 0;
  virtual void TitleBarDoubleClicked() = 0;
  virtual void Unmaximize() = 0;
};

// Optional capabilities of a native window, probed with dynamic_cast.
class InputRegionWindow {
 public:
  virtual ~InputRegionWindow() = default;
  // Only these rectangles take mouse input; none takes it everywhere again.
  virtual void SetInputRegion(const std::optional<std::vector<Rect>>& region) = 0;
};

class ThumbBarWindow {
 public:
  virtual ~ThumbBarWindow() = default;
  virtual Status SetThumbBar(const std::vector<ThumbButton>& buttons) = 0;
};

// The frame a window would be restored to, in physical pixels, so that a
// remembered state comes back exactly on displays whose scale differ.
class WindowStateWindow {
 public:
  virtual ~WindowStateWindow() = default;
  virtual Rect WindowStateBounds() = 0;
};

class WebView : public Page {
 public:
  ~WebView() override = default;
  // Removes and destroys the view.
  virtual void Close() = 0;
  virtual void Focus() = 0;
  virtual void SetBackgroundColor(Color color) = 0;
  // Moves keyboard focus into the view; backward enters from the end (Shift+Tab).
  virtual void TabInto(bool backward) = 0;
};

struct SurfaceSize {
  double Width = 0, Height = 0, Scale = 0;
};

class Surface {
 public:
  virtual ~Surface() = default;
  virtual void CancelDataDrag() = 0;
  virtual SurfaceNative Native() = 0;
  // A web view inside the surface with its own handler; only the page fields of
  // the options apply.
  virtual Result<std::shared_ptr<platform::WebView>> NewWebView(const WindowOptions& options,
                                                                std::shared_ptr<WindowHandler> handler) = 0;
  virtual void PlaceWebViews(const std::vector<WebViewPlacement>& placements) = 0;
  virtual void PresentPixels(const Bytes& pixels, int64_t stride, int64_t width, int64_t height) = 0;
  virtual double RefreshRate() = 0;
  virtual void RequestFrame() = 0;
  virtual void SetCursor(platform::Cursor cursor) = 0;
  virtual void SetDropFormats(const std::vector<transfer::Format>& formats) = 0;
  virtual void SetTextInput(const TextInputState& state) = 0;
  virtual SurfaceSize Size() = 0;
  virtual void StartDataDrag(const DragRequest& request) = 0;
  virtual void UpdateAccessibility(const AccessTree& tree) = 0;
};

// What a native window reports to the core, on the UI thread.
class WindowHandler {
 public:
  virtual ~WindowHandler() = default;

  virtual void AudibleChanged(bool audible) = 0;
  virtual AuthResponse AuthRequested(const AuthRequest& request) = 0;
  virtual void Blurred() = 0;
  virtual void CaptureStateChanged(CaptureKind kind, platform::CaptureState state) = 0;
  // True lets the navigation proceed despite the certificate error.
  virtual bool CertificateError(const platform::CertificateError& error) = 0;
  virtual ClientCertificateResponse ClientCertificateRequested(const ClientCertificateRequest& request) = 0;
  // The native window is gone. Idempotent from the core's point of view.
  virtual void Closed() = 0;
  // The page asked to close its window.
  virtual void ClosedByPage() = 0;
  virtual ContextMenuResponse ContextMenu(const platform::ContextMenu& menu) = 0;
  virtual void DownloadFinished(const std::string& url, const std::string& path, std::optional<Error> err) = 0;
  // The destination path; "" cancels the download.
  virtual std::string DownloadStarted(const std::string& url, const std::string& suggested_path) = 0;
  virtual void EnteredFullScreen() = 0;
  virtual void Focused() = 0;
  virtual bool HandlesCertificateErrors() = 0;
  virtual bool HandlesClientCertificates() = 0;
  virtual bool HandlesContextMenu() = 0;
  virtual void LeftFullScreen() = 0;
  virtual void LoadFailed(const std::string& url, int64_t code, const std::string& description) = 0;
  virtual void LoadFinished() = 0;
  virtual void Maximized() = 0;
  virtual void MenuItemClicked(int64_t item_id) = 0;
  // A message from the page runtime, unchanged and in order.
  virtual void Message(const std::string& text) = 0;
  virtual void Minimized() = 0;
  virtual void Moved() = 0;
  virtual void NavigationCommitted(const std::string& url) = 0;
  virtual void NavigationStarted(const std::string& url) = 0;
  // The page asks for a window; none means it gets no window.
  virtual std::shared_ptr<Window> NewWindow(const NewWindowRequest& request) = 0;
  virtual bool PermissionRequested(const std::vector<std::string>& permissions, const std::string& origin) = 0;
  virtual void RenderProcessGone(const std::string& reason) = 0;
  virtual void Resized() = 0;
  virtual void Restored() = 0;
  virtual void SchemeDownload(const std::string& url) = 0;
  virtual void SchemeRequest(platform::SchemeRequest request) = 0;
  // The user asked to close: true lets the backend destroy the window.
  virtual bool ShouldClose() = 0;
  // True when handled.
  virtual bool SurfaceEvent(const platform::SurfaceEvent& event) = 0;
  virtual void TitleBarChanged() = 0;
  virtual void TitleChanged(const std::string& title) = 0;
  virtual void Unmaximized() = 0;
  // True allows the navigation.
  virtual bool WillNavigate(const Navigation& navigation) = 0;
  virtual void ZoomChanged() = 0;
};

// Callbacks a backend finds by asking whether the handler offers them.
class ThumbBarHandler {
 public:
  virtual ~ThumbBarHandler() = default;
  virtual void ThumbButtonClicked(int64_t index) = 0;
};

class PoppedHandler {
 public:
  virtual ~PoppedHandler() = default;
  // A navigation backend removed the window.
  virtual void Popped() = 0;
};

}  // namespace wisp::platform
