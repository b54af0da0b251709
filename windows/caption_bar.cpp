/*
 * Draws and drives the minimize, maximize and close buttons of a window whose title bar is hidden,
 * as a layered child window of that window. Create makes the child and registers the bar against
 * its handle. Layout works out which buttons show, places the child from the title-bar geometry
 * and calls Paint. Paint draws white glyphs into a DIB, hands it to ComposeCaption and pushes the
 * result with UpdateLayeredWindow. OnMessage answers hit tests with caption codes and keeps the
 * hot and pressed indexes that Paint reads, and a release over the pressed button becomes a
 * WM_SYSCOMMAND through Click. The NativeWindow part at the end reports title-bar metrics, builds
 * the script that gives them to the page, and passes layout changes on to the bar.
 */
#include "windows/caption_bar.h"

#include <windowsx.h>

#include <cstdio>
#include <cstring>
#include <span>
#include <string>

#include "base/json.h"
#include "base/system_dlls.h"
#include "windows/native_window.h"
#include "windows/screen_model.h"

namespace wisp::windows {

std::unique_ptr<CaptionBar> CaptionBar::Create(NativeWindow& window) {
  std::unique_ptr<CaptionBar> bar(new CaptionBar(window));
  // Seeded from the window so that the first Paint, reached through Layout, already uses the right
  // active or inactive glyph alpha.
  bar->active_ = window.IsActiveLook();
  // Zero size and no WS_VISIBLE keep the child hidden until Layout places it with SWP_SHOWWINDOW;
  // WS_EX_LAYERED is what lets Paint supply per-pixel alpha through UpdateLayeredWindow.
  bar->buttons_ = User32().CreateWindowExW(WS_EX_LAYERED, kCaptionClass, L"", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0,
                                           window.Hwnd(), nullptr, GetModuleHandleW(nullptr), nullptr);
  // On failure the bar is dropped here, and its destructor finds no child handle and no cached
  // fonts, so it does nothing.
  if (!bar->buttons_) {
    std::fprintf(stderr, "wisp: cannot create the window controls of a window with a hidden title bar\n");
    return nullptr;
  }
  // The route is keyed by the child handle, and the destructor removes it by that same handle.
  window.b_.AddRoute(RouteKind::kCaption, bar->buttons_, bar.get());
  return bar;
}

CaptionBar::~CaptionBar() {
  // The window is being cleaned up: the child goes with it.
  if (buttons_) w_.b_.RemoveRoute(buttons_);
  // Frees the font cached for each DPI the bar has painted at.
  for (auto& [dpi, f] : fonts_) Gdi32().DeleteObject(f.handle);
}

CaptionHitInput CaptionBar::HitInput() {
  // All sizes here are device pixels at the window's current DPI, the same units Paint lays its
  // cells out in, so hit areas match what is drawn.
  int dpi = static_cast<int>(w_.Dpi());
  return {.Shown = shown_,
          .ButtonWidth = MulDivDip(kCaptionButtonWidthDip, dpi),
          .Height = MulDivDip(TitleBarHeightDip(w_.opts_.TitleBarHeight), dpi),
          .MinimizeBox = w_.HasStyle(WS_MINIMIZEBOX),
          .MaximizeBox = w_.HasStyle(WS_MAXIMIZEBOX),
          .Closable = w_.closable_};
}

bool CaptionBar::Enabled(int index) {
  // Any index out of range, negative ones included, counts as disabled, so callers can pass
  // IndexAt's result straight in.
  if (index < 0 || index >= ShownCount()) return false;
  return IsButtonEnabled(shown_[index], w_.HasStyle(WS_MINIMIZEBOX), w_.HasStyle(WS_MAXIMIZEBOX), w_.closable_);
}

int CaptionBar::IndexAt(LPARAM screen_point) {
  // GET_X_LPARAM and GET_Y_LPARAM keep the sign, which matters for screen points on monitors left
  // of or above the primary one.
  POINT pt{GET_X_LPARAM(screen_point), GET_Y_LPARAM(screen_point)};
  // Non-client mouse messages carry screen coordinates, and the hit helpers work in the child's
  // client coordinates.
  User32().ScreenToClient(buttons_, &pt);
  return CaptionButtonIndexAt(pt.x, pt.y, HitInput());
}

void CaptionBar::Layout() {
  // With no child, a closed window or a minimized one there is nothing to place, and the last
  // layout stays as it is.
  if (!buttons_ || w_.IsClosed() || User32().IsIconic(w_.Hwnd())) return;
  shown_ = ShownButtons(w_.opts_.HideWindowButtons, w_.HasStyle(WS_MINIMIZEBOX), w_.HasStyle(WS_MAXIMIZEBOX));
  // When fewer buttons show than before, an old hot or pressed index could point past shown_;
  // resetting it to -1 keeps every index that Paint and Click use in range.
  if (hot_ >= ShownCount()) hot_ = -1;
  if (pressed_ >= ShownCount()) pressed_ = -1;
  RECT client = w_.ClientRect();
  TitleBarGeometry g = windows::LayoutTitleBar({.ClientWidth = client.right - client.left,
                                                .Dpi = static_cast<int>(w_.Dpi()),
                                                .HasCaptionBar = true,
                                                .ShownButtons = ShownCount(),
                                                .TitleBarHeight = w_.opts_.TitleBarHeight,
                                                .SystemResizeBorder = 0,
                                                .Resizable = w_.IsResizable(),
                                                .Maximized = w_.MaximizedOrPending(),
                                                .FullScreen = w_.full_screen_});
  // HWND_TOP keeps the child above its siblings, so the buttons stay over the page; the geometry
  // decides whether the child is shown or hidden.
  User32().SetWindowPos(buttons_, HWND_TOP, static_cast<int>(g.CaptionBar.X), static_cast<int>(g.CaptionBar.Y),
                        static_cast<int>(g.CaptionBar.Width), static_cast<int>(g.CaptionBar.Height),
                        SWP_NOACTIVATE | (g.CaptionBarShown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  // Repaints even when nothing moved, since the shown buttons or the maximize glyph may have
  // changed.
  Paint();
}

void CaptionBar::SetActive(bool active) {
  // Repeated notices of the same state are skipped, so they cause no repaint.
  if (active == active_) return;
  active_ = active;
  Paint();
}

HFONT CaptionBar::FontFor(int dpi, GlyphFont* kind) {
  // Fonts are cached per DPI, and a failed lookup is cached too, so the face probing below runs at
  // most once for each DPI.
  if (auto it = fonts_.find(dpi); it != fonts_.end()) {
    *kind = it->second.kind;
    return it->second.handle;
  }
  // Windows 11's icon font, else Windows 10's; the one GDI actually picked is
  // known by its face name (a missing face silently falls back).
  int height = -static_cast<int>(MulDivDip(kGlyphHeightDip, dpi));
  Font f;
  HDC dc = Gdi32().CreateCompatibleDC(nullptr);
  for (const char16_t* face : {kFluentIconsFace.data(), kMdl2AssetsFace.data()}) {
    HFONT h = Gdi32().CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                  CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH,
                                  reinterpret_cast<const wchar_t*>(face));
    if (!h) continue;
    wchar_t got[LF_FACESIZE] = {};
    HGDIOBJ old = Gdi32().SelectObject(dc, h);
    Gdi32().GetTextFaceW(dc, LF_FACESIZE, got);
    Gdi32().SelectObject(dc, old);
    std::u16string_view name(reinterpret_cast<const char16_t*>(got));
    // The Fluent face is kept only when GDI really chose it; the MDL2 face is the last try and is
    // kept whatever GDI matched, with its kind taken from the face name GDI reports.
    if (name == face || face == kMdl2AssetsFace.data()) {
      f = {h, GlyphFontOfFace(name)};
      break;
    }
    Gdi32().DeleteObject(h);
  }
  Gdi32().DeleteDC(dc);
  // If neither CreateFontW call succeeded, f keeps its null handle, and Paint then draws with the
  // DC's default font.
  fonts_[dpi] = f;
  *kind = f.kind;
  return f.handle;
}

void CaptionBar::Paint() {
  if (!buttons_ || w_.IsClosed()) return;
  int dpi = static_cast<int>(w_.Dpi());
  int64_t bw = MulDivDip(kCaptionButtonWidthDip, dpi);
  // The bitmap is exactly as wide as the shown buttons, one bw-wide cell each; with no buttons
  // shown the width is 0 and the check below skips painting.
  int width = static_cast<int>(bw * ShownCount());
  int height = static_cast<int>(MulDivDip(TitleBarHeightDip(w_.opts_.TitleBarHeight), dpi));
  if (width < 1 || height < 1) return;

  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  // A negative height makes the DIB top-down, the row order ComposeCaption expects.
  bi.bmiHeader.biHeight = -height;  // top-down
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  HDC dc = Gdi32().CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP bmp = Gdi32().CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bmp || !bits) {
    Gdi32().DeleteDC(dc);
    return;
  }
  // Zeroed so that every pixel no glyph touches reads as coverage 0 and composes to the plain
  // background.
  std::memset(bits, 0, static_cast<size_t>(width) * height * 4);
  HGDIOBJ old_bmp = Gdi32().SelectObject(dc, bmp);
  GlyphFont kind = GlyphFont::FluentIcons;
  HFONT font = FontFor(dpi, &kind);
  HGDIOBJ old_font = font ? Gdi32().SelectObject(dc, font) : nullptr;
  // White text makes every colour channel equal the glyph's coverage, and ComposeCaption reads
  // that coverage from the red byte.
  Gdi32().SetTextColor(dc, RGB(255, 255, 255));
  Gdi32().SetBkMode(dc, TRANSPARENT);
  const bool maximized = w_.MaximizedOrPending();
  for (int i = 0; i < ShownCount(); ++i) {
    // The maximize cell shows the restore glyph while the window is maximized or about to be.
    wchar_t glyph[2] = {static_cast<wchar_t>(GlyphOf(shown_[i], maximized)), 0};
    // Cell i spans x from i × bw to (i + 1) × bw, the same split ComposeCaption uses when it picks
    // button x / bw's colours.
    RECT cell{static_cast<LONG>(i * bw), 0, static_cast<LONG>((i + 1) * bw), height};
    User32().DrawTextW(dc, glyph, 1, &cell, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
  }
  // GDI may batch its drawing; flushing makes the glyphs land in bits before those bytes are read
  // directly.
  Gdi32().GdiFlush();
  // Rewrites the bitmap in place, from coverage to premultiplied BGRA, using the current hot,
  // pressed, theme and active state.
  ComposeCaption(std::span<uint8_t>(static_cast<uint8_t*>(bits), static_cast<size_t>(width) * height * 4), width,
                 height,
                 {.Shown = shown_,
                  .ButtonWidth = bw,
                  .Hot = hot_,
                  .Pressed = pressed_,
                  .MinimizeBox = w_.HasStyle(WS_MINIMIZEBOX),
                  .MaximizeBox = w_.HasStyle(WS_MAXIMIZEBOX),
                  .Closable = w_.closable_,
                  .Dark = IsDarkButtons(w_.ButtonsTheme(), w_.b_.Theme().IsDark()),
                  .Active = active_,
                  .Font = kind});
  SIZE size{width, height};
  POINT src{0, 0};
  // AC_SRC_ALPHA with a constant alpha of 255 leaves the per-pixel premultiplied alpha as the only
  // transparency, so the alpha-1 backgrounds still take the mouse.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  User32().UpdateLayeredWindow(buttons_, nullptr, nullptr, &size, dc, &src, 0, &blend, ULW_ALPHA);
  // The old objects are selected back in before the bitmap is deleted, because a GDI object should
  // not be deleted while it is selected into a DC.
  if (old_font) Gdi32().SelectObject(dc, old_font);
  Gdi32().SelectObject(dc, old_bmp);
  Gdi32().DeleteObject(bmp);
  Gdi32().DeleteDC(dc);
}

void CaptionBar::Click(int index) {
  // Disabled buttons are drawn but never act, and this check also rejects an index that is out of
  // range.
  if (!Enabled(index)) return;
  WPARAM command = SC_CLOSE;
  switch (shown_[index]) {
    case CaptionButton::Minimize:
      command = SC_MINIMIZE;
      break;
    case CaptionButton::Maximize:
      // The maximize button toggles: it restores when the window is maximized or about to be, and
      // maximizes otherwise.
      command = w_.MaximizedOrPending() ? SC_RESTORE : SC_MAXIMIZE;
      break;
    case CaptionButton::Close:
      command = SC_CLOSE;
      break;
  }
  // Sent, not posted, so the system command runs through the window's normal WM_SYSCOMMAND
  // handling before Click returns.
  User32().SendMessageW(w_.Hwnd(), WM_SYSCOMMAND, command, 0);
}

std::optional<LRESULT> CaptionBar::OnMessage(HWND, UINT msg, WPARAM, LPARAM lp) {
  // Once the window is closed, every message goes to the default handling.
  if (w_.IsClosed()) return std::nullopt;
  switch (msg) {
    case WM_NCHITTEST: {
      POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      User32().ScreenToClient(buttons_, &pt);
      // Caption codes instead of HTCLIENT let Windows treat the cells as real caption buttons;
      // every other point over the child is HTCLIENT.
      switch (CaptionBarHit(pt.x, pt.y, HitInput())) {
        case Hit::MinButton:
          return HTMINBUTTON;
        case Hit::MaxButton:
          return HTMAXBUTTON;
        case Hit::CloseButton:
          return HTCLOSE;
        default:
          return HTCLIENT;
      }
    }
    case WM_NCMOUSEMOVE: {
      int i = IndexAt(lp);
      int hot = Enabled(i) ? i : -1;
      // Leave tracking is armed once per hover. TME_NONCLIENT asks for WM_NCMOUSELEAVE, whose
      // handler clears tracking_ so that the next move arms it again.
      if (!tracking_) {
        TRACKMOUSEEVENT t{sizeof t, TME_LEAVE | TME_NONCLIENT, buttons_, 0};
        tracking_ = User32().TrackMouseEvent(&t) != FALSE;
      }
      // Repaints only when the highlighted button changes, not on every move.
      if (hot != hot_) {
        hot_ = hot;
        Paint();
      }
      return 0;
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: {
      int i = IndexAt(lp);
      // A press on a disabled button or off the buttons changes nothing, so the release that
      // follows cannot click.
      if (Enabled(i)) {
        pressed_ = i;
        hot_ = i;
        Paint();
      }
      return 0;
    }
    case WM_NCLBUTTONUP: {
      int i = IndexAt(lp);
      int was = pressed_;
      // The pressed look is cleared and painted before the command is sent, because that command
      // may minimize or close the window.
      pressed_ = -1;
      Paint();
      // A click needs the release over the same button that was pressed; pressing one button and
      // releasing over another does nothing.
      if (was >= 0 && i == was) Click(i);
      return 0;
    }
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
    case WM_NCRBUTTONDBLCLK:
      // Right-button messages over the buttons are answered here with 0 instead of going to the
      // default handling.
      return 0;
    case WM_NCMOUSELEAVE:
    case WM_MOUSELEAVE:
      // Leaving drops the hot and pressed state, so dragging out and back in and then releasing
      // gives no click, since pressed_ is then -1.
      tracking_ = false;
      hot_ = -1;
      pressed_ = -1;
      Paint();
      return 0;
    default:
      return std::nullopt;
  }
}

// --- The window's side -------------------------------------------------------

platform::TitleBar NativeWindow::TitleBar() {
  // A closed window reports empty metrics.
  if (IsClosed()) return {};
  return TitleBarMetrics(caption_ != nullptr, full_screen_, caption_ ? caption_->ShownCount() : 0,
                         opts_.TitleBarHeight);
}

std::string NativeWindow::TitleBarScript() {
  if (!caption_) return {};
  // The page gets the metrics in CSS pixels, as the bridge's own
  // "wisp:title-bar" event carries them.
  platform::TitleBar t = TitleBar();
  // A zoom of 0 or less counts as 1. Each metric is divided by the zoom: a 48-pixel height at zoom
  // 1.5 becomes 32 CSS pixels.
  double zoom = opts_.Zoom > 0 ? opts_.Zoom : 1;
  auto n = [zoom](int64_t v) { return json::FormatNumber(static_cast<double>(v) / zoom); };
  // The call is guarded by window.__wisp, so a page without that object simply skips it.
  return R"(window.__wisp&&window.__wisp.receive({"t":"event","n":"wisp:title-bar","p":{"height":)" + n(t.Height) +
         R"(,"left":)" + n(t.Left) + R"(,"right":)" + n(t.Right) + R"(,"bottom":)" + n(t.Bottom) + "}});";
}

void NativeWindow::LayoutTitleBar() {
  LayoutTopEdge();
  if (caption_) caption_->Layout();
}

void NativeWindow::CaptionChanged() {
  LayoutTopEdge();
  if (caption_) {
    caption_->Layout();
    // Layout runs first, so the ShownCount that TitleBar reads is current by the time
    // h_->TitleBarChanged is called.
    h_->TitleBarChanged();
  }
}

}  // namespace wisp::windows
