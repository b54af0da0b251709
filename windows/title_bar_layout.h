#pragma once
// Layout and hit testing of the pieces a window without the system caption
// gets back: the transparent strip along the top edge that keeps the top
// border resizable, and the bar of three caption buttons a hidden title bar
// draws itself. Also the title-bar metrics reported to the page and the
// click-through test of input regions.
//
// Coordinates are pixels of the window's client area unless a name says DIP.
// The hit results are this file's own enum; the Win32 side maps them to HT*
// codes.
//
// Any thread (plain values).

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/geometry.h"

namespace wisp::windows {

enum class CaptionButton : int { Minimize = 0, Maximize = 1, Close = 2 };

constexpr int kCaptionButtonWidthDip = 46;
constexpr int kDefaultTitleBarHeightDip = 32;
constexpr int kTopCornerZoneDip = 16;
constexpr int kFallbackResizeBorderDip = 8;

// The buttons shown, in order: none when the options hide them; only close
// when the window has neither a minimize nor a maximize box; else all three.
std::vector<CaptionButton> ShownButtons(bool hideButtons, bool minimizeBox, bool maximizeBox);
// A button works when the window has its box (close: when closable).
bool IsButtonEnabled(CaptionButton b, bool minimizeBox, bool maximizeBox, bool closable);

// The options' TitleBarHeight, or 32 when 0.
int64_t TitleBarHeightDip(int64_t optionHeight);
// The top strip's height in pixels: the system's resize border at dpi
// (SM_CYSIZEFRAME + SM_CXPADDEDBORDER, pass 0 when unavailable) or 8 DIP.
int64_t ResizeBorderPx(int64_t systemBorder, int dpi);

// What a point of the strip or the bar stands for.
enum class Hit { Client, TopLeft, Top, TopRight, MinButton, MaxButton, CloseButton };

struct TitleBarGeometry {
  platform::Rect TopStrip{};  // client pixels
  bool TopStripShown = false;
  platform::Rect CaptionBar{};  // client pixels; empty without a caption bar
  bool CaptionBarShown = false;
  int64_t ButtonWidth = 0;  // pixels
  bool operator==(const TitleBarGeometry&) const = default;
};

struct TitleBarLayoutInput {
  int64_t ClientWidth = 0;  // pixels
  int Dpi = 96;
  bool HasCaptionBar = false;  // a hidden title bar
  int ShownButtons = 0;
  int64_t TitleBarHeight = 0;      // the options' value (DIP, 0 = default)
  int64_t SystemResizeBorder = 0;  // pixels, 0 when unavailable
  bool Resizable = false;
  bool Maximized = false;  // or a maximize is pending
  bool FullScreen = false;
};
// The strip sits at the top, the full width less the caption bar, as high as
// the resize border; it is shown only while the window can be resized from
// there (resizable, not maximized, not full screen). The bar sits at the top
// right, 46 DIP per button by the title-bar height, hidden in full screen or
// without buttons.
TitleBarGeometry LayoutTitleBar(const TitleBarLayoutInput& in);

// Hit test of the top strip (x in client pixels): the corner zones resize
// diagonally; where the caption bar ends the strip, its right end is plain top.
Hit TopStripHit(int64_t x, int64_t stripWidth, int64_t clientWidth, int dpi);

// Hit test of the caption bar (x, y in the bar's pixels): the button under the
// point when it is enabled, else Client. The maximize button answering as such
// is what lets Windows 11 offer snap layouts.
struct CaptionHitInput {
  std::vector<CaptionButton> Shown{};
  int64_t ButtonWidth = 0;  // pixels
  int64_t Height = 0;       // pixels
  bool MinimizeBox = false;
  bool MaximizeBox = false;
  bool Closable = false;
};
Hit CaptionBarHit(int64_t x, int64_t y, const CaptionHitInput& in);
// The index into Shown of the button under x, or -1.
int CaptionButtonIndexAt(int64_t x, int64_t y, const CaptionHitInput& in);

// The metrics the page receives: zero without a caption bar, in full screen or
// with no buttons; else the title-bar height and the buttons' band on the
// right, in DIP.
platform::TitleBar TitleBarMetrics(bool hasCaptionBar, bool fullScreen, int shownButtons, int64_t optionHeight);

// Whether a cursor at client pixel px is inside one of the input-region
// rectangles (DIP, client coordinates; right and bottom edges outside).
bool InputRegionContains(const std::vector<platform::Rect>& region, const platform::Point& clientPx, int dpi);

}  // namespace wisp::windows
