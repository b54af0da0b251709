#pragma once
// The arithmetic behind a native window's frame: how wide the border of a
// frameless window is, what client area WM_NCCALCSIZE answers, the track sizes
// of WM_GETMINMAXINFO, fitting a maximized window to the work area, layered
// alpha, DWM glass margins, backdrop types, corner radius and whether a window
// is created without a redirection bitmap.
//
// Each rule is a function of plain inputs so that it can be tested without a
// window; the Win32 window code gathers the inputs and applies the answer.
// Rectangles are pixels (platform::Rect: X, Y, Width, Height).
//
// Any thread (plain values).

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/geometry.h"
#include "windows/screen_model.h"

namespace wisp::windows {

// First build of Windows 11: rounded corners, caption colour, a frame drawn
// without the 1-pixel border of Windows 10.
constexpr uint32_t kWindows11Build = 22000;
// First build with DWMWA_SYSTEMBACKDROP_TYPE.
constexpr uint32_t kBackdropBuild = 22621;

// Windows 10 draws no visible border around a frameless window whose client
// area covers the whole frame, so a resizable one keeps 1 pixel of frame on the
// left, right and bottom to stay grabbable and outlined. Windows 11 draws the
// border itself.
int FrameBorder(bool frameless, bool flyout, bool resizable, uint32_t osBuild);

// The frame a frameless window or a hidden title bar adds around its content,
// given what AdjustWindowRectExForDpi adds without a menu (adjusted): nothing
// when not resizable; otherwise no caption on top (0, or 1 pixel for a hidden
// title bar on Windows 11, which keeps the top border line), and the frame
// border taken off the other three sides.
Insets FramelessFrame(const Insets& adjusted, bool resizable, bool hiddenTitleBar, uint32_t osBuild, int frameBorder);

// WM_NCCALCSIZE of a frameless window or a hidden title bar (first parameter
// non-zero, not in full screen).
struct NcCalcInput {
  platform::Rect Proposed{};       // the proposed window rectangle
  platform::Rect DefaultClient{};  // what the default procedure made of it (used when resizable)
  platform::Rect Work{};           // work area of the monitor under Proposed
  bool Maximized = false;          // or a maximize is pending
  bool Resizable = false;
  bool Frameless = false;  // false for a hidden title bar
  bool HiddenTitleBar = false;
  uint32_t OsBuild = 0;
};
// The client rectangle to answer: the work area when maximized (a maximized
// window's proposed rectangle overhangs the monitor by the invisible frame);
// the default client area with its top put back when resizable (the side and
// bottom borders stay system borders that resize the window); else the whole
// window.
platform::Rect NcCalcClient(const NcCalcInput& in);

// WM_GETMINMAXINFO: the DIP limits (0 = none) at the window's DPI. The minimum
// pair is set when either minimum is positive (the other becomes 0), each
// maximum only when positive.
struct TrackSizes {
  std::optional<platform::Size> Min;
  std::optional<int64_t> MaxWidth;
  std::optional<int64_t> MaxHeight;
  bool operator==(const TrackSizes&) const = default;
};
TrackSizes TrackSizesAt(int64_t minW, int64_t minH, int64_t maxW, int64_t maxH, int dpi);

// A maximized window without a maximize box: Windows sizes it to the whole
// monitor (plus the invisible frame). When proposed covers the whole monitor
// and the work area differs from it, the rectangle that hangs over the work
// area by the same amounts; else nothing.
std::optional<platform::Rect> MapOverhangToWork(const platform::Rect& proposed, const platform::Rect& monitor,
                                                const platform::Rect& work);
// After maximizing: the window rectangle that makes the visible frame (DWM's
// extended frame bounds, else the window rectangle itself) equal the work
// area; nothing when it already does.
std::optional<platform::Rect> FitVisibleFrameToWork(const platform::Rect& window, const platform::Rect& visible,
                                                    const platform::Rect& work);

// Layered windows: whether WS_EX_LAYERED is needed, and the constant alpha.
bool IsLayered(double opacity, bool ignoresMouse, bool hasInputRegion);
// round(255 × opacity), adding 0.5 and truncating; opacity clamped to [0, 1].
uint8_t LayeredAlpha(double opacity);

// DWM margins (MARGINS: left, right, top, bottom widths); -1 on all four is
// "the whole window".
struct GlassMargins {
  int Left = 0;
  int Right = 0;
  int Top = 0;
  int Bottom = 0;
  bool operator==(const GlassMargins&) const = default;
};
// The glass behind a backdrop. A frameless window that is not a flyout, or a
// maximized framed window, grows it from the bottom over the client height
// (at least 1), which keeps DWM from drawing a caption; other windows take the
// whole sheet. No vibrancy, no glass.
GlassMargins BackdropGlass(bool hasVibrancy, bool frameless, bool flyout, bool maximized, bool fullScreen,
                           int64_t clientHeight);
// The 1-pixel extension that gives a frameless window (or hidden title bar)
// without vibrancy the system shadow: top 1 when the shadow is on and the frame
// border is 0; else all zero.
GlassMargins ShadowGlass(bool shadow, int frameBorder);

// DWMWA_SYSTEMBACKDROP_TYPE values.
enum class SystemBackdrop : int { None = 1, MainWindow = 2, Transient = 3, Tabbed = 4 };
// "" → None; "tabbed" → Tabbed; the popup-like names → Transient; "mica" and
// every other name → MainWindow.
SystemBackdrop BackdropOf(std::string_view vibrancy);

// DWMWA_NCRENDERING_POLICY values.
enum class NcRenderingPolicy : int { UseWindowStyle = 0, Disabled = 1 };
// A frameless transparent window (not a native surface): no non-client
// rendering unless a backdrop or a shadow needs DWM's frame. Nothing for other
// windows.
std::optional<NcRenderingPolicy> TransparentFramePolicy(bool frameless, bool transparent, bool surface,
                                                        bool hasVibrancy, bool shadow);
// WM_NCPAINT and WM_NCACTIVATE skip the default non-client painting exactly
// when nothing of DWM's frame is wanted (same condition as Disabled above).
bool SkipsNonClientPaint(bool frameless, bool transparent, bool surface, bool hasVibrancy, bool shadow);

struct CornerInput {
  uint32_t OsBuild = 0;
  bool Embedded = false;
  bool FullScreen = false;
  bool Maximized = false;
  bool Frameless = false;
  bool Panel = false;
  int64_t OptionRadius = 0;  // WindowOptions::CornerRadius
};
// The corner radius the system draws, in DIP: 8 on Windows 11 except where
// the corners are square (embedded, full screen, maximized, a frameless window
// that is neither a panel nor asked for round corners); 0 before.
int CornerRadius(const CornerInput& in);
// Whether NewWindow asks DWM for round corners (DWMWCP_ROUND): panels,
// frameless windows with a positive radius, flyouts with a shadow.
bool WantsRoundCorners(bool panel, bool frameless, int64_t optionRadius, bool flyout, bool shadow);

struct NoRedirectInput {
  bool Flyout = false;
  bool Transparent = false;
  bool Surface = false;
  bool HasVibrancy = false;
  bool HiddenTitleBar = false;
  uint32_t OsBuild = 0;
  bool CompositionAvailable = false;
};
// Whether the window is created with WS_EX_NOREDIRECTIONBITMAP, so that its
// content comes only through composition (transparency, backdrops).
bool DecideNoRedirect(const NoRedirectInput& in);

}  // namespace wisp::windows
