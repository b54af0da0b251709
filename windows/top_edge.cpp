// The strip along the top edge of a frameless window (or a hidden title bar):
// the page covers the whole client area, so without it the top border could
// not be grabbed. It is a transparent layered child that answers the top
// resize hit codes and hands presses to the window, whose default procedure
// then resizes from the top.

#include <windowsx.h>

#include "base/system_dlls.h"
#include "windows/caption_bar.h"
#include "windows/native_window.h"
#include "windows/title_bar_layout.h"

namespace wisp::windows {

void NativeWindow::NewTopEdge() {
  // Shows nothing (alpha 255 of no bitmap) but takes the mouse. When it cannot
  // be made the top border resizes only where the system frame allows.
  HWND strip = User32().CreateWindowExW(WS_EX_LAYERED | WS_EX_NOREDIRECTIONBITMAP, kCaptionClass, L"",
                                        WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0, hwnd_, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
  if (!strip) return;
  User32().SetLayeredWindowAttributes(strip, 0, 255, LWA_ALPHA);
  top_edge_ = strip;
  top_edge_route_.w = this;
  b_.AddRoute(RouteKind::kTopEdge, strip, &top_edge_route_);
}

void NativeWindow::ForgetTopEdge() {
  if (!top_edge_) return;
  b_.RemoveRoute(top_edge_);
  top_edge_ = nullptr;  // a child: destroyed with the window
}

void NativeWindow::LayoutTopEdge() {
  if (!top_edge_ || IsClosed() || User32().IsIconic(hwnd_)) return;
  RECT client = ClientRect();
  int dpi = static_cast<int>(Dpi());
  int64_t border = 0;
  if (User32().GetSystemMetricsForDpi) {
    border = User32().GetSystemMetricsForDpi(SM_CYSIZEFRAME, dpi) + User32().GetSystemMetricsForDpi(SM_CXPADDEDBORDER, dpi);
  }
  TitleBarGeometry g = windows::LayoutTitleBar({.ClientWidth = client.right - client.left,
                                                .Dpi = dpi,
                                                .HasCaptionBar = caption_ != nullptr,
                                                .ShownButtons = caption_ ? caption_->ShownCount() : 0,
                                                .TitleBarHeight = opts_.TitleBarHeight,
                                                .SystemResizeBorder = border,
                                                .Resizable = IsResizable(),
                                                .Maximized = MaximizedOrPending(),
                                                .FullScreen = full_screen_});
  // Above the browser's child window, which is created later and on top.
  User32().SetWindowPos(top_edge_, HWND_TOP, static_cast<int>(g.TopStrip.X), static_cast<int>(g.TopStrip.Y),
                        static_cast<int>(g.TopStrip.Width), static_cast<int>(g.TopStrip.Height),
                        SWP_NOACTIVATE | (g.TopStripShown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

std::optional<LRESULT> NativeWindow::TopEdgeMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (IsClosed()) return std::nullopt;
  switch (msg) {
    case WM_NCHITTEST: {
      POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      User32().ScreenToClient(hwnd_, &pt);
      RECT strip{}, client = ClientRect();
      User32().GetClientRect(top_edge_, &strip);
      switch (TopStripHit(pt.x, strip.right - strip.left, client.right - client.left, static_cast<int>(Dpi()))) {
        case Hit::TopLeft:
          return HTTOPLEFT;
        case Hit::TopRight:
          return HTTOPRIGHT;
        default:
          return HTTOP;
      }
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      return User32().SendMessageW(hwnd_, msg, wp, lp);
    default:
      return std::nullopt;
  }
}

}  // namespace wisp::windows
