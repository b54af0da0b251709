/*
 * Checks the pixel and DIP arithmetic of ScreenModel without touching the system, on a fixed
 * layout of a 96 DPI primary monitor with a 144 DPI monitor to its left. The fixture builds that
 * model once, with the primary as index 0. The tests cover the rounding helpers, the base DPI and
 * DIP origins, the display list handed to the core, and rectangle and point conversion on a given
 * display. They also cover choosing a display for a pixel or DIP rectangle, restoring saved window
 * bounds and placing a new window.
 */
#include "windows/screen_model.h"

#include <gtest/gtest.h>

#include "windows/logic_test_print.h"

namespace wisp::windows {
namespace {

using platform::Point;
using platform::Rect;
using platform::Size;

// The primary monitor at 100 % with a taskbar at the bottom, and a 150 %
// monitor to its left, so every pixel of the second one is negative.
DisplayInfo Primary96() { return {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96, 1, "\\\\.\\DISPLAY1", true}; }
// Fields run bounds, work area, DPI, ID, name and primary flag. At 144 DPI the 2880 x 1620 pixels
// are 1920 x 1080 DIPs, and the 1560-pixel work height is 1040 DIPs.
DisplayInfo Left144() { return {{-2880, 0, 2880, 1620}, {-2880, 0, 2880, 1560}, 144, 2, "\\\\.\\DISPLAY2"}; }

class ScreenModelTest : public ::testing::Test {
 protected:
  // Enumeration order fixes the indices: the primary is 0 and the left monitor is 1.
  ScreenModel mixed_{{Primary96(), Left144()}};
};

// RoundScale gives v * num / den rounded half up, towards positive infinity, even for negative
// values. For example, -3 / 2 = -1.5 gives -1, 601 * 96 / 144 = 400.67 gives 401, and -2879 * 96 /
// 144 = -1919.33 gives -1919.
TEST(ScreenRounding, RoundsHalfUpAlsoBelowZero) {
  struct Case {
    int64_t v, num, den, want;
  } cases[] = {
      {3, 1, 2, 2},        {-3, 1, 2, -1},          {5, 1, 2, 3},    {-5, 1, 2, -2}, {1, 96, 144, 1}, {-1, 96, 144, -1},
      {601, 96, 144, 401}, {-2879, 96, 144, -1919}, {0, 96, 144, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RoundScale(c.v, c.num, c.den), c.want) << c.v << " * " << c.num << " / " << c.den;
  }
  // MulDivDip scales a DIP length to the given DPI with the same rounding. For example, 46 * 120 /
  // 96 = 57.5 gives 58, and 1 * 144 / 96 = 1.5 gives 2.
  struct Dip {
    int64_t v;
    int dpi;
    int64_t want;
  } dips[] = {{46, 96, 46}, {46, 144, 69}, {46, 120, 58}, {1, 144, 2}, {8, 192, 16}, {16, 144, 24}};
  for (const auto& c : dips) EXPECT_EQ(MulDivDip(c.v, c.dpi), c.want) << c.v << " at " << c.dpi;
}

// With no displays, the second constructor argument is the base DPI; the fixture's one-argument
// constructor relies on a default for it.
TEST_F(ScreenModelTest, BaseDpiIsTheSmallestOrTheSystemDpi) {
  EXPECT_EQ(mixed_.BaseDpi(), 96);
  EXPECT_EQ(ScreenModel({}, 120).BaseDpi(), 120);
  DisplayInfo right192{{2880, 0, 3840, 2160}, {2880, 0, 3840, 2100}, 192, 3};
  // The base DPI is 144 here, so the second origin is 2880 * 96 / 144 = 1920. Its 3840 x 2160
  // pixels at 192 DPI become 1920 x 1080 DIPs.
  ScreenModel high({{{0, 0, 2880, 1620}, {0, 0, 2880, 1560}, 144, 1}, right192}, 96);
  EXPECT_EQ(high.BaseDpi(), 144);
  // DIP origins scale by 96 / base: the arrangement stays, the monitors do not
  // overlap in DIPs.
  EXPECT_EQ(high.DipOrigin(1), (Point{1920, 0}));
  EXPECT_EQ(high.DipBounds(0), (Rect{0, 0, 1920, 1080}));
  EXPECT_EQ(high.DipBounds(1), (Rect{1920, 0, 1920, 1080}));
  // With base 96 the left origin stays at -2880, but the monitor is only 1920 DIPs wide. It
  // therefore ends at -960, which leaves a DIP gap from -960 to 0 before the primary.
  EXPECT_EQ(mixed_.DipOrigin(1), (Point{-2880, 0}));
  EXPECT_EQ(mixed_.DipBounds(1), (Rect{-2880, 0, 1920, 1080}));
  EXPECT_EQ(mixed_.DipWork(0), (Rect{0, 0, 1920, 1040}));
}

// Each display reaches the core with DIP bounds and work area and ScaleFactor = DPI / 96. The left
// work height is 1560 * 96 / 144 = 1040.
TEST_F(ScreenModelTest, DisplaysForTheCoreAreInDip) {
  auto displays = mixed_.PlatformDisplays();
  ASSERT_EQ(displays.size(), 2u);
  EXPECT_EQ(displays[0].ID, 1);
  EXPECT_EQ(displays[0].Label, "\\\\.\\DISPLAY1");
  EXPECT_TRUE(displays[0].Primary);
  EXPECT_EQ(displays[0].ScaleFactor, 1.0);
  EXPECT_EQ(displays[1].ID, 2);
  EXPECT_FALSE(displays[1].Primary);
  EXPECT_EQ(displays[1].Bounds, (Rect{-2880, 0, 1920, 1080}));
  EXPECT_EQ(displays[1].WorkArea, (Rect{-2880, 0, 1920, 1040}));
  EXPECT_EQ(displays[1].ScaleFactor, 1.5);
}

// Positions are converted as an offset from the display's pixel origin, scaled by 96 / DPI, and
// added to its DIP origin. For example, x = -2580 is 300 px in, which is 200 DIPs, giving -2680. A
// height of 601 is 400.67, which gives 401. Pixel -1 is 2879 px in, which is 1919.33 and gives
// 1919, so -961.
TEST_F(ScreenModelTest, ConvertsRectanglesAndPointsOnADisplay) {
  DisplayFrame left = mixed_.Frame(1);
  DisplayFrame primary = mixed_.Frame(0);
  struct Case {
    Rect px;
    const DisplayFrame* on;
    Rect dip;
  } cases[] = {
      {{-2580, 150, 900, 601}, &left, {-2680, 100, 600, 401}},
      {{-1, 0, 3, 3}, &left, {-961, 0, 2, 2}},
      {{-2881, -1, 1, 1}, &left, {-2881, -1, 1, 1}},
      {{100, 50, 560, 370}, &primary, {100, 50, 560, 370}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.px));
    EXPECT_EQ(ScreenModel::ToDip(c.px, *c.on), c.dip);
  }
  // Points floor: the pixel just left of the primary monitor is DIP -961 on
  // the 150 % monitor (-960.67 would round to -961 too; -962 shows the floor).
  EXPECT_EQ(ScreenModel::PointToDip(Point{-1, -1}, left), (Point{-961, -1}));
  // An offset of 2878 px is 1918.67 DIPs, which floors to 1918 and gives -962. A y of 1 px is
  // 0.67, which floors to 0.
  EXPECT_EQ(ScreenModel::PointToDip(Point{-2, 1}, left), (Point{-962, 0}));
  // Without a frame, the model finds the display itself; (-2, 1) lies on the left monitor.
  EXPECT_EQ(mixed_.PointToDip(Point{-2, 1}), (Point{-962, 0}));
  EXPECT_EQ(mixed_.PointToDip(Point{5, 7}), (Point{5, 7}));
}

// Every DIP rectangle and point must survive a trip to pixels and back on both displays, including
// coordinates off the display and below zero. Here -x / 3 truncates towards zero.
TEST_F(ScreenModelTest, DipRectanglesRoundTripThroughPixels) {
  for (int index : {0, 1}) {
    DisplayFrame d = mixed_.Frame(index);
    for (int64_t x : {-2881, -2880, -1500, -961, -1, 0, 1, 333, 1919}) {
      for (int64_t size : {1, 2, 3, 370, 561}) {
        Rect dip{x, -x / 3, size, size + 1};
        EXPECT_EQ(ScreenModel::ToDip(ScreenModel::ToPixels(dip, d), d), dip) << "display " << index << " x " << x;
        Point p{x, x / 2};
        EXPECT_EQ(ScreenModel::PointToDip(ScreenModel::PointToPixels(p, d), d), p) << "display " << index;
      }
    }
  }
}

// A display wins by the largest overlap area, and ties keep the lower index. With no overlap, the
// nearest display by squared distance wins. A display count of zero gives -1.
TEST_F(ScreenModelTest, ChoosesTheDisplayByOverlapThenDistance) {
  struct Case {
    const char* what;
    Rect px;
    int want;
  } cases[] = {
      {"inside the primary", {10, 10, 560, 370}, 0},
      {"more on the primary", {-100, 0, 300, 100}, 0},
      {"more on the left one", {-300, 0, 400, 100}, 1},
      {"equal overlap keeps enumeration order", {-100, 0, 200, 100}, 0},
      {"an empty rectangle counts as 1x1", {-5, 5, 0, 0}, 1},
      // dy 3920 to the primary; dx 100, dy 3380 to the left one.
      {"nearest by squared distance", {100, 5000, 10, 10}, 1},
      {"far right", {4000, 100, 10, 10}, 0},
  };
  // In the distance case the primary is 3920² = 15,366,400 away and the left monitor is 100² +
  // 3380² = 11,434,400, so the left one wins.
  for (const auto& c : cases) EXPECT_EQ(mixed_.DisplayOfPixelRect(c.px), c.want) << c.what;

  ScreenModel none({}, 120);
  EXPECT_EQ(none.DisplayOfPixelRect({0, 0, 10, 10}), -1);
  EXPECT_EQ(none.DisplayOfDipRect({0, 0, 10, 10}), -1);
  // Nothing to go on: the base DPI with origin 0.
  EXPECT_EQ(none.RectToDip({-10, 40, 120, 60}), (Rect{-8, 32, 96, 48}));
}

// DIP rectangles are converted on the display DisplayOfDipRect picks. On the left monitor, x =
// -2000 is 880 DIPs in, which is 1320 px, giving -1560. The gap rectangle is 1910 DIPs in, which
// is 2865 px, giving -15.
TEST_F(ScreenModelTest, ChoosesTheDisplayOfADipRectangle) {
  struct Case {
    const char* what;
    Rect dip;
    int want;
    Rect px;
  } cases[] = {
      {"on the primary", {100, 100, 560, 370}, 0, {100, 100, 560, 370}},
      {"on the left one", {-2000, 100, 560, 370}, 1, {-1560, 150, 840, 555}},
      // In the DIP gap beside the 150 % monitor: converted on either monitor
      // the rectangle lands on the other, so the first candidate (nearest in
      // DIPs) is kept.
      {"in the gap", {-970, 0, 20, 100}, 1, {-15, 0, 30, 150}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(mixed_.DisplayOfDipRect(c.dip), c.want);
    EXPECT_EQ(mixed_.RectToPixels(c.dip), c.px);
  }
  // The pixel result converts back to the same DIP rectangle on the left monitor.
  EXPECT_EQ(mixed_.RectToDip(Rect{-1560, 150, 840, 555}), (Rect{-2000, 100, 560, 370}));
}

// The saved pixel position is kept, with the option DIP size scaled to the found display's DPI.
// The result is nullopt when either size has a zero, or when less than 100 x 50 DIPs lies in a
// work area. A smaller window needs only its own size. For example, at x = 1820 the work area
// leaves 1920 - 1820 = 100 across, and at y = 990 it leaves 1040 - 990 = 50 down.
TEST_F(ScreenModelTest, RestoresSavedBoundsOnlyWhereEnoughOfThemIsVisible) {
  struct Case {
    const char* what;
    Rect saved;
    Size option;
    std::optional<Rect> want;
  } cases[] = {
      {"on the primary", {200, 100, 600, 400}, {560, 370}, Rect{200, 100, 560, 370}},
      {"on the 150 % monitor: option size at its DPI", {-2000, 100, 900, 600}, {560, 370}, Rect{-2000, 100, 840, 555}},
      {"a monitor that no longer exists", {5000, 100, 800, 600}, {560, 370}, std::nullopt},
      {"exactly 100 x 50 DIP on the work area", {1820, 990, 800, 600}, {800, 600}, Rect{1820, 990, 800, 600}},
      {"99 DIP across", {1821, 990, 800, 600}, {800, 600}, std::nullopt},
      {"49 DIP down (the taskbar is not work area)", {1820, 991, 800, 600}, {800, 600}, std::nullopt},
      {"a small window needs only its own size", {1860, 1000, 60, 40}, {60, 40}, Rect{1860, 1000, 60, 40}},
      // 150 x 75 pixels at 144 DPI.
      {"150 x 75 px on the 150 % work area", {-150, 1485, 900, 600}, {560, 370}, Rect{-150, 1485, 840, 555}},
      {"149 px across there", {-149, 1485, 900, 600}, {560, 370}, std::nullopt},
      {"no saved size", {200, 100, 0, 400}, {560, 370}, std::nullopt},
      {"no option size", {200, 100, 600, 400}, {560, 0}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RestoreSavedBounds(mixed_, c.saved, c.option), c.want) << c.what;
  }
  // With no displays nothing can be visible, so nothing is restored.
  EXPECT_EQ(RestoreSavedBounds(ScreenModel({}), {0, 0, 800, 600}, {800, 600}), std::nullopt);
}

// Saved bounds are used as they are, with their display's DPI, and override Center and Dip.
// Otherwise Center centres the scaled size on the primary's work area, or else the DIP rectangle
// is converted on its display. UseContentSize adds the FrameAt insets for the target DPI and keeps
// the position.
TEST_F(ScreenModelTest, PlacesNewWindows) {
  // At 144 DPI the frame adds 24 across and 58 down; at other DPIs it adds 16 and 39.
  auto frame = [](int dpi) { return dpi == 144 ? Insets{12, 46, 12, 12} : Insets{8, 31, 8, 8}; };
  // The primary (the monitor of pixel 0,0) is enumerated second.
  ScreenModel primary144(
      {{{2880, 0, 1920, 1080}, {2880, 0, 1920, 1040}, 96, 1}, {{0, 0, 2880, 1620}, {0, 0, 2880, 1560}, 144, 2}});
  // Centring on primary144's 2880 x 1560 work area gives (2880 - 840) / 2 = 1020 and (1560 - 555)
  // / 2 = 502. With the frame it gives (2880 - 864) / 2 = 1008 and (1560 - 613) / 2 = 473. On
  // mixed_ it gives (1920 - 560) / 2 = 680 and (1040 - 370) / 2 = 335.
  struct Case {
    const char* what;
    const ScreenModel* screen;
    InitialPlacementInput in;
    InitialPlacement want;
  } cases[] = {
      {"saved bounds as they are",
       &mixed_,
       {.SavedBounds = Rect{-2000, 100, 841, 556}, .Center = true, .Dip = {0, 0, 560, 370}},
       {{-2000, 100, 841, 556}, 144}},
      {"centred on the primary work area",
       &mixed_,
       {.Center = true, .Dip = {500, 500, 560, 370}},
       {{680, 335, 560, 370}, 96}},
      {"centred at 150 %: integer division",
       &primary144,
       {.Center = true, .Dip = {0, 0, 560, 370}},
       {{1020, 502, 840, 555}, 144}},
      {"content size at 150 % adds that DPI's frame",
       &primary144,
       {.Center = true, .Dip = {0, 0, 560, 370}, .UseContentSize = true, .FrameAt = frame},
       {{1008, 473, 864, 613}, 144}},
      {"options rectangle on the 150 % monitor",
       &mixed_,
       {.Dip = {-2000, 100, 560, 370}},
       {{-1560, 150, 840, 555}, 144}},
      {"content size keeps the position",
       &mixed_,
       {.Dip = {100, 100, 560, 370}, .UseContentSize = true, .FrameAt = frame},
       {{100, 100, 576, 409}, 96}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InitialPlacement got = PlaceInitially(*c.screen, c.in);
    EXPECT_EQ(got.Pixels, c.want.Pixels);
    EXPECT_EQ(got.Dpi, c.want.Dpi);
  }
}

}  // namespace
}  // namespace wisp::windows
