/*
 * Null-object versions of the page, window and window-handler interfaces, so a backend overrides
 * only what its platform offers and inherits a harmless answer for the rest. BasePageOf supplies
 * the page operations as a template over its base interface; BaseWindow instantiates it with
 * Window and adds the frame operations. BaseWindowHandler does the same on the handler side.
 * Getters answer false, zero, nullptr or an empty value, with Zoom at 1 as the one exception; the
 * handler answers true to closing and navigation and false to permission and certificate
 * questions. Nothing here keeps state, so each call gives the same answer.
 */
#pragma once
// Window-level implementations that offer nothing: every operation answers its
// zero value or `Unsupported()` ("not supported on this platform"), and every
// callback with a result is answered at once with that error. A backend derives
// its native window from `BaseWindow` and overrides what it offers;
// `BaseWindowHandler` answers every callback with the core's defaults for a
// window without handlers (allow, default, no window).
//
// UI thread, like the interfaces they implement.

#include "platform/window.h"

namespace wisp::platform {

// Templated on the interface so the page operations are written once and sit on top of whichever
// interface declares them as virtuals; BaseWindow uses it with Window.
template <class Interface>
class BasePageOf : public Interface {
 public:
  // A null callback is skipped; otherwise it runs before this method returns, with an empty value
  // and the unsupported error, so the caller is not left waiting.
  void CallAsyncFunction(const std::string&, std::function<void(std::string, std::optional<Error>)> done) override {
    if (done) done({}, Unsupported());
  }
  bool CanGoBack() override { return false; }
  bool CanGoForward() override { return false; }
  void CapturePage(BytesCallback done) override {
    if (done) done({}, Unsupported());
  }
  // Qualified as platform::CaptureState because the member function of the same name hides the
  // type inside the class; the same holds for Surface and TitleBar below.
  platform::CaptureState CaptureState(CaptureKind) override { return 0; }
  void CloseDevTools() override {}
  std::vector<std::string> DroppedFiles() override { return {}; }
  void Eval(const std::string&) override {}
  int64_t GPUProcessID() override { return 0; }
  void GoBack() override {}
  void GoForward() override {}
  bool IsAudible() override { return false; }
  bool IsAudioMuted() override { return false; }
  bool IsDevToolsOpened() override { return false; }
  bool IsLoading() override { return false; }
  void LoadFile(const std::string&, const std::string&) override {}
  void LoadHTML(const std::string&, const std::string&) override {}
  void LoadURL(const std::string&) override {}
  void OpenDevTools() override {}
  // Answers false rather than an error, since this callback carries only the state.
  void PictureInPictureActive(std::function<void(bool)> done) override {
    if (done) done(false);
  }
  void Print() override {}
  void PrintToPDF(const PDFOptions&, BytesCallback done) override {
    if (done) done({}, Unsupported());
  }
  int64_t ProcessID() override { return 0; }
  void Reload(bool) override {}
  // False: nothing was restored from the bytes.
  bool RestoreSessionState(const Bytes&) override { return false; }
  Bytes SessionState() override { return {}; }
  void SetAudioMuted(bool) override {}
  void SetCaptureState(CaptureKind, platform::CaptureState) override {}
  void SetContentRules(const std::vector<ContentRules>&) override {}
  void SetUserAgent(const std::string&) override {}
  void SetUserScripts(const std::vector<UserScript>&) override {}
  void SetZoom(double) override {}
  void StopLoading() override {}
  void TogglePictureInPicture() override {}
  std::string URL() override { return {}; }
  std::string UserAgent() override { return {}; }
  uintptr_t WebViewHandle() override { return 0; }
  // 1 is the unscaled factor, and it is the only getter here that does not answer zero, false or
  // empty.
  double Zoom() override { return 1; }
};

// Close is left to the backend: it must end in WindowHandler::Closed.
class BaseWindow : public BasePageOf<Window> {
 public:
  void Blur() override {}
  Rect Bounds() override { return {}; }
  void Center() override {}
  Rect ContentBounds() override { return {}; }
  double CornerRadius() override { return 0; }
  void FlashFrame(bool) override {}
  void Focus() override {}
  uintptr_t Handle() override { return 0; }
  bool HasShadow() override { return false; }
  void Hide() override {}
  bool IgnoresMouseEvents() override { return false; }
  bool IsAlwaysOnTop() override { return false; }
  bool IsClosable() override { return false; }
  bool IsFocused() override { return false; }
  bool IsFullScreen() override { return false; }
  bool IsMaximizable() override { return false; }
  bool IsMaximized() override { return false; }
  bool IsMinimizable() override { return false; }
  bool IsMinimized() override { return false; }
  bool IsMovable() override { return false; }
  bool IsResizable() override { return false; }
  bool IsVisible() override { return false; }
  void Maximize() override {}
  void Minimize() override {}
  double Opacity() override { return 0; }
  void PlaceFlyout(const platform::Flyout&, platform::Size) override {}
  void Restore() override {}
  void SetActiveAppearance(bool) override {}
  void SetAlwaysOnTop(bool) override {}
  void SetAutoHideMenu(bool) override {}
  void SetBackgroundColor(Color) override {}
  void SetBounds(Rect) override {}
  void SetClosable(bool) override {}
  void SetContentBounds(Rect) override {}
  void SetContentProtection(bool) override {}
  void SetDocumentEdited(bool) override {}
  void SetFullScreen(bool) override {}
  void SetHasShadow(bool) override {}
  // The only window setter here that reports a result, so it returns Unsupported() instead of
  // doing nothing.
  Status SetIcon(const Bytes&) override { return Unsupported(); }
  void SetIgnoreMouseEvents(bool) override {}
  void SetMaximizable(bool) override {}
  void SetMaximumSize(platform::Size) override {}
  void SetMenu(std::shared_ptr<const platform::Menu>) override {}
  void SetMinimizable(bool) override {}
  void SetMinimumSize(platform::Size) override {}
  void SetMovable(bool) override {}
  void SetOpacity(double) override {}
  void SetProgressBar(const std::string&, double) override {}
  void SetRepresentedFile(const std::string&) override {}
  void SetResizable(bool) override {}
  void SetSkipTaskbar(bool) override {}
  void SetTitle(const std::string&) override {}
  void SetVibrancy(const std::string&) override {}
  void SetVibrancyTint(std::optional<Color>) override {}
  void SetVisibleOnAllWorkspaces(bool) override {}
  void SetWindowButtonsTheme(const std::string&) override {}
  void Show() override {}
  void ShowInactive() override {}
  void StartDrag() override {}
  // nullptr means the window has no surface.
  platform::Surface* Surface() override { return nullptr; }
  std::string Title() override { return {}; }
  platform::TitleBar TitleBar() override { return {}; }
  void TitleBarDoubleClicked() override {}
  void Unmaximize() override {}
};

class BaseWindowHandler : public WindowHandler {
 public:
  void AudibleChanged(bool) override {}
  // Setting Default hands the request back to the default handling instead of supplying
  // credentials; ClientCertificateRequested and ContextMenu below work the same way.
  AuthResponse AuthRequested(const AuthRequest&) override {
    AuthResponse r;
    r.Default = true;
    return r;
  }
  void Blurred() override {}
  void CaptureStateChanged(CaptureKind, platform::CaptureState) override {}
  bool CertificateError(const platform::CertificateError&) override { return false; }
  ClientCertificateResponse ClientCertificateRequested(const ClientCertificateRequest&) override {
    ClientCertificateResponse r;
    r.Default = true;
    return r;
  }
  void Closed() override {}
  void ClosedByPage() override {}
  ContextMenuResponse ContextMenu(const platform::ContextMenu&) override {
    ContextMenuResponse r;
    r.Default = true;
    return r;
  }
  void DownloadFinished(const std::string&, const std::string&, std::optional<Error>) override {}
  std::string DownloadStarted(const std::string&, const std::string&) override { return {}; }
  void EnteredFullScreen() override {}
  void Focused() override {}
  // All three Handles queries say no, matching the default-only answers to the corresponding
  // requests above.
  bool HandlesCertificateErrors() override { return false; }
  bool HandlesClientCertificates() override { return false; }
  bool HandlesContextMenu() override { return false; }
  void LeftFullScreen() override {}
  void LoadFailed(const std::string&, int64_t, const std::string&) override {}
  void LoadFinished() override {}
  void Maximized() override {}
  void MenuItemClicked(int64_t) override {}
  void Message(const std::string&) override {}
  void Minimized() override {}
  void Moved() override {}
  void NavigationCommitted(const std::string&) override {}
  void NavigationStarted(const std::string&) override {}
  // No window is created for a page's request to open one.
  std::shared_ptr<Window> NewWindow(const NewWindowRequest&) override { return nullptr; }
  bool PermissionRequested(const std::vector<std::string>&, const std::string&) override { return false; }
  void RenderProcessGone(const std::string&) override {}
  void Resized() override {}
  void Restored() override {}
  void SchemeDownload(const std::string&) override {}
  void SchemeRequest(platform::SchemeRequest) override {}
  // True lets the close go ahead; a handler that wants to veto closing overrides this.
  bool ShouldClose() override { return true; }
  bool SurfaceEvent(const platform::SurfaceEvent&) override { return false; }
  void TitleBarChanged() override {}
  void TitleChanged(const std::string&) override {}
  void Unmaximized() override {}
  // True lets every navigation proceed.
  bool WillNavigate(const Navigation&) override { return true; }
  void ZoomChanged() override {}
};

}  // namespace wisp::platform
