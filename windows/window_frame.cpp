// The native window's frame: initial placement, placement, the frame added
// around a content size, maximized windows without a maximize box, full
// screen, layering, shadow, backdrop and the DWM frame policy.

#include <cstdio>

#include "base/system_dlls.h"
#include "windows/caption_bar.h"
#include "windows/com.h"
#include "windows/frame_math.h"
#include "windows/native_window.h"
#include "windows/window_screen.h"

namespace wisp::windows {
namespace {

// DWM window attribute identifiers and the "no colour" value, passed to DwmGetWindowAttribute and
// DwmSetWindowAttribute below.
constexpr DWORD kDwmNcRenderingPolicy = 2;
constexpr DWORD kDwmExtendedFrameBounds = 9;
constexpr DWORD kDwmCaptionColor = 35;
constexpr DWORD kDwmColorNone = 0xFFFFFFFE;
constexpr DWORD kDwmSystemBackdropType = 38;

void LogError(const Error& err) { std::fprintf(stderr, "%s\n", err.Text().c_str()); }

}  // namespace

// Shared by AddFrame and SetHasShadow, so the frame math and the shadow glass use the same border
// width for the same window.
int NativeWindow::FrameBorder() {
  return windows::FrameBorder(frameless_, opts_.Flyout.has_value(), IsResizable(), OsBuild());
}

// AddFrame returns the window rectangle that holds `content` at `dpi`. If AdjustWindowRectExForDpi
// is unavailable, the content rectangle comes back unchanged.
RECT NativeWindow::AddFrame(const RECT& content, UINT dpi) {
  RECT r = content;
  if (!User32().AdjustWindowRectExForDpi) return r;
  DWORD style = static_cast<DWORD>(User32().GetWindowLongPtrW(hwnd_, GWL_STYLE));
  DWORD ex = static_cast<DWORD>(User32().GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));
  // A frameless or hidden-title-bar window gets no frame unless it is resizable. The system frame
  // is measured around an empty rectangle and turned into positive insets. For example, a =
  // {-8,-31,8,8} becomes {8,31,8,8} for FramelessFrame.
  if (frameless_ || hidden_title_bar_) {
    if (!IsResizable()) return r;
    RECT a{0, 0, 0, 0};
    User32().AdjustWindowRectExForDpi(&a, style, FALSE, ex, dpi);
    Insets i = FramelessFrame({-a.left, -a.top, a.right, a.bottom}, true, hidden_title_bar_, OsBuild(), FrameBorder());
    return RECT{static_cast<LONG>(r.left - i.Left), static_cast<LONG>(r.top - i.Top),
                static_cast<LONG>(r.right + i.Right), static_cast<LONG>(r.bottom + i.Bottom)};
  }
  // Menus belong to the menu code: no window has a menu bar of its own here.
  User32().AdjustWindowRectExForDpi(&r, style, FALSE, ex, dpi);
  return r;
}

// placing_ holds the target only for the duration of the SetWindowPos call. During that call,
// WM_DPICHANGED applies this rectangle instead of the system's suggestion, and OnWindowPosChanging
// does not add SWP_NOMOVE for an immovable window. The previous value is restored afterwards, so a
// nested placement leaves the outer one intact.
void NativeWindow::Place(const RECT& r) {
  auto previous = placing_;
  placing_ = r;
  User32().SetWindowPos(hwnd_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                        SWP_NOZORDER | SWP_NOACTIVATE);
  placing_ = previous;
}

// The window rectangle grows by the gap between the wanted and actual client size. For example, a
// client of 784x561 with 800x600 wanted gives dw=16 and dh=39. When there is no gap, no
// SetWindowPos is sent.
void NativeWindow::FitContent(int want_w, int want_h) {
  RECT client{}, window{};
  User32().GetClientRect(hwnd_, &client);
  User32().GetWindowRect(hwnd_, &window);
  int dw = want_w - (client.right - client.left);
  int dh = want_h - (client.bottom - client.top);
  if (dw == 0 && dh == 0) return;
  RECT r{window.left, window.top, window.right + dw, window.bottom + dh};
  Place(r);
}

void NativeWindow::PlaceInitially() {
  ScreenModel screen = CurrentScreen();
  InitialPlacementInput in;
  // A restored state's pixel frame wins over the options' DIP placement.
  in.SavedBounds = opts_.StateBounds;
  in.Center = opts_.Center;
  in.Dip = {opts_.X, opts_.Y, opts_.Width, opts_.Height};
  in.UseContentSize = opts_.UseContentSize;
  // FrameAt lets the placement math ask for the frame insets at whatever DPI it settles on,
  // measured around an empty content rectangle.
  in.FrameAt = [this](int dpi) {
    RECT f = AddFrame(RECT{0, 0, 0, 0}, static_cast<UINT>(dpi));
    return Insets{-f.left, -f.top, f.right, f.bottom};
  };
  InitialPlacement p = windows::PlaceInitially(screen, in);
  RECT r = ToRECT(p.Pixels);
  auto previous = placing_;
  placing_ = r;
  // SWP_FRAMECHANGED makes the system recompute the non-client area for the window's current
  // styles.
  User32().SetWindowPos(hwnd_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                        SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  placing_ = previous;
  // The real client rectangle is measured and corrected. This catches any difference from the
  // estimated frame, such as a menu bar, which AddFrame does not count.
  if (opts_.UseContentSize && !frameless_ && !hidden_title_bar_) {
    FitContent(static_cast<int>(RoundScale(opts_.Width, p.Dpi, 96)),
               static_cast<int>(RoundScale(opts_.Height, p.Dpi, 96)));
  }
}

// Called from OnSize on SIZE_MAXIMIZED. The visible frame is the DWM extended frame bounds. It
// stays equal to the window rectangle when that query fails or is unavailable. The function
// returns false when no fit is needed, so nothing moves.
bool NativeWindow::FitMaximizedToWork() {
  if (full_screen_ || HasStyle(WS_MAXIMIZEBOX)) return false;
  RECT window{};
  User32().GetWindowRect(hwnd_, &window);
  RECT visible = window;
  if (Dwmapi().DwmGetWindowAttribute &&
      FAILED(Dwmapi().DwmGetWindowAttribute(hwnd_, kDwmExtendedFrameBounds, &visible, sizeof visible))) {
    visible = window;
  }
  MonitorAreas m = MonitorOfRect(window);
  auto fit = FitVisibleFrameToWork(FromRECT(window), FromRECT(visible), FromRECT(m.Work));
  if (!fit) return false;
  User32().SetWindowPos(hwnd_, nullptr, static_cast<int>(fit->X), static_cast<int>(fit->Y),
                        static_cast<int>(fit->Width), static_cast<int>(fit->Height), SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

void NativeWindow::SetFullScreenFor(bool on, bool by_app) {
  if (IsClosed()) return;
  // This latch is set even if the window is already full screen, so a page-entered full screen
  // that the application also asks for becomes the application's.
  if (on && by_app) full_by_app_ = true;
  if (on == full_screen_) return;
  if (!on) {
    // The page cannot leave a full screen the application asked for.
    if (!by_app && full_by_app_) return;
    full_by_app_ = false;
    // When the application leaves, the page's own full screen is also exited.
    if (by_app && host_->PageFullScreen()) host_->ExitPageFullScreen();
  }
  // While reframing_ is set, OnSize returns early, so the style and position changes below raise
  // no size events. A single OnSize with the final state follows.
  reframing_ = true;
  if (on) {
    saved_.style = User32().GetWindowLongPtrW(hwnd_, GWL_STYLE);
    saved_.ex_style = User32().GetWindowLongPtrW(hwnd_, GWL_EXSTYLE);
    saved_.placement = WINDOWPLACEMENT{};
    // length must be set before GetWindowPlacement fills the structure.
    saved_.placement.length = sizeof saved_.placement;
    User32().GetWindowPlacement(hwnd_, &saved_.placement);
    // full_screen_ is set before AttachMenu, because AttachMenu reads it to decide whether the bar
    // shows.
    full_screen_ = true;
    AttachMenu();  // a full-screen window shows no menu bar
    User32().SetWindowLongPtrW(hwnd_, GWL_STYLE, saved_.style & ~static_cast<LONG_PTR>(WS_CAPTION | WS_THICKFRAME));
    RECT window{};
    User32().GetWindowRect(hwnd_, &window);
    RECT m = MonitorOfRect(window).Bounds;
    // The window's own placement: a window the user may not move still covers
    // its monitor.
    auto previous = placing_;
    placing_ = m;
    User32().SetWindowPos(hwnd_, nullptr, m.left, m.top, m.right - m.left, m.bottom - m.top,
                          SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    placing_ = previous;
  } else {
    full_screen_ = false;
    AttachMenu();
    User32().SetWindowLongPtrW(hwnd_, GWL_STYLE, saved_.style);
    User32().SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, saved_.ex_style);
    auto previous = placing_;
    // The restored normal position becomes the window's own placement. This way a DPI change
    // during the restore keeps it, and an immovable window still moves back.
    placing_ = saved_.placement.rcNormalPosition;
    User32().SetWindowPlacement(hwnd_, &saved_.placement);
    placing_ = previous;
    // The non-client area is recomputed for the restored styles without moving or sizing the
    // window.
    User32().SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
                          SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  reframing_ = false;
  OnSize(User32().IsIconic(hwnd_) ? SIZE_MINIMIZED : User32().IsZoomed(hwnd_) ? SIZE_MAXIMIZED : SIZE_RESTORED);
  // The handlers can close the window, so IsClosed is checked after each callback.
  if (IsClosed()) return;
  if (on) {
    h_->EnteredFullScreen();
  } else {
    h_->LeftFullScreen();
  }
  if (!IsClosed()) CaptionChanged();
}

void NativeWindow::UpdateLayered() {
  bool layered = IsLayered(opacity_, ignore_mouse_, false);
  LONG_PTR ex = User32().GetWindowLongPtrW(hwnd_, GWL_EXSTYLE);
  LONG_PTR want = layered ? (ex | WS_EX_LAYERED) : (ex & ~static_cast<LONG_PTR>(WS_EX_LAYERED));
  // The extended style is rewritten only when the layered bit actually changes.
  if (want != ex) User32().SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, want);
  if (layered) User32().SetLayeredWindowAttributes(hwnd_, 0, LayeredAlpha(opacity_), LWA_ALPHA);
}

void NativeWindow::ApplyFramePolicy() {
  auto policy = TransparentFramePolicy(frameless_, opts_.Transparent, opts_.Surface, !vibrancy_.empty(), shadow_);
  // No policy means nothing is set. A failure is logged but not returned to the caller.
  if (!policy || !Dwmapi().DwmSetWindowAttribute) return;
  DWORD value = static_cast<DWORD>(*policy);
  HRESULT hr = Dwmapi().DwmSetWindowAttribute(hwnd_, kDwmNcRenderingPolicy, &value, sizeof value);
  if (Failed(hr)) LogError(HresultError("setting the transparent window frame policy", hr));
}

void NativeWindow::ClearCaptionColor() {
  // Builds below kWindows11Build are skipped, as is the case where DwmSetWindowAttribute is
  // unavailable.
  if (OsBuild() < kWindows11Build || !Dwmapi().DwmSetWindowAttribute) return;
  DWORD none = kDwmColorNone;
  Dwmapi().DwmSetWindowAttribute(hwnd_, kDwmCaptionColor, &none, sizeof none);
}

void NativeWindow::SetHasShadow(bool on) {
  // shadow_ is stored before the closed check. ApplyFramePolicy also reads it.
  shadow_ = on;
  if (IsClosed()) return;
  ApplyFramePolicy();
  if ((frameless_ || hidden_title_bar_) && vibrancy_.empty() && Dwmapi().DwmExtendFrameIntoClientArea) {
    // DWM draws the system shadow only around a window with some frame; one
    // pixel of glass at the top is enough and never shows.
    GlassMargins g = ShadowGlass(on, FrameBorder());
    MARGINS m{g.Left, g.Right, g.Top, g.Bottom};
    Dwmapi().DwmExtendFrameIntoClientArea(hwnd_, &m);
    // The margins are recorded so that ExtendGlass compares against what was actually applied.
    glass_ = m;
  }
}

void NativeWindow::ExtendGlass(bool force) {
  if (!Dwmapi().DwmExtendFrameIntoClientArea) return;
  RECT client = ClientRect();
  GlassMargins g = BackdropGlass(!vibrancy_.empty(), frameless_, opts_.Flyout.has_value(), User32().IsZoomed(hwnd_),
                                 full_screen_, client.bottom - client.top);
  MARGINS m{g.Left, g.Right, g.Top, g.Bottom};
  // An empty glass_ means no margins have been applied yet, so the call always goes through.
  // OnSize calls this with force=false on every resize, and identical margins are skipped.
  bool same = glass_ && glass_->cxLeftWidth == m.cxLeftWidth && glass_->cxRightWidth == m.cxRightWidth &&
              glass_->cyTopHeight == m.cyTopHeight && glass_->cyBottomHeight == m.cyBottomHeight;
  if (same && !force) return;
  Dwmapi().DwmExtendFrameIntoClientArea(hwnd_, &m);
  glass_ = m;
}

void NativeWindow::SetVibrancy(const std::string& material) {
  if (IsClosed()) return;
  // vibrancy_ is updated before ApplyFramePolicy and ExtendGlass, because both read it.
  vibrancy_ = material;
  ApplyFramePolicy();
  if (Dwmapi().DwmSetWindowAttribute) {
    DWORD type = static_cast<DWORD>(BackdropOf(material));
    Dwmapi().DwmSetWindowAttribute(hwnd_, kDwmSystemBackdropType, &type, sizeof type);
  }
  ExtendGlass(true);
  // When the material is cleared, the forced ExtendGlass has just replaced the shadow's margins,
  // so the shadow glass is applied again.
  if (material.empty() && (frameless_ || hidden_title_bar_) && shadow_) SetHasShadow(true);
  host_->SetBackgroundColor(bg_);
  // The whole client is erased and redrawn. WM_ERASEBKGND fills it with bg_brush_ only when there
  // is no vibrancy.
  User32().InvalidateRect(hwnd_, nullptr, TRUE);
}

}  // namespace wisp::windows
