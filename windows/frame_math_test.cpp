/*
 * Checks each frame rule with tables of plain inputs and expected values, labelled by a
 * description or the inputs themselves so that a failure names its case. Two fixed builds
 * represent Windows 10 and Windows 11. The pixel values model a 96 DPI window on a 1920-wide
 * monitor, so each expected rectangle can be traced by hand.
 */
#include "windows/frame_math.h"

#include <gtest/gtest.h>

#include "windows/logic_test_print.h"

namespace wisp::windows {
namespace {

using platform::Rect;
using platform::Size;

// 19045 is below kWindows11Build and 22631 is above both kWindows11Build and kBackdropBuild, so
// each falls on one side of every build threshold.
constexpr uint32_t kWin10 = 19045;
constexpr uint32_t kWin11 = 22631;

// Builds 21999 and 22000 sit either side of kWindows11Build. Flyout, fixed-size and framed windows
// get 0 even on Windows 10.
TEST(FrameMath, FrameBorderOnlyForResizableFramelessWindowsOnWindows10) {
  struct Case {
    bool frameless, flyout, resizable;
    uint32_t build;
    int want;
  } cases[] = {
      {true, false, true, kWin10, 1},  {true, false, true, 21999, 1}, {true, false, true, 22000, 0},
      {true, false, false, kWin10, 0}, {true, true, true, kWin10, 0}, {false, false, true, kWin10, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FrameBorder(c.frameless, c.flyout, c.resizable, c.build), c.want)
        << c.frameless << c.flyout << c.resizable << " " << c.build;
  }
}

TEST(FrameMath, FramelessFrameDropsTheCaption) {
  Insets adjusted{8, 31, 8, 8};  // what a resizable captioned window adds at 96 DPI
  // Not resizable means no frame at all, whatever the build or border.
  EXPECT_EQ(FramelessFrame(adjusted, false, false, kWin10, 0), (Insets{}));
  // Border 1 on Windows 10 takes 8 − 1 = 7 per side, with top 0.
  EXPECT_EQ(FramelessFrame(adjusted, true, false, kWin10, 1), (Insets{7, 0, 7, 7}));
  EXPECT_EQ(FramelessFrame(adjusted, true, false, kWin11, 0), (Insets{8, 0, 8, 8}));
  // Only a hidden title bar on Windows 11 keeps 1 on top; on Windows 10 it stays 0.
  EXPECT_EQ(FramelessFrame(adjusted, true, true, kWin11, 0), (Insets{8, 1, 8, 8}));
  EXPECT_EQ(FramelessFrame(adjusted, true, true, kWin10, 0), (Insets{8, 0, 8, 8}));
}

TEST(FrameMath, NonClientCalculation) {
  const Rect work{0, 0, 1920, 1040};
  // The default procedure of a resizable window at 96 DPI: 8-pixel borders and
  // a 23-pixel caption below the 8-pixel top border.
  const Rect proposed{100, 100, 800, 600};
  // The proposed rectangle inset by 8 on left, right and bottom and by 31 on top: 100+8=108,
  // 100+31=131, 800−16=784, 600−39=561.
  const Rect def{108, 131, 784, 561};
  // Cases follow NcCalcClient's branches. The maximized case returns Work although DefaultClient
  // is the whole monitor; the last case is not resizable and returns Proposed although its default
  // client differs.
  struct Case {
    const char* what;
    NcCalcInput in;
    Rect want;
  } cases[] = {
      {"maximized: the work area, not the overhanging monitor rectangle",
       {.Proposed = {-8, -8, 1936, 1096},
        .DefaultClient = {0, 0, 1920, 1080},
        .Work = work,
        .Maximized = true,
        .Resizable = true,
        .Frameless = true,
        .OsBuild = kWin11},
       work},
      {"resizable on Windows 11: side and bottom borders stay, top goes",
       {.Proposed = proposed,
        .DefaultClient = def,
        .Work = work,
        .Resizable = true,
        .Frameless = true,
        .OsBuild = kWin11},
       {108, 100, 784, 592}},
      {"resizable on Windows 10: one pixel of border kept",
       {.Proposed = proposed,
        .DefaultClient = def,
        .Work = work,
        .Resizable = true,
        .Frameless = true,
        .OsBuild = kWin10},
       {107, 100, 786, 593}},
      {"hidden title bar on Windows 11 keeps the top line",
       {.Proposed = proposed,
        .DefaultClient = def,
        .Work = work,
        .Resizable = true,
        .HiddenTitleBar = true,
        .OsBuild = kWin11},
       {108, 101, 784, 591}},
      {"hidden title bar on Windows 10 has no frame border",
       {.Proposed = proposed,
        .DefaultClient = def,
        .Work = work,
        .Resizable = true,
        .HiddenTitleBar = true,
        .OsBuild = kWin10},
       {108, 100, 784, 592}},
      {"the installer's fixed 560x370 window: all client",
       {.Proposed = {680, 335, 560, 370},
        .DefaultClient = {683, 361, 554, 341},
        .Work = work,
        .Frameless = true,
        .OsBuild = kWin10},
       {680, 335, 560, 370}},
  };
  // Windows 11 keeps the default sides and moves the top to 100, for height 131+561−100=592.
  // Windows 10 adds 1 on left, right and bottom. A Windows 11 hidden title bar starts at 101 with
  // height 591.
  for (const auto& c : cases) EXPECT_EQ(NcCalcClient(c.in), c.want) << c.what;
}

TEST(FrameMath, TrackSizes) {
  struct Case {
    int64_t minW, minH, maxW, maxH;
    int dpi;
    TrackSizes want;
  } cases[] = {
      {0, 0, 0, 0, 96, {}},
      {400, 0, 0, 0, 96, {Size{400, 0}, std::nullopt, std::nullopt}},
      {0, 300, 0, 0, 144, {Size{0, 450}, std::nullopt, std::nullopt}},
      {401, 301, 801, 0, 144, {Size{602, 452}, 1202, std::nullopt}},
      {0, 0, 0, 500, 120, {std::nullopt, std::nullopt, 625}},
  };
  // Each DIP value scales by dpi/96: 300 at 144 gives 450 and 500 at 120 gives 625. 401, 301 and
  // 801 at 144 land on 602, 452 and 1202, halves rounded up. All zeros give an empty TrackSizes.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.minW << "," << c.minH << "," << c.maxW << "," << c.maxH << " @" << c.dpi);
    EXPECT_EQ(TrackSizesAt(c.minW, c.minH, c.maxW, c.maxH, c.dpi), c.want);
  }
}

TEST(FrameMath, MaximizedWithoutMaximizeBoxFitsTheWorkArea) {
  const Rect monitor{0, 0, 1920, 1080};
  const Rect work{0, 0, 1920, 1040};
  // Windows proposes the monitor plus the invisible 8-pixel frame.
  EXPECT_EQ(MapOverhangToWork({-8, -8, 1936, 1096}, monitor, work), (Rect{-8, -8, 1936, 1056}));
  // A monitor to the left at X −1920 is not covered by a rectangle starting at −8, so nothing is
  // mapped.
  EXPECT_EQ(MapOverhangToWork({-8, -8, 1936, 1096}, {-1920, 0, 1920, 1080}, {-1920, 40, 1920, 1040}), std::nullopt);
  // One pixel short of the monitor's bottom does not cover it.
  EXPECT_EQ(MapOverhangToWork({0, 0, 1920, 1079}, monitor, work), std::nullopt);
  // A work area equal to the monitor needs no remap.
  EXPECT_EQ(MapOverhangToWork({-8, -8, 1936, 1096}, monitor, monitor), std::nullopt);

  // Visible frame 7 pixels in from the window on the left, right and bottom.
  EXPECT_EQ(FitVisibleFrameToWork({-7, 0, 1934, 1087}, {0, 0, 1920, 1080}, work), (Rect{-7, 0, 1934, 1047}));
  // Once the visible frame equals work there is nothing to move.
  EXPECT_EQ(FitVisibleFrameToWork({-7, 0, 1934, 1047}, work, work), std::nullopt);
}

TEST(FrameMath, LayeredState) {
  struct Case {
    double opacity;
    uint8_t alpha;
  } cases[] = {{1, 255}, {0.999, 255}, {0.5, 128}, {0.1, 26}, {0, 0}, {-1, 0}, {2, 255}};
  // −1 and 2 show clamping to [0, 1]. 0.999 still rounds to 255, although that opacity alone makes
  // IsLayered true.
  for (const auto& c : cases) EXPECT_EQ(LayeredAlpha(c.opacity), c.alpha) << c.opacity;
  // Only opacity exactly 1 with neither mouse flag nor input region leaves the window unlayered.
  EXPECT_FALSE(IsLayered(1, false, false));
  EXPECT_TRUE(IsLayered(0.9, false, false));
  EXPECT_TRUE(IsLayered(1, true, false));
  EXPECT_TRUE(IsLayered(1, false, true));
}

TEST(FrameMath, GlassAndBackdrop) {
  EXPECT_EQ(BackdropGlass(false, true, false, false, false, 600), (GlassMargins{}));
  EXPECT_EQ(BackdropGlass(true, true, false, false, false, 600), (GlassMargins{.Bottom = 600}));
  // A client height of 0 still gives Bottom 1.
  EXPECT_EQ(BackdropGlass(true, true, false, false, false, 0), (GlassMargins{.Bottom = 1}));
  // A framed window that is maximized also grows from the bottom.
  EXPECT_EQ(BackdropGlass(true, false, false, true, false, 1000), (GlassMargins{.Bottom = 1000}));
  EXPECT_EQ(BackdropGlass(true, false, false, false, false, 600), (GlassMargins{-1, -1, -1, -1}));
  // A frameless flyout takes the whole sheet.
  EXPECT_EQ(BackdropGlass(true, true, true, false, false, 600), (GlassMargins{-1, -1, -1, -1}));
  // Full screen overrides frameless.
  EXPECT_EQ(BackdropGlass(true, true, false, false, true, 600), (GlassMargins{-1, -1, -1, -1}));
  EXPECT_EQ(ShadowGlass(true, 0), (GlassMargins{.Top = 1}));
  // Border 1, a resizable frameless window on Windows 10, means no shadow extension.
  EXPECT_EQ(ShadowGlass(true, 1), (GlassMargins{}));
  EXPECT_EQ(ShadowGlass(false, 0), (GlassMargins{}));

  struct Name {
    const char* name;
    SystemBackdrop want;
  } names[] = {{"", SystemBackdrop::None},
               {"tabbed", SystemBackdrop::Tabbed},
               {"mica", SystemBackdrop::MainWindow},
               {"under-window", SystemBackdrop::MainWindow},
               {"acrylic", SystemBackdrop::Transient},
               {"fullscreen-ui", SystemBackdrop::Transient},
               {"hud", SystemBackdrop::Transient},
               {"glass-clear", SystemBackdrop::Transient}};
  // "under-window" is not in the transient list, so it maps to MainWindow like "mica".
  for (const auto& n : names) EXPECT_EQ(BackdropOf(n.name), n.want) << n.name;

  using P = NcRenderingPolicy;
  // With neither vibrancy nor shadow the frame is disabled; either one alone switches to
  // UseWindowStyle.
  EXPECT_EQ(TransparentFramePolicy(true, true, false, false, false), P::Disabled);
  EXPECT_EQ(TransparentFramePolicy(true, true, false, true, false), P::UseWindowStyle);
  EXPECT_EQ(TransparentFramePolicy(true, true, false, false, true), P::UseWindowStyle);
  // A surface, or a window that is not transparent, gets no policy at all.
  EXPECT_EQ(TransparentFramePolicy(true, true, true, false, false), std::nullopt);
  EXPECT_EQ(TransparentFramePolicy(true, false, false, false, false), std::nullopt);
  // SkipsNonClientPaint is true only in the Disabled case and false once a shadow asks for DWM's
  // frame.
  EXPECT_TRUE(SkipsNonClientPaint(true, true, false, false, false));
  EXPECT_FALSE(SkipsNonClientPaint(true, true, false, false, true));
}

TEST(FrameMath, CornerRadius) {
  struct Case {
    const char* what;
    CornerInput in;
    int want;
  } cases[] = {
      {"framed on Windows 11", {.OsBuild = kWin11}, 8},
      {"Windows 10", {.OsBuild = kWin10}, 0},
      {"maximized", {.OsBuild = kWin11, .Maximized = true}, 0},
      {"full screen", {.OsBuild = kWin11, .FullScreen = true}, 0},
      {"embedded", {.OsBuild = kWin11, .Embedded = true}, 0},
      {"frameless (the installer)", {.OsBuild = kWin11, .Frameless = true}, 0},
      {"frameless asking for a radius", {.OsBuild = kWin11, .Frameless = true, .OptionRadius = 12}, 8},
      {"frameless panel", {.OsBuild = kWin11, .Frameless = true, .Panel = true}, 8},
  };
  // The frameless window asking for 12 still gets 8, the system radius, not the requested value.
  for (const auto& c : cases) EXPECT_EQ(CornerRadius(c.in), c.want) << c.what;
  // A panel alone, a frameless window with radius 4, or a flyout with a shadow each ask for round
  // corners. A frameless window with radius 0, or a flyout without a shadow, does not.
  EXPECT_TRUE(WantsRoundCorners(true, false, 0, false, false));
  EXPECT_TRUE(WantsRoundCorners(false, true, 4, false, false));
  EXPECT_FALSE(WantsRoundCorners(false, true, 0, false, false));
  EXPECT_TRUE(WantsRoundCorners(false, false, 0, true, true));
  EXPECT_FALSE(WantsRoundCorners(false, false, 0, true, false));
}

TEST(FrameMath, NoRedirectionBitmap) {
  struct Case {
    const char* what;
    NoRedirectInput in;
    bool want;
  } cases[] = {
      {"flyout with composition", {.Flyout = true, .CompositionAvailable = true}, true},
      {"flyout without composition", {.Flyout = true, .Transparent = true}, false},
      {"transparent page", {.Transparent = true}, true},
      {"transparent surface without composition", {.Transparent = true, .Surface = true}, false},
      {"transparent surface with composition",
       {.Transparent = true, .Surface = true, .CompositionAvailable = true},
       true},
      {"opaque, no vibrancy (the installer)", {.OsBuild = kWin11, .CompositionAvailable = true}, false},
      {"vibrancy before 22621", {.HasVibrancy = true, .OsBuild = 22000, .CompositionAvailable = true}, false},
      {"vibrancy, plain page", {.HasVibrancy = true, .OsBuild = 22621}, true},
      {"vibrancy, hidden title bar, no composition",
       {.HasVibrancy = true, .HiddenTitleBar = true, .OsBuild = 22621},
       false},
      {"vibrancy, hidden title bar, composition",
       {.HasVibrancy = true, .HiddenTitleBar = true, .OsBuild = 22621, .CompositionAvailable = true},
       true},
      {"vibrancy, surface, no composition", {.Surface = true, .HasVibrancy = true, .OsBuild = 22621}, false},
  };
  // Composition alone decides flyouts, even with Transparent set. Vibrancy before 22621 never
  // drops the bitmap. A plain page with vibrancy drops it without composition, while a hidden
  // title bar or a surface needs composition.
  for (const auto& c : cases) EXPECT_EQ(DecideNoRedirect(c.in), c.want) << c.what;
}

}  // namespace
}  // namespace wisp::windows
