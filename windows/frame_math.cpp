/*
 * Pure functions that turn window options, the OS build and pixel rectangles into frame decisions:
 * border width, the WM_NCCALCSIZE client rectangle, DPI-scaled track sizes, maximized fits to the
 * work area, layered alpha, DWM glass margins, backdrop type, non-client policy, corner radius and
 * the redirection-bitmap choice. None keeps state. NcCalcClient reuses FrameBorder and
 * SkipsNonClientPaint reuses TransparentFramePolicy, so each pair answers from one rule.
 */
#include "windows/frame_math.h"

#include <algorithm>
#include <cmath>

namespace wisp::windows {
namespace {

using platform::Rect;

int64_t Right(const Rect& r) { return r.X + r.Width; }
int64_t Bottom(const Rect& r) { return r.Y + r.Height; }

// r grown by the given amounts on each side.
Rect Grow(const Rect& r, int64_t left, int64_t top, int64_t right, int64_t bottom) {
  // Left and top move the origin back and widen by the same amount, so the right and bottom edges
  // stay put. A negative amount shrinks that side instead.
  return {r.X - left, r.Y - top, r.Width + left + right, r.Height + top + bottom};
}

}  // namespace

int FrameBorder(bool frameless, bool flyout, bool resizable, uint32_t osBuild) {
  // Only a resizable, frameless non-flyout before kWindows11Build gets 1; e.g. build 19045 gives 1
  // and 22000 gives 0.
  return (frameless && !flyout && resizable && osBuild < kWindows11Build) ? 1 : 0;
}

Insets FramelessFrame(const Insets& adjusted, bool resizable, bool hiddenTitleBar, uint32_t osBuild, int frameBorder) {
  if (!resizable) return {};
  // adjusted.Top, the caption, is never used: adjusted {8, 31, 8, 8} with frameBorder 1 gives {7,
  // 0, 7, 7}.
  return {adjusted.Left - frameBorder, (hiddenTitleBar && osBuild >= kWindows11Build) ? 1 : 0,
          adjusted.Right - frameBorder, adjusted.Bottom - frameBorder};
}

Rect NcCalcClient(const NcCalcInput& in) {
  if (in.Maximized) return in.Work;
  if (!in.Resizable) return in.Proposed;
  Rect c = in.DefaultClient;
  // The bottom edge is taken before c.Y moves, so raising the top grows Height instead of shifting
  // the rectangle.
  int64_t bottom = Bottom(c);
  // The top goes back to the proposed edge, dropping the caption and top border that the default
  // procedure reserved.
  c.Y = in.Proposed.Y;
  // Windows 11 draws its top border line inside the window; keeping that one
  // pixel out of the client area keeps the line visible above the page.
  if (in.HiddenTitleBar && in.OsBuild >= kWindows11Build) c.Y += 1;
  c.Height = bottom - c.Y;
  int64_t border = FrameBorder(in.Frameless, false, in.Resizable, in.OsBuild);
  // A hidden title bar passes Frameless false and so gets border 0. On Windows 10 a frameless
  // window reaches 1 pixel into each side and the bottom: {108,100,784,592} becomes
  // {107,100,786,593}.
  return Grow(c, border, 0, border, border);
}

TrackSizes TrackSizesAt(int64_t minW, int64_t minH, int64_t maxW, int64_t maxH, int dpi) {
  TrackSizes t;
  // Min is filled when either minimum is positive, and the unset one stays 0.
  if (minW > 0 || minH > 0) {
    t.Min = platform::Size{minW > 0 ? MulDivDip(minW, dpi) : 0, minH > 0 ? MulDivDip(minH, dpi) : 0};
  }
  if (maxW > 0) t.MaxWidth = MulDivDip(maxW, dpi);
  if (maxH > 0) t.MaxHeight = MulDivDip(maxH, dpi);
  return t;
}

std::optional<Rect> MapOverhangToWork(const Rect& proposed, const Rect& monitor, const Rect& work) {
  // Proposed must reach past every monitor edge; one pixel short on any side returns nothing.
  bool covers = proposed.X <= monitor.X && proposed.Y <= monitor.Y && Right(proposed) >= Right(monitor) &&
                Bottom(proposed) >= Bottom(monitor);
  if (!covers || work == monitor) return std::nullopt;
  // Each side keeps its overhang: monitor {0,0,1920,1080}, proposed {-8,-8,1936,1096} and work
  // {0,0,1920,1040} give 8 on each side, so {-8,-8,1936,1056}.
  return Grow(work, monitor.X - proposed.X, monitor.Y - proposed.Y, Right(proposed) - Right(monitor),
              Bottom(proposed) - Bottom(monitor));
}

std::optional<Rect> FitVisibleFrameToWork(const Rect& window, const Rect& visible, const Rect& work) {
  if (visible == work) return std::nullopt;
  // The gaps between window and visible frame are put around work: window {-7,0,1934,1087} and
  // visible {0,0,1920,1080} give gaps of 7, 0, 7 and 7, so {-7,0,1934,1047} for a 1040-pixel work
  // area.
  return Grow(work, visible.X - window.X, visible.Y - window.Y, Right(window) - Right(visible),
              Bottom(window) - Bottom(visible));
}

bool IsLayered(double opacity, bool ignoresMouse, bool hasInputRegion) {
  return opacity < 1 || ignoresMouse || hasInputRegion;
}

uint8_t LayeredAlpha(double opacity) {
  // The negated test also catches NaN: NaN becomes fully opaque and negatives become 0.
  if (!(opacity >= 0)) opacity = std::isnan(opacity) ? 1 : 0;
  opacity = std::min(opacity, 1.0);
  // Adding 0.5 before truncation rounds to nearest: 0.5 gives 128, 0.1 gives 26 and 0.999 gives
  // 255.
  return static_cast<uint8_t>(255 * opacity + 0.5);
}

GlassMargins BackdropGlass(bool hasVibrancy, bool frameless, bool flyout, bool maximized, bool fullScreen,
                           int64_t clientHeight) {
  if (!hasVibrancy) return {};
  // Full screen always takes the whole sheet, even for a frameless or maximized window.
  bool from_bottom = ((frameless && !flyout) || (maximized && !frameless)) && !fullScreen;
  // Clamped to 1 so that a client of height 0 still gets a non-zero bottom margin.
  if (from_bottom) return {.Bottom = static_cast<int>(std::max<int64_t>(clientHeight, 1))};
  return {-1, -1, -1, -1};
}

GlassMargins ShadowGlass(bool shadow, int frameBorder) {
  // With the Windows 10 frame border of 1, no extension is made.
  if (shadow && frameBorder == 0) return {.Top = 1};
  return {};
}

SystemBackdrop BackdropOf(std::string_view vibrancy) {
  if (vibrancy.empty()) return SystemBackdrop::None;
  // Checked before the transient list. Any unlisted name, such as "mica" or "under-window", falls
  // through to MainWindow.
  if (vibrancy == "tabbed") return SystemBackdrop::Tabbed;
  static constexpr std::string_view kTransient[] = {"hud",     "menu",    "glass",     "sheet",       "acrylic",
                                                    "popover", "tooltip", "selection", "glass-clear", "fullscreen-ui"};
  if (std::find(std::begin(kTransient), std::end(kTransient), vibrancy) != std::end(kTransient)) {
    return SystemBackdrop::Transient;
  }
  return SystemBackdrop::MainWindow;
}

std::optional<NcRenderingPolicy> TransparentFramePolicy(bool frameless, bool transparent, bool surface,
                                                        bool hasVibrancy, bool shadow) {
  // A native surface, a framed window or an opaque one gets nullopt.
  if (!frameless || !transparent || surface) return std::nullopt;
  return (hasVibrancy || shadow) ? NcRenderingPolicy::UseWindowStyle : NcRenderingPolicy::Disabled;
}

bool SkipsNonClientPaint(bool frameless, bool transparent, bool surface, bool hasVibrancy, bool shadow) {
  // nullopt never equals Disabled, so windows without a policy return false.
  return TransparentFramePolicy(frameless, transparent, surface, hasVibrancy, shadow) == NcRenderingPolicy::Disabled;
}

int CornerRadius(const CornerInput& in) {
  if (in.OsBuild < kWindows11Build) return 0;
  if (in.Embedded || in.FullScreen || in.Maximized) return 0;
  // A frameless panel keeps 8 whatever OptionRadius is. Any positive OptionRadius also gives 8,
  // not the requested value.
  if (in.Frameless && !in.Panel && in.OptionRadius <= 0) return 0;
  return 8;
}

bool WantsRoundCorners(bool panel, bool frameless, int64_t optionRadius, bool flyout, bool shadow) {
  // Unlike CornerRadius, this consults neither the build nor the maximized, full-screen or
  // embedded state.
  return panel || (frameless && optionRadius > 0) || (flyout && shadow);
}

bool DecideNoRedirect(const NoRedirectInput& in) {
  // Flyouts depend only on composition, whatever their transparency.
  if (in.Flyout) return in.CompositionAvailable;
  // A transparent page always drops the bitmap; a transparent surface drops it only with
  // composition.
  if (in.Transparent) return in.Surface ? in.CompositionAvailable : true;
  if (!in.HasVibrancy || in.OsBuild < kBackdropBuild) return false;
  // A plain page with a backdrop drops it unconditionally, while a hidden title bar or a surface
  // waits for composition.
  if (!in.HiddenTitleBar && !in.Surface) return true;
  return in.CompositionAvailable;
}

}  // namespace wisp::windows
