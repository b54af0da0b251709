// The native window: creation from the options and the window operations of the
// contract that are plain Win32 calls. Frame, placement, full screen and
// transparency are in window_frame.cpp; messages in window_messages.cpp.

#include "windows/native_window.h"

#include <algorithm>
#include <cstdio>

#include "base/system_dlls.h"
#include "base/ui_queue.h"
#include "windows/caption_bar.h"
#include "windows/com.h"
#include "windows/frame_math.h"
#include "windows/window_screen.h"

namespace wisp::windows {
namespace {

// DWM attributes newer than the headers some toolchains carry.
constexpr DWORD kDwmWindowCornerPreference = 33;
constexpr DWORD kDwmCornerRound = 2;
constexpr DWORD kDwmUseImmersiveDarkMode = 20;
constexpr DWORD kWdaNone = 0;
constexpr DWORD kWdaMonitor = 1;
constexpr DWORD kWdaExcludeFromCapture = 0x11;

// True only for a parent that is one of these native windows and was made as a flyout; a null or
// foreign parent fails the cast and gives false.
bool IsFlyoutOwner(const std::shared_ptr<platform::Window>& parent) {
  auto* w = dynamic_cast<NativeWindow*>(parent.get());
  return w && w->Options().Flyout.has_value();
}

}  // namespace

// The host is built around this object before any Win32 window exists; hwnd_ stays null until
// Create succeeds.
NativeWindow::NativeWindow(WinBackend& backend, const platform::WindowOptions& options,
                           std::shared_ptr<platform::WindowHandler> handler)
    : b_(backend), h_(std::move(handler)), opts_(options), host_(std::make_unique<WebViewHost>(*this)) {}

NativeWindow::~NativeWindow() {
  // The core let go of a window it never closed: take it down without
  // reporting to a handler that is being torn down with it.
  if (hwnd_ && !closed_) {
    b_.RemoveRoute(hwnd_);
    // Marking the window closed before DestroyWindow makes IsClosed true for anything that runs
    // during the destruction.
    closed_ = true;
    host_->Close();
    ForgetTopEdge();
    caption_.reset();
    User32().DestroyWindow(hwnd_);
  }
  // The brush is freed whether or not the window was closed; CleanUp nulls it after deleting, so
  // it is never deleted twice.
  if (bg_brush_) Gdi32().DeleteObject(bg_brush_);
}

Result<std::shared_ptr<NativeWindow>> NativeWindow::Create(WinBackend& backend, const platform::WindowOptions& o,
                                                           std::shared_ptr<platform::WindowHandler> handler) {
  WISP_DCHECK_ON_UI_THREAD();
  // The constructor is private, so the shared pointer is made from a plain new rather than
  // make_shared.
  std::shared_ptr<NativeWindow> w(new NativeWindow(backend, o, std::move(handler)));
  const bool flyout = o.Flyout.has_value();
  w->movable_ = o.Movable;
  w->closable_ = o.Closable;
  w->frameless_ = o.Frameless;
  w->shadow_ = o.HasShadow;
  w->min_w_ = o.MinSize.Width;
  w->min_h_ = o.MinSize.Height;
  w->max_w_ = o.MaxSize.Width;
  w->max_h_ = o.MaxSize.Height;
  // A frameless window never counts as having a hidden title bar, whatever TitleBarStyle says.
  w->hidden_title_bar_ = !o.Frameless && (o.TitleBarStyle == "hidden" || o.TitleBarStyle == "hiddenInset");
  // Without a composition device (none is made in this backend yet) a window
  // keeps its redirection bitmap unless the table says otherwise.
  w->no_redirect_ = DecideNoRedirect({.Flyout = flyout,
                                      .Transparent = o.Transparent,
                                      .Surface = o.Surface,
                                      .HasVibrancy = !o.Vibrancy.empty(),
                                      .HiddenTitleBar = w->hidden_title_bar_,
                                      .OsBuild = OsBuild(),
                                      .CompositionAvailable = false});

  // The owner: a live window of ours, else the application window for a panel.
  HWND owner = nullptr;
  // Only a parent that is one of ours and still open becomes the owner and parent_; a panel with
  // no such parent is owned by the application window but gets no parent_, so Modal has nothing to
  // disable.
  if (auto* p = dynamic_cast<NativeWindow*>(o.Parent.get()); p && !p->IsClosed()) {
    owner = p->hwnd_;
    w->parent_ = owner;
  } else if (o.Panel) {
    owner = backend.AppHwnd();
  }

  const wchar_t* cls = kWindowClass;
  DWORD style = 0, ex = 0;
  if (flyout) {
    // A flyout with a shadow uses the shadow class; every other window uses the ordinary class.
    cls = o.HasShadow ? kShadowClass : kWindowClass;
    style = WS_POPUP | WS_CLIPCHILDREN;
    ex = WS_EX_TOOLWINDOW;
    if (o.Flyout->Tray) ex |= WS_EX_TOPMOST;
    if (!o.Flyout->Focusable) ex |= WS_EX_NOACTIVATE;
  } else {
    style = WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW;
    // Not resizable also drops the maximize box, so Resizable false with Maximizable true still
    // gives no maximize box.
    if (!o.Resizable) style &= ~(WS_THICKFRAME | WS_MAXIMIZEBOX);
    if (!o.Minimizable) style &= ~WS_MINIMIZEBOX;
    if (!o.Maximizable) style &= ~WS_MAXIMIZEBOX;
    if (o.Panel) {
      style &= ~WS_SYSMENU;
      ex |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    }
    if (!o.Focusable) ex |= WS_EX_NOACTIVATE;
  }
  if (w->no_redirect_) ex |= WS_EX_NOREDIRECTIONBITMAP;
  // A window owned by a flyout that is itself topmost is made topmost too, so it does not sink
  // behind its owner.
  if (IsFlyoutOwner(o.Parent) && owner &&
      (User32().GetWindowLongPtrW(owner, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0) {
    ex |= WS_EX_TOPMOST;
  }

  // The creation rectangle; placeInitially puts the window where it belongs.
  int x = 0, y = 0, cx = 0, cy = 0;
  // StateBounds are pixels, as WindowStateBounds returns them, and are used as they are; X, Y,
  // Width and Height are DIP and are converted. A flyout or a centered window starts at all zeros.
  if (!flyout && o.StateBounds) {
    x = static_cast<int>(o.StateBounds->X);
    y = static_cast<int>(o.StateBounds->Y);
    cx = static_cast<int>(o.StateBounds->Width);
    cy = static_cast<int>(o.StateBounds->Height);
  } else if (!flyout && !o.Center) {
    platform::Rect px = CurrentScreen().RectToPixels({o.X, o.Y, o.Width, o.Height});
    x = static_cast<int>(px.X);
    y = static_cast<int>(px.Y);
    cx = static_cast<int>(px.Width);
    cy = static_cast<int>(px.Height);
  }
  std::wstring title = U16(o.Title);
  HWND hwnd = User32().CreateWindowExW(ex, cls, title.c_str(), style, x, y, cx, cy, owner, nullptr,
                                       GetModuleHandleW(nullptr), nullptr);
  // On failure the half-made object is released; its destructor sees a null hwnd_ and destroys
  // nothing.
  if (!hwnd) return Error("wisp: cannot create a window");
  w->hwnd_ = hwnd;
  backend.AddRoute(RouteKind::kWindow, hwnd, w.get());

  // The corner preference is set only when the DWM function could be loaded; without it the
  // corners are left as the system draws them.
  if (WantsRoundCorners(o.Panel, o.Frameless, o.CornerRadius, flyout, o.HasShadow) && Dwmapi().DwmSetWindowAttribute) {
    DWORD round = kDwmCornerRound;
    Dwmapi().DwmSetWindowAttribute(hwnd, kDwmWindowCornerPreference, &round, sizeof round);
  }

  // Flyouts are placed by PlaceFlyout when the core opens them.
  if (!flyout) w->PlaceInitially();

  // The close item lives in the system menu, which exists only once the window does, so this is
  // applied after creation.
  if (!o.Closable) w->SetClosable(false);
  if (o.AlwaysOnTop) w->SetAlwaysOnTop(true);
  // Only a value strictly between 0 and 1 makes the window layered at creation; 0.5 does, while 0
  // and 1 leave it opaque.
  if (o.Opacity > 0 && o.Opacity < 1) {
    w->opacity_ = o.Opacity;
    w->UpdateLayered();
  }
  if (o.BackgroundColor) w->SetBackgroundColor(*o.BackgroundColor);
  // Shadow, caption color, caption bar and top strip apply only to a window without a system
  // caption; the strip and the shadow are skipped for flyouts.
  const bool captionless = w->frameless_ || w->hidden_title_bar_;
  if (captionless && o.HasShadow && !flyout) w->SetHasShadow(true);
  if (captionless) w->ClearCaptionColor();
  if (w->hidden_title_bar_) w->caption_ = CaptionBar::Create(*w);
  if (captionless && !flyout) w->NewTopEdge();
  w->ApplyDarkMode();
  if (!o.Vibrancy.empty()) w->SetVibrancy(o.Vibrancy);
  w->ApplyFramePolicy();
  // The owner stays disabled while this window lives; Destroy and CleanUp enable it again.
  if (o.Modal && w->parent_) User32().EnableWindow(w->parent_, FALSE);
  if (o.FullScreen) {
    // Full screen from the options counts as set by the application; a maximized start is only
    // remembered here and is applied by the first Show.
    w->SetFullScreenFor(true, true);
  } else if (o.Maximized) {
    w->show_maximized_ = true;
  }
  w->auto_hide_menu_ = o.AutoHideMenu;
  if (backend.ApplicationMenu() && !flyout && !o.Panel) w->InstallMenu(backend.ApplicationMenu());
  // Laid out last, after the caption bar, strip and menu that it positions may have been made.
  w->LayoutTitleBar();
  return w;
}

Result<std::shared_ptr<platform::Window>> NewNativeWindow(WinBackend& backend, Environment& environment,
                                                          const platform::WindowOptions& options,
                                                          std::shared_ptr<platform::WindowHandler> handler) {
  // Started before the window, so that a missing runtime is the caller's
  // error rather than a window with an empty page.
  if (!options.Surface) {
    if (Status s = environment.Start(options); !s.ok()) return s.Err();
  }
  auto w = NativeWindow::Create(backend, options, std::move(handler));
  if (!w.ok()) return w.Err();
  // Only a window without Surface gets a web view, matching the environment start above.
  if (!options.Surface) w.Value()->StartWebView(environment);
  return std::shared_ptr<platform::Window>(w.Value());
}

Result<std::shared_ptr<platform::Window>> NewNativeWindow(WinBackend& backend, const platform::WindowOptions& options,
                                                          std::shared_ptr<platform::WindowHandler> handler) {
  return NewNativeWindow(backend, backend.WebViewEnvironment(), options, std::move(handler));
}

void NativeWindow::StartWebView(Environment& env) {
  // The window may be gone by the time the environment answers.
  env.WhenReady([weak = weak_from_this()](const EnvironmentRef& e, const Error* err) {
    auto self = weak.lock();
    if (!self || self->IsClosed()) return;
    // An error is copied into the optional; a null error means the environment is ready.
    self->host_->Create(e.Get(), err ? std::optional<Error>(*err) : std::nullopt);
  });
}

bool NativeWindow::HasStyle(LONG_PTR bit) {
  // False when there is no Win32 window yet.
  return hwnd_ && (User32().GetWindowLongPtrW(hwnd_, GWL_STYLE) & bit) != 0;
}

void NativeWindow::ToggleStyle(LONG_PTR bit, bool on) {
  // No hwnd check here; every caller checks IsClosed first.
  LONG_PTR style = User32().GetWindowLongPtrW(hwnd_, GWL_STYLE);
  User32().SetWindowLongPtrW(hwnd_, GWL_STYLE, on ? (style | bit) : (style & ~bit));
}

UINT NativeWindow::Dpi() { return DpiOf(hwnd_); }

RECT NativeWindow::ClientRect() {
  RECT r{};
  // A window that does not exist reports a zero rectangle.
  if (hwnd_) User32().GetClientRect(hwnd_, &r);
  return r;
}

void NativeWindow::EnableWebViewChild() {
  if (IsClosed()) return;
  // The browser's own child window; nothing here ever swallows an activation
  // click, so it is always enabled again.
  if (HWND child = User32().FindWindowExW(hwnd_, nullptr, L"Chrome_WidgetWin_0", nullptr)) {
    User32().EnableWindow(child, TRUE);
  }
}

void NativeWindow::StartRetryTimer(UINT ms) {
  // SetTimer with the same id replaces a running retry timer rather than adding a second one.
  if (!IsClosed()) User32().SetTimer(hwnd_, kWebViewRetryTimer, ms, nullptr);
}

void NativeWindow::CallAsyncFunction(const std::string& script,
                                     std::function<void(std::string, std::optional<Error>)> done) {
  host_->CallAsyncFunction(script, std::move(done));
}

void NativeWindow::SetUserScripts(const std::vector<platform::UserScript>& scripts) {
  // Checks closed_ alone, so scripts are still kept while the window is being destroyed.
  if (closed_) return;
  opts_.UserScripts = scripts;
  host_->SetUserScripts(scripts);
}

// --- Showing, focus and state -------------------------------------------------

void NativeWindow::Show() {
  if (IsClosed()) return;
  // A non-focusable flyout is shown without activation and ignores a pending maximize.
  if (opts_.Flyout && !opts_.Flyout->Focusable) {
    User32().ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
    return;
  }
  // A pending maximize is used once, on the first show.
  if (show_maximized_) {
    show_maximized_ = false;
    User32().ShowWindow(hwnd_, SW_SHOWMAXIMIZED);
  } else {
    User32().ShowWindow(hwnd_, SW_SHOW);
  }
  // ShowWindow can run message handlers at once, and one of them may close the window, so the
  // state is checked again before taking the foreground.
  if (!IsClosed()) User32().SetForegroundWindow(hwnd_);
}

void NativeWindow::ShowInactive() {
  if (IsClosed()) return;
  if (show_maximized_) {
    show_maximized_ = false;
    User32().ShowWindow(hwnd_, SW_SHOWMAXIMIZED);
    return;
  }
  // An application started in the background stays behind whatever the user
  // is working in, before and after showing.
  HWND front = b_.Background() ? User32().GetForegroundWindow() : nullptr;
  // The window is put behind the foreground window both before and after showing, in case showing
  // raises it.
  constexpr UINT kBehind = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  if (front && front != hwnd_) User32().SetWindowPos(hwnd_, front, 0, 0, 0, 0, kBehind);
  User32().ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
  if (front && front != hwnd_ && !IsClosed()) User32().SetWindowPos(hwnd_, front, 0, 0, 0, 0, kBehind);
}

void NativeWindow::Hide() {
  if (!IsClosed()) User32().ShowWindow(hwnd_, SW_HIDE);
}

bool NativeWindow::IsVisible() { return !IsClosed() && User32().IsWindowVisible(hwnd_); }

void NativeWindow::Focus() {
  if (IsClosed()) return;
  // A flyout that cannot take focus is only shown.
  if (opts_.Flyout && !opts_.Flyout->Focusable) {
    Show();
    return;
  }
  if (User32().IsIconic(hwnd_)) User32().ShowWindow(hwnd_, SW_RESTORE);
  // Restoring can run handlers that close the window.
  if (IsClosed()) return;
  User32().SetForegroundWindow(hwnd_);
  host_->FocusWebView();
}

void NativeWindow::Blur() {
  if (IsClosed()) return;
  // The next window in z order takes the foreground; with none, nothing changes.
  if (HWND next = User32().GetWindow(hwnd_, GW_HWNDNEXT)) User32().SetForegroundWindow(next);
}

bool NativeWindow::IsFocused() { return !IsClosed() && User32().GetForegroundWindow() == hwnd_; }

void NativeWindow::Minimize() {
  if (!IsClosed()) User32().ShowWindow(hwnd_, SW_MINIMIZE);
}

bool NativeWindow::IsMinimized() { return !IsClosed() && User32().IsIconic(hwnd_); }

void NativeWindow::Restore() {
  if (!IsClosed() && User32().IsIconic(hwnd_)) User32().ShowWindow(hwnd_, SW_RESTORE);
}

void NativeWindow::Maximize() {
  if (IsClosed()) return;
  // A hidden window is not maximized now; the first Show does it.
  if (User32().IsWindowVisible(hwnd_)) {
    User32().ShowWindow(hwnd_, SW_MAXIMIZE);
  } else {
    show_maximized_ = true;
  }
}

void NativeWindow::Unmaximize() {
  if (IsClosed()) return;
  // A pending maximize is only cancelled; the window is not restored.
  if (show_maximized_) {
    show_maximized_ = false;
  } else if (User32().IsZoomed(hwnd_)) {
    User32().ShowWindow(hwnd_, SW_RESTORE);
  }
}

bool NativeWindow::IsMaximized() { return !IsClosed() && MaximizedOrPending(); }

// No closed check, so callers that need one must check IsClosed themselves.
bool NativeWindow::MaximizedOrPending() { return show_maximized_ || (hwnd_ && User32().IsZoomed(hwnd_)); }

void NativeWindow::TitleBarDoubleClicked() {
  if (IsClosed()) return;
  if (MaximizedOrPending()) {
    Unmaximize();
  } else if (HasStyle(WS_MAXIMIZEBOX)) {
    Maximize();
  }
}

void NativeWindow::StartDrag() {
  if (IsClosed()) return;
  // The web view holds the capture after the press; the system's move loop
  // starts as from a press on a real caption (snapping, dragging a maximized
  // window down).
  User32().ReleaseCapture();
  User32().SendMessageW(hwnd_, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

void NativeWindow::Close() {
  // Destroy ignores repeated calls while destruction is in progress.
  if (!closed_) Destroy();
}

void NativeWindow::Destroy() {
  // destroying_ makes IsClosed true at once; closed_ is set later, by CleanUp on WM_DESTROY.
  if (closed_ || destroying_ || !hwnd_) return;
  destroying_ = true;
  // The owner is enabled before destroying this window, so activation can return to it, and takes
  // the foreground only when this window had it and the owner is visible and not minimized.
  if (opts_.Modal && parent_ && User32().IsWindow(parent_)) {
    User32().EnableWindow(parent_, TRUE);
    if (User32().GetForegroundWindow() == hwnd_ && User32().IsWindowVisible(parent_) && !User32().IsIconic(parent_)) {
      User32().SetForegroundWindow(parent_);
    }
  }
  User32().DestroyWindow(hwnd_);
}

void NativeWindow::CleanUp() {
  if (closed_) return;
  closed_ = true;
  // Enables the owner again for a destruction that did not go through Destroy.
  if (opts_.Modal && parent_ && User32().IsWindow(parent_)) User32().EnableWindow(parent_, TRUE);
  host_->Close();
  DropMenu();
  caption_.reset();
  ForgetTopEdge();
  if (bg_brush_) {
    Gdi32().DeleteObject(bg_brush_);
    bg_brush_ = nullptr;
  }
  // The route goes last, after the host, menu, caption bar, strip and brush are released.
  b_.RemoveRoute(hwnd_);
}

// --- Simple properties -------------------------------------------------------

void NativeWindow::SetTitle(const std::string& title) {
  if (!IsClosed()) User32().SetWindowTextW(hwnd_, U16(title).c_str());
}

std::string NativeWindow::Title() {
  if (IsClosed()) return {};
  int n = User32().GetWindowTextLengthW(hwnd_);
  // One extra character for the terminating NUL: a 3-character title uses a buffer of 4.
  std::wstring text(static_cast<size_t>(std::max(n, 0)) + 1, L'\0');
  int got = User32().GetWindowTextW(hwnd_, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<size_t>(std::max(got, 0)));
  return Wstr(text.c_str());  // up to the first NUL
}

void NativeWindow::SetMinimumSize(platform::Size size) {
  // Negative sizes become 0, which means no limit.
  min_w_ = std::max<int64_t>(size.Width, 0);
  min_h_ = std::max<int64_t>(size.Height, 0);
}

void NativeWindow::SetMaximumSize(platform::Size size) {
  max_w_ = std::max<int64_t>(size.Width, 0);
  max_h_ = std::max<int64_t>(size.Height, 0);
}

void NativeWindow::SetResizable(bool on) {
  if (IsClosed()) return;
  ToggleStyle(WS_THICKFRAME, on);
  // The maximize box follows resizable only when the options allow maximizing at all.
  if (opts_.Maximizable) ToggleStyle(WS_MAXIMIZEBOX, on);
  // SWP_FRAMECHANGED makes the system recompute the non-client area for the new style.
  User32().SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
                        SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  // The 1-pixel frame border of a resizable frameless window changes the
  // shadow's extension.
  if (frameless_ || hidden_title_bar_) SetHasShadow(shadow_);
  CaptionChanged();
}

void NativeWindow::SetMinimizable(bool on) {
  if (IsClosed()) return;
  ToggleStyle(WS_MINIMIZEBOX, on);
  User32().SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
                        SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  CaptionChanged();
}

void NativeWindow::SetMaximizable(bool on) {
  if (IsClosed()) return;
  ToggleStyle(WS_MAXIMIZEBOX, on);
  User32().SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
                        SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  CaptionChanged();
}

void NativeWindow::SetClosable(bool on) {
  // The flag is stored even for a closed window, so IsClosable keeps the last value asked for.
  closable_ = on;
  if (IsClosed()) return;
  if (HMENU menu = User32().GetSystemMenu(hwnd_, FALSE)) {
    User32().EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
  }
  if (caption_) caption_->Paint();
}

void NativeWindow::SetAlwaysOnTop(bool on) {
  if (IsClosed()) return;
  User32().SetWindowPos(hwnd_, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                        SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

bool NativeWindow::IsAlwaysOnTop() {
  return !IsClosed() && (User32().GetWindowLongPtrW(hwnd_, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

void NativeWindow::SetBackgroundColor(platform::Color color) {
  if (IsClosed()) return;
  bg_ = color;
  // The new brush is made before the old one is deleted, and the color also goes to the web view.
  HBRUSH brush = Gdi32().CreateSolidBrush(RGB(color.R, color.G, color.B));
  if (bg_brush_) Gdi32().DeleteObject(bg_brush_);
  bg_brush_ = brush;
  host_->SetBackgroundColor(bg_);
  User32().InvalidateRect(hwnd_, nullptr, TRUE);
}

void NativeWindow::SetOpacity(double opacity) {
  if (IsClosed()) return;
  // Values outside the range are clamped: 1.5 becomes 1, -0.2 becomes 0.
  opacity_ = std::clamp(opacity, 0.0, 1.0);
  UpdateLayered();
}

void NativeWindow::SetContentProtection(bool on) {
  if (IsClosed() || !User32().SetWindowDisplayAffinity) return;
  if (!User32().SetWindowDisplayAffinity(hwnd_, on ? kWdaExcludeFromCapture : kWdaNone) && on) {
    // Builds before 2004 know only the older black-out mode.
    User32().SetWindowDisplayAffinity(hwnd_, kWdaMonitor);
  }
}

void NativeWindow::SetWindowButtonsTheme(const std::string& theme) {
  // "system" is stored as empty, so switching between "system" and "" repaints nothing.
  std::string t = theme == "system" ? "" : theme;
  if (t == buttons_theme_) return;
  buttons_theme_ = t;
  if (caption_) caption_->Paint();
}

double NativeWindow::CornerRadius() {
  if (IsClosed()) return 0;
  return windows::CornerRadius({.OsBuild = OsBuild(),
                                .Embedded = false,
                                .FullScreen = full_screen_,
                                .Maximized = MaximizedOrPending(),
                                .Frameless = frameless_,
                                .Panel = opts_.Panel,
                                .OptionRadius = opts_.CornerRadius});
}

void NativeWindow::ApplyDarkMode() {
  if (!Dwmapi().DwmSetWindowAttribute) return;
  // Follows the backend's current theme each time it is called.
  BOOL dark = b_.Theme().IsDark() ? TRUE : FALSE;
  Dwmapi().DwmSetWindowAttribute(hwnd_, kDwmUseImmersiveDarkMode, &dark, sizeof dark);
}

// --- Bounds ------------------------------------------------------------------

platform::Rect NativeWindow::Bounds() {
  if (IsClosed()) return {};
  RECT r{};
  User32().GetWindowRect(hwnd_, &r);
  // Bounds are in DIP; WindowStateBounds below returns the same rectangle in pixels.
  return CurrentScreen().RectToDip(FromRECT(r));
}

platform::Rect NativeWindow::WindowStateBounds() {
  if (IsClosed()) return {};
  RECT r{};
  User32().GetWindowRect(hwnd_, &r);
  return FromRECT(r);
}

void NativeWindow::SetBounds(platform::Rect bounds) {
  if (IsClosed()) return;
  Place(ToRECT(CurrentScreen().RectToPixels(bounds)));
}

platform::Rect NativeWindow::ContentBounds() {
  if (IsClosed()) return {};
  RECT window{}, client{};
  User32().GetWindowRect(hwnd_, &window);
  User32().GetClientRect(hwnd_, &client);
  POINT origin{0, 0};
  User32().ClientToScreen(hwnd_, &origin);
  ScreenModel screen = CurrentScreen();
  // The display is chosen from the whole window rectangle, and the client area is converted with
  // that display's frame.
  DisplayFrame d = screen.Frame(screen.DisplayOfPixelRect(FromRECT(window)));
  return ScreenModel::ToDip({origin.x, origin.y, client.right - client.left, client.bottom - client.top}, d);
}

void NativeWindow::SetContentBounds(platform::Rect bounds) {
  if (IsClosed()) return;
  ScreenModel screen = CurrentScreen();
  platform::Rect px = screen.RectToPixels(bounds);
  // The frame is added at the DPI of the display the requested content lands on.
  int d = screen.DisplayOfPixelRect(px);
  UINT dpi = static_cast<UINT>(screen.Frame(d).Dpi);
  Place(AddFrame(ToRECT(px), dpi));
  // Only a window with a visible system caption runs FitContent after placing.
  if (!frameless_ && !hidden_title_bar_) FitContent(static_cast<int>(px.Width), static_cast<int>(px.Height));
}

void NativeWindow::Center() {
  if (IsClosed()) return;
  RECT r{};
  User32().GetWindowRect(hwnd_, &r);
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  // If the monitor cannot be read, the window is not moved.
  if (!User32().GetMonitorInfoW(User32().MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &mi)) return;
  int w = r.right - r.left, h = r.bottom - r.top;
  // Centered in the work area: a work area of 0 to 1920 and a width of 800 give x = 560.
  int x = mi.rcWork.left + (mi.rcWork.right - mi.rcWork.left - w) / 2;
  int y = mi.rcWork.top + (mi.rcWork.bottom - mi.rcWork.top - h) / 2;
  Place(RECT{x, y, x + w, y + h});
}

}  // namespace wisp::windows
