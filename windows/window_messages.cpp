// The native window's messages: closing, destruction, size and state changes,
// activation, the frameless non-client area, track sizes and DPI changes.

#include <windowsx.h>

#include "base/system_dlls.h"
#include "windows/caption_bar.h"
#include "windows/com.h"
#include "windows/frame_math.h"
#include "windows/menus.h"
#include "windows/native_window.h"
#include "windows/window_screen.h"

namespace wisp::windows {

std::optional<LRESULT> NativeWindow::OnMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // A handler callback may drop the core's last reference (Closed after
  // WM_DESTROY); the window must outlive the message it is answering.
  auto self = weak_from_this().lock();
  if (!self) return std::nullopt;
  switch (msg) {
    case WM_DESTROY:
      CleanUp();
      h_->Closed();
      return 0;
    case WM_MOVE:
      host_->NotifyParentMoved();
      h_->Moved();
      return 0;
    case WM_SIZE:
      OnSize(wp);
      return 0;
    case WM_ACTIVATE:
      OnActivate(wp);
      return std::nullopt;
    case WM_SETFOCUS:
      // While a menu loop has the keyboard the focus stays here.
      if (!menus_have_keyboard_) host_->FocusWebView();
      return 0;
    case WM_CLOSE:
      // The user's request (close button, system menu, Alt+F4): the core may
      // refuse it. Never passed on: the default procedure would destroy.
      if (h_->ShouldClose()) Destroy();
      return 0;
    case WM_ERASEBKGND:
      if (bg_brush_ && vibrancy_.empty()) {
        RECT r = ClientRect();
        User32().FillRect(reinterpret_cast<HDC>(wp), &r, bg_brush_);
      }
      return 1;
    case WM_GETMINMAXINFO:
      OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lp));
      return 0;
    case WM_WINDOWPOSCHANGING:
      OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lp));
      return std::nullopt;
    case WM_NCCALCSIZE:
      if ((frameless_ || hidden_title_bar_) && wp && !full_screen_) return OnNcCalcSize(wp, lp);
      return std::nullopt;
    case WM_NCPAINT:
    case WM_NCACTIVATE:
      if (SkipsNonClientPaint(frameless_, opts_.Transparent, opts_.Surface, !vibrancy_.empty(), shadow_)) {
        return msg == WM_NCACTIVATE ? 1 : 0;
      }
      return b_.Menus().BarMessage(hwnd, msg, wp, lp);
    case kUahDrawMenu:
    case kUahDrawMenuItem:
    case kUahMeasureMenuItem:
      return b_.Menus().BarMessage(hwnd, msg, wp, lp);
    case WM_TIMER:
      if (wp == kWebViewRetryTimer) {
        User32().KillTimer(hwnd, kWebViewRetryTimer);
        host_->OnRetryTimer();
        return 0;
      }
      return std::nullopt;
    case WM_COMMAND:
      // From a menu (HIWORD 0 and no control) or an accelerator (HIWORD 1).
      if (lp == 0 && HIWORD(wp) <= 1 && LOWORD(wp) != 0 && LOWORD(wp) <= kMaxMenuCommand) {
        b_.Menus().Command(LOWORD(wp), this);
        return 0;
      }
      return std::nullopt;
    case WM_SYSCOMMAND:
      if ((wp & 0xFFF0) == SC_KEYMENU) return OnKeyMenu(wp, lp);
      return std::nullopt;
    case WM_MEASUREITEM:
      if (wp == 0 && b_.Menus().Measure(reinterpret_cast<MEASUREITEMSTRUCT*>(lp))) return TRUE;
      return std::nullopt;
    case WM_DRAWITEM:
      if (wp == 0 && b_.Menus().Draw(reinterpret_cast<const DRAWITEMSTRUCT*>(lp))) return TRUE;
      return std::nullopt;
    case WM_INITMENUPOPUP:
      b_.Menus().EnableEditItems(reinterpret_cast<HMENU>(wp));
      return std::nullopt;
    case WM_MENUCHAR:
      return b_.Menus().MenuChar(wp, lp);
    case WM_ENTERMENULOOP:
      TakeKeyboardForMenus();
      b_.Menus().HookOn();
      return std::nullopt;
    case WM_EXITMENULOOP:
      b_.Menus().HookOff();
      GiveKeyboardBack();
      return std::nullopt;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (MenuKey(static_cast<uint32_t>(wp), CurrentModifiers())) return 0;
      return std::nullopt;
    case WM_DPICHANGED: {
      // The window's own placement wins over the system's suggestion, so a
      // window moved onto a monitor of another scale keeps the asked size.
      RECT r = placing_ ? *placing_ : *reinterpret_cast<const RECT*>(lp);
      User32().SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                            SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    default:
      return std::nullopt;
  }
}

void NativeWindow::OnSize(WPARAM kind) {
  if (reframing_ || closed_) return;
  host_->Resize(ClientRect());
  if (kind != SIZE_MINIMIZED) {
    LayoutTitleBar();
    if (!vibrancy_.empty()) ExtendGlass(false);
  }
  switch (kind) {
    case SIZE_RESTORED:
      if (state_ == 1) {
        state_ = 0;
        h_->Restored();
      } else if (state_ == 2) {
        state_ = 0;
        h_->Unmaximized();
      }
      break;
    case SIZE_MINIMIZED:
      if (state_ != 1) {
        state_ = 1;
        h_->Minimized();
      }
      break;
    case SIZE_MAXIMIZED:
      FitMaximizedToWork();
      if (state_ != 2) {
        bool was_minimized = state_ == 1;
        state_ = 2;
        if (was_minimized) h_->Restored();
        if (closed_) return;
        h_->Maximized();
      }
      break;
    default:
      break;
  }
  if (!closed_) h_->Resized();
}

LRESULT NativeWindow::OnNcCalcSize(WPARAM wp, LPARAM lp) {
  auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(lp);
  const RECT proposed = p->rgrc[0];
  NcCalcInput in;
  in.Proposed = FromRECT(proposed);
  in.Work = FromRECT(MonitorOfRect(proposed).Work);
  in.Maximized = MaximizedOrPending();
  in.Resizable = IsResizable();
  in.Frameless = frameless_;
  in.HiddenTitleBar = hidden_title_bar_;
  in.OsBuild = OsBuild();
  if (!in.Maximized && in.Resizable) {
    // The side and bottom borders stay the system's, so they resize.
    User32().DefWindowProcW(hwnd_, WM_NCCALCSIZE, wp, lp);
    in.DefaultClient = FromRECT(p->rgrc[0]);
  }
  p->rgrc[0] = ToRECT(NcCalcClient(in));
  return 0;
}

void NativeWindow::OnGetMinMaxInfo(MINMAXINFO* info) {
  TrackSizes t = TrackSizesAt(min_w_, min_h_, max_w_, max_h_, static_cast<int>(Dpi()));
  if (t.Min) {
    info->ptMinTrackSize.x = static_cast<LONG>(t.Min->Width);
    info->ptMinTrackSize.y = static_cast<LONG>(t.Min->Height);
  }
  if (t.MaxWidth) info->ptMaxTrackSize.x = static_cast<LONG>(*t.MaxWidth);
  if (t.MaxHeight) info->ptMaxTrackSize.y = static_cast<LONG>(*t.MaxHeight);
}

void NativeWindow::OnWindowPosChanging(WINDOWPOS* pos) {
  // A maximized window without a maximize box is laid over the whole monitor
  // by the system; keep it off the taskbar.
  if (!full_screen_ && !HasStyle(WS_MAXIMIZEBOX) && User32().IsZoomed(hwnd_) &&
      !(pos->flags & SWP_NOSIZE) && !(pos->flags & SWP_NOMOVE)) {
    RECT proposed{pos->x, pos->y, pos->x + pos->cx, pos->y + pos->cy};
    MonitorAreas m = MonitorOfRect(proposed);
    if (auto mapped = MapOverhangToWork(FromRECT(proposed), FromRECT(m.Bounds), FromRECT(m.Work))) {
      pos->x = static_cast<int>(mapped->X);
      pos->y = static_cast<int>(mapped->Y);
      pos->cx = static_cast<int>(mapped->Width);
      pos->cy = static_cast<int>(mapped->Height);
    }
  }
  // Not movable keeps the user (and the system) from moving it; the window's
  // own placement (SetBounds, Center, initial placement) still applies.
  if (!movable_ && !placing_) pos->flags |= SWP_NOMOVE;
}

void NativeWindow::OnActivate(WPARAM wp) {
  bool active = LOWORD(wp) != WA_INACTIVE;
  bool changed = active != active_;
  active_ = active;
  if (changed && caption_) caption_->SetActive(active);
  if (active) {
    h_->Focused();
  } else {
    h_->Blurred();
  }
}

}  // namespace wisp::windows
