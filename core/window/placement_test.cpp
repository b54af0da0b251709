// Window placement math: flyouts, work areas, fit to content and web-view hit tests.
#include <cmath>

#include <gtest/gtest.h>

#include "core/window/fit.h"
#include "platform/flyout.h"
#include "platform/web_view_placement.h"
#include "platform/work_area.h"

namespace wisp {
namespace {

using platform::Display;
using platform::Flyout;
using platform::Rect;
using platform::Size;

TEST(Flyout, PlacesBelowAndFlipsAboveWhenItMustAndCan) {
  const Rect work{0, 0, 1000, 800};
  Flyout f;
  f.Side = Flyout::kBelow;
  f.Align = Flyout::kStart;
  f.Gap = 4;

  auto p = f.Place(Rect{100, 100, 50, 20}, Size{200, 300}, work);
  EXPECT_EQ(p.rect, (Rect{100, 124, 200, 300}));
  EXPECT_FALSE(p.flipped_y);

  // Near the bottom: below would leave the work area, above fits.
  p = f.Place(Rect{100, 700, 50, 20}, Size{200, 300}, work);
  EXPECT_EQ(p.rect, (Rect{100, 396, 200, 300}));
  EXPECT_TRUE(p.flipped_y);
  EXPECT_FALSE(p.flipped_x);

  // Neither side fits: stays below, clamped, and cut to what remains.
  p = f.Place(Rect{100, 400, 50, 20}, Size{200, 700}, work);
  EXPECT_FALSE(p.flipped_y);
  EXPECT_EQ(p.rect.Y, 100);
  EXPECT_EQ(p.rect.Height, 700);
  p = f.Place(Rect{100, 400, 50, 20}, Size{200, 900}, work);
  EXPECT_EQ(p.rect, (Rect{100, 0, 200, 800}));

  // End alignment that would leave on the left mirrors to start alignment.
  f.Align = Flyout::kEnd;
  p = f.Place(Rect{10, 100, 50, 20}, Size{200, 100}, work);
  EXPECT_TRUE(p.flipped_x);
  EXPECT_EQ(p.rect.X, 10);

  // Centred on the anchor with integer halves.
  f.Align = Flyout::kCentre;
  f.Side = Flyout::kRight;
  p = f.Place(Rect{100, 100, 51, 21}, Size{30, 11}, work);
  EXPECT_EQ(p.rect, (Rect{155, 105, 30, 11}));
}

TEST(Flyout, Gravities) {
  Flyout f;
  f.Gap = 6;
  f.Align = Flyout::kEnd;
  struct Case {
    int64_t side;
    platform::Gravity primary, flipped;
    platform::Point offset;
  } cases[] = {
      {Flyout::kBelow, {1, 1}, {1, -1}, {0, 6}},
      {Flyout::kAbove, {1, -1}, {1, 1}, {0, -6}},
      {Flyout::kRight, {1, 1}, {-1, 1}, {6, 0}},
      {Flyout::kLeft, {-1, 1}, {1, 1}, {-6, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.side);
    f.Side = c.side;
    auto g = f.Gravities();
    EXPECT_EQ(g.primary, c.primary);
    EXPECT_EQ(g.flipped, c.flipped);
    EXPECT_EQ(g.offset, c.offset);
  }
}

TEST(WorkArea, LargestOverlapThenNearestDisplay) {
  std::vector<Display> displays(2);
  displays[0].Bounds = {0, 0, 1920, 1080};
  displays[0].WorkArea = {0, 0, 1920, 1040};
  displays[1].Bounds = {1920, 0, 1280, 1024};
  displays[1].WorkArea = {1920, 0, 1280, 984};

  EXPECT_EQ(platform::WorkAreaFor({1800, 100, 400, 300}, displays), displays[1].WorkArea);
  EXPECT_EQ(platform::WorkAreaFor({1700, 100, 400, 300}, displays), displays[0].WorkArea);
  // On no display at all: the display nearest to the rectangle's centre.
  EXPECT_EQ(platform::WorkAreaFor({4000, 200, 100, 100}, displays), displays[1].WorkArea);
  EXPECT_EQ(platform::WorkAreaFor({-900, 2000, 100, 100}, displays), displays[0].WorkArea);
  // A one-pixel-high rectangle still overlaps; an empty one does not.
  EXPECT_EQ(platform::WorkAreaFor({2000, 10, 10, 1}, displays), displays[1].WorkArea);
  EXPECT_EQ(platform::WorkAreaFor({1, 1, 1, 1}, {}), (Rect{}));
}

TEST(Fit, Table) {
  struct Case {
    const char* name;
    FitMeasure m;
    Size min, max;
    double zoom;
    Size avail;
    std::optional<Size> want;
  } cases[] = {
      {"tolerance", {300.004, 200, 0, 0}, {}, {}, 1, {}, Size{300, 200}},
      {"just over tolerance", {300.01, 200, 0, 0}, {}, {}, 1, {}, Size{301, 200}},
      {"zoom", {100, 50, 0, 0}, {}, {}, 1.5, {}, Size{150, 75}},
      {"zero zoom is one", {100, 50, 0, 0}, {}, {}, 0, {}, Size{100, 50}},
      {"min raises", {10, 10, 0, 0}, {200, 100}, {}, 1, {}, Size{200, 100}},
      {"max lowers, scrollbar added", {300, 900, 15, 0}, {}, {400, 500}, 1, {}, Size{315, 500}},
      {"available caps height", {300, 900, 15, 0}, {}, {}, 1, {1000, 600}, Size{315, 600}},
      {"available caps width", {3000, 10, 0, 0}, {}, {}, 1, {1000, 600}, Size{1000, 10}},
      {"horizontal scrollbar height", {100, 100, 0, 12}, {}, {}, 1, {}, Size{100, 112}},
      {"empty page is one pixel", {0, 0, 0, 0}, {}, {}, 1, {}, Size{1, 1}},
      {"huge is bounded", {1e9, 1e9, 0, 0}, {}, {}, 1, {}, Size{65536, 65536}},
      {"negative", {-1, 10, 0, 0}, {}, {}, 1, {}, std::nullopt},
      {"not a number", {10, std::nan(""), 0, 0}, {}, {}, 1, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FitContentSize(c.m, c.min, c.max, c.zoom, c.avail), c.want);
  }
  EXPECT_EQ(AvailableContentSize({0, 0, 1920, 1040}, {10, 10, 816, 639}, {18, 41, 800, 600}),
            (Size{1904, 1001}));
  EXPECT_EQ(AvailableContentSize({}, {10, 10, 816, 639}, {18, 41, 800, 600}), (Size{}));
}

TEST(WebViewPlacement, LayoutScaleAndCorners) {
  platform::WebViewPlacement p;
  p.Frame = {10, 10, 200, 100};
  p.Clip = {10, 10, 200, 100};
  EXPECT_EQ(p.Size(), (std::array<double, 2>{200, 100}));
  EXPECT_EQ(p.Scale(), (std::array<double, 2>{1, 1}));
  EXPECT_TRUE(p.At(10, 10));
  EXPECT_FALSE(p.At(210, 50));  // right edge is outside
  EXPECT_FALSE(p.At(50, 110));  // bottom edge is outside
  p.Covers.push_back({50, 50, 10, 10});
  EXPECT_FALSE(p.At(55, 55));

  p.Width = 400;
  p.Height = 50;
  EXPECT_EQ(p.Scale(), (std::array<double, 2>{0.5, 2}));
  EXPECT_EQ(p.ToPage(110, 60), (std::array<double, 2>{200, 25}));

  const std::array<double, 4> r10 = {10, 10, 10, 10};
  EXPECT_FALSE(platform::InsideCorners(100, 100, 1, 1, r10));
  EXPECT_TRUE(platform::InsideCorners(100, 100, 10, 10, r10));
  EXPECT_FALSE(platform::InsideCorners(100, 100, 99, 99, r10));
  EXPECT_TRUE(platform::InsideCorners(100, 100, 50, 0, r10));
}

}  // namespace
}  // namespace wisp
