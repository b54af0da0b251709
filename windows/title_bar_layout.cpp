/*
 * Pure geometry for the caption bar and the top resize strip. LayoutTitleBar places both in client
 * pixels. The hit tests map a point in either to a Hit; CaptionBarHit goes through
 * CaptionButtonIndexAt, then IsButtonEnabled. TitleBarMetrics reports the same band in DIP, and
 * InputRegionContains converts pixels back to DIP.
 */
#include "windows/title_bar_layout.h"

#include <algorithm>

#include "windows/screen_model.h"

namespace wisp::windows {

std::vector<CaptionButton> ShownButtons(bool hideButtons, bool minimizeBox, bool maximizeBox) {
  if (hideButtons) return {};
  // One box is enough for all three buttons; IsButtonEnabled then answers false for the missing
  // one.
  if (!minimizeBox && !maximizeBox) return {CaptionButton::Close};
  return {CaptionButton::Minimize, CaptionButton::Maximize, CaptionButton::Close};
}

bool IsButtonEnabled(CaptionButton b, bool minimizeBox, bool maximizeBox, bool closable) {
  switch (b) {
    case CaptionButton::Minimize:
      return minimizeBox;
    case CaptionButton::Maximize:
      return maximizeBox;
    case CaptionButton::Close:
      return closable;
  }
  return false;
}

int64_t TitleBarHeightDip(int64_t optionHeight) { return optionHeight > 0 ? optionHeight : kDefaultTitleBarHeightDip; }

int64_t ResizeBorderPx(int64_t systemBorder, int dpi) {
  return systemBorder > 0 ? systemBorder : MulDivDip(kFallbackResizeBorderDip, dpi);
}

TitleBarGeometry LayoutTitleBar(const TitleBarLayoutInput& in) {
  TitleBarGeometry g;
  // This is computed even without a caption bar. At 144 DPI, 46 DIP gives 69 pixels.
  g.ButtonWidth = MulDivDip(kCaptionButtonWidthDip, in.Dpi);
  int64_t bar_width = 0;
  if (in.HasCaptionBar) {
    bar_width = g.ButtonWidth * std::max(in.ShownButtons, 0);
    int64_t bar_height = MulDivDip(TitleBarHeightDip(in.TitleBarHeight), in.Dpi);
    g.CaptionBar = {in.ClientWidth - bar_width, 0, bar_width, bar_height};
    g.CaptionBarShown = !in.FullScreen && in.ShownButtons > 0;
  }
  // The strip ends where the bar begins, whether or not the bar is shown. It clamps at 0 when the
  // client is narrower than the bar.
  g.TopStrip = {0, 0, std::max<int64_t>(in.ClientWidth - bar_width, 0), ResizeBorderPx(in.SystemResizeBorder, in.Dpi)};
  g.TopStripShown = in.Resizable && !in.Maximized && !in.FullScreen;
  return g;
}

Hit TopStripHit(int64_t x, int64_t stripWidth, int64_t clientWidth, int dpi) {
  int64_t corner = MulDivDip(kTopCornerZoneDip, dpi);
  if (x < corner) return Hit::TopLeft;
  // When the caption buttons take the top right, the strip's end is not a
  // corner: the window's corner lies under the close button.
  if (stripWidth < clientWidth || x < clientWidth - corner) return Hit::Top;
  return Hit::TopRight;
}

int CaptionButtonIndexAt(int64_t x, int64_t y, const CaptionHitInput& in) {
  // The x < 0 check matters because integer division truncates toward zero: -1 / 69 would
  // otherwise give index 0.
  if (in.ButtonWidth <= 0 || x < 0 || y < 0 || y >= in.Height) return -1;
  int64_t i = x / in.ButtonWidth;
  // With 3 buttons of 69 pixels, x 206 gives index 2 and x 207 gives 3, which is past the end, so
  // -1.
  return i < static_cast<int64_t>(in.Shown.size()) ? static_cast<int>(i) : -1;
}

Hit CaptionBarHit(int64_t x, int64_t y, const CaptionHitInput& in) {
  int i = CaptionButtonIndexAt(x, y, in);
  if (i < 0) return Hit::Client;
  CaptionButton b = in.Shown[i];
  if (!IsButtonEnabled(b, in.MinimizeBox, in.MaximizeBox, in.Closable)) return Hit::Client;
  switch (b) {
    case CaptionButton::Minimize:
      return Hit::MinButton;
    case CaptionButton::Maximize:
      return Hit::MaxButton;
    case CaptionButton::Close:
      return Hit::CloseButton;
  }
  return Hit::Client;
}

platform::TitleBar TitleBarMetrics(bool hasCaptionBar, bool fullScreen, int shownButtons, int64_t optionHeight) {
  if (!hasCaptionBar || fullScreen || shownButtons <= 0) return {};
  int64_t h = TitleBarHeightDip(optionHeight);
  return {h, 0, int64_t{kCaptionButtonWidthDip} * shownButtons, h};
}

bool InputRegionContains(const std::vector<platform::Rect>& region, const platform::Point& clientPx, int dpi) {
  // At 144 DPI the scale is 1.5, so pixel 45 becomes DIP 30, outside a rectangle ending at 30. A
  // dpi of 0 or less counts as 96.
  double scale = dpi > 0 ? dpi / 96.0 : 1.0;
  double x = static_cast<double>(clientPx.X) / scale;
  double y = static_cast<double>(clientPx.Y) / scale;
  return std::any_of(region.begin(), region.end(), [&](const platform::Rect& r) {
    return x >= r.X && y >= r.Y && x < r.X + r.Width && y < r.Y + r.Height;
  });
}

}  // namespace wisp::windows
