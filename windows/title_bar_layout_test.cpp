/*
 * Table tests for the title-bar layout functions. The expected pixels follow from the 46 DIP
 * button width, 32 DIP default height, 16 DIP corner zone and 8 DIP fallback border, scaled by
 * dpi/96.
 */
#include "windows/title_bar_layout.h"

#include <gtest/gtest.h>

#include "windows/logic_test_print.h"

namespace wisp::windows {
namespace {

using platform::Point;
using platform::Rect;
using B = CaptionButton;

TEST(TitleBarLayout, ButtonsShownAndEnabled) {
  using List = std::vector<CaptionButton>;
  EXPECT_EQ(ShownButtons(true, true, true), List{});
  EXPECT_EQ(ShownButtons(false, false, false), List{B::Close});
  // Either box alone still shows all three buttons.
  EXPECT_EQ(ShownButtons(false, true, false), (List{B::Minimize, B::Maximize, B::Close}));
  EXPECT_EQ(ShownButtons(false, false, true), (List{B::Minimize, B::Maximize, B::Close}));

  EXPECT_TRUE(IsButtonEnabled(B::Minimize, true, false, false));
  // Enabling follows only the button's own flag: maximize stays off even though minimize and close
  // are on.
  EXPECT_FALSE(IsButtonEnabled(B::Maximize, true, false, true));
  EXPECT_TRUE(IsButtonEnabled(B::Close, false, false, true));
  EXPECT_FALSE(IsButtonEnabled(B::Close, true, true, false));
}

TEST(TitleBarLayout, PlacesTheStripAndTheBar) {
  struct Case {
    const char* what;
    TitleBarLayoutInput in;
    TitleBarGeometry want;
  } cases[] = {
      {"frameless resizable at 96 DPI, no system border",
       {.ClientWidth = 800, .Dpi = 96, .Resizable = true},
       {.TopStrip = {0, 0, 800, 8}, .TopStripShown = true, .ButtonWidth = 46}},
      {"hidden title bar at 144 DPI",
       {.ClientWidth = 1200,
        .Dpi = 144,
        .HasCaptionBar = true,
        .ShownButtons = 3,
        .SystemResizeBorder = 11,
        .Resizable = true},
       {.TopStrip = {0, 0, 993, 11},
        .TopStripShown = true,
        .CaptionBar = {993, 0, 207, 48},
        .CaptionBarShown = true,
        .ButtonWidth = 69}},
      {"close only, taller title bar, maximized",
       {.ClientWidth = 1000,
        .Dpi = 96,
        .HasCaptionBar = true,
        .ShownButtons = 1,
        .TitleBarHeight = 40,
        .Resizable = true,
        .Maximized = true},
       {.TopStrip = {0, 0, 954, 8}, .CaptionBar = {954, 0, 46, 40}, .CaptionBarShown = true, .ButtonWidth = 46}},
      {"full screen hides both",
       {.ClientWidth = 1920,
        .Dpi = 96,
        .HasCaptionBar = true,
        .ShownButtons = 3,
        .Resizable = true,
        .FullScreen = true},
       {.TopStrip = {0, 0, 1782, 8}, .CaptionBar = {1782, 0, 138, 32}, .ButtonWidth = 46}},
      {"the installer: frameless, fixed size",
       {.ClientWidth = 560, .Dpi = 96},
       {.TopStrip = {0, 0, 560, 8}, .ButtonWidth = 46}},
  };
  // At 144 DPI, buttons are 69 pixels and the bar is 3 × 69 = 207 wide at x 1200 − 207 = 993. 32
  // DIP becomes 48, and the system border 11 is used as given. Maximized hides only the strip.
  // Full screen hides both but still reports their rectangles. The fixed-size case computes an 8
  // pixel strip it never shows.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TitleBarGeometry got = LayoutTitleBar(c.in);
    EXPECT_EQ(got.TopStrip, c.want.TopStrip);
    EXPECT_EQ(got.TopStripShown, c.want.TopStripShown);
    EXPECT_EQ(got.CaptionBar, c.want.CaptionBar);
    EXPECT_EQ(got.CaptionBarShown, c.want.CaptionBarShown);
    EXPECT_EQ(got.ButtonWidth, c.want.ButtonWidth);
  }
}

TEST(TitleBarLayout, TopStripHitTest) {
  struct Case {
    int dpi;
    int64_t x, strip, client;
    Hit want;
  } cases[] = {
      // Frameless: the strip spans the whole width; 16 DIP corners.
      {96, 0, 800, 800, Hit::TopLeft},
      {96, 15, 800, 800, Hit::TopLeft},
      {96, 16, 800, 800, Hit::Top},
      {96, 783, 800, 800, Hit::Top},
      {96, 784, 800, 800, Hit::TopRight},
      {96, 799, 800, 800, Hit::TopRight},
      {144, 23, 1200, 1200, Hit::TopLeft},
      {144, 24, 1200, 1200, Hit::Top},
      {144, 1175, 1200, 1200, Hit::Top},
      {144, 1176, 1200, 1200, Hit::TopRight},
      // Beside the caption buttons the strip's end is plain top edge.
      {96, 661, 662, 800, Hit::Top},
      {144, 992, 993, 1200, Hit::Top},
      {144, 10, 993, 1200, Hit::TopLeft},
  };
  // The corner zone is 16 pixels at 96 DPI and 24 at 144, so TopRight starts at 784 and 1176. With
  // a shortened strip only the left corner remains. x 10 at 144 DPI is still TopLeft, since the
  // left check comes first.
  for (const auto& c : cases) {
    EXPECT_EQ(TopStripHit(c.x, c.strip, c.client, c.dpi), c.want)
        << "x " << c.x << " strip " << c.strip << " of " << c.client << " @" << c.dpi;
  }
}

TEST(TitleBarLayout, CaptionBarHitTest) {
  CaptionHitInput at144{.Shown = {B::Minimize, B::Maximize, B::Close},
                        .ButtonWidth = 69,
                        .Height = 48,
                        .MinimizeBox = true,
                        .MaximizeBox = true,
                        .Closable = true};
  // Same buttons and sizes but with maximize disabled, so that button answers Client while its
  // neighbours still work.
  CaptionHitInput no_max = at144;
  no_max.MaximizeBox = false;
  CaptionHitInput close_only{.Shown = {B::Close}, .ButtonWidth = 46, .Height = 32, .Closable = true};
  struct Case {
    const CaptionHitInput* in;
    int64_t x, y;
    Hit want;
  } cases[] = {
      {&at144, 0, 0, Hit::MinButton},     {&at144, 68, 47, Hit::MinButton},     {&at144, 69, 10, Hit::MaxButton},
      {&at144, 137, 10, Hit::MaxButton},  {&at144, 138, 10, Hit::CloseButton},  {&at144, 206, 10, Hit::CloseButton},
      {&at144, 207, 10, Hit::Client},     {&at144, 100, 48, Hit::Client},       {&at144, -1, 10, Hit::Client},
      {&no_max, 100, 10, Hit::Client},    {&no_max, 150, 10, Hit::CloseButton}, {&close_only, 45, 31, Hit::CloseButton},
      {&close_only, 46, 10, Hit::Client},
  };
  // With 69 pixel buttons, x 0 to 68 is minimize, 69 to 137 maximize and 138 to 206 close. x 207,
  // y 48 (the height) and x −1 fall outside. In close_only, x 46 is index 1 of a one-button list.
  for (const auto& c : cases) EXPECT_EQ(CaptionBarHit(c.x, c.y, *c.in), c.want) << c.x << "," << c.y;
  EXPECT_EQ(CaptionButtonIndexAt(100, 10, no_max), 1);  // disabled, but still a button to draw
}

TEST(TitleBarLayout, TitleBarMetrics) {
  using platform::TitleBar;
  EXPECT_EQ(TitleBarMetrics(false, false, 3, 0), TitleBar{});
  EXPECT_EQ(TitleBarMetrics(true, true, 3, 0), TitleBar{});
  EXPECT_EQ(TitleBarMetrics(true, false, 0, 0), TitleBar{});
  // Three buttons at the default height: both height fields are 32, and the band is 3 × 46 = 138
  // DIP.
  EXPECT_EQ(TitleBarMetrics(true, false, 3, 0), (TitleBar{32, 0, 138, 32}));
  // A 40 DIP option height replaces the default, and one button gives a 46 DIP band.
  EXPECT_EQ(TitleBarMetrics(true, false, 1, 40), (TitleBar{40, 0, 46, 40}));
}

TEST(TitleBarLayout, InputRegionExcludesRightAndBottomEdges) {
  std::vector<Rect> region{{10, 10, 20, 20}, {100, 0, 5, 5}};
  struct Case {
    Point px;
    int dpi;
    bool want;
  } cases[] = {
      {{10, 10}, 96, true},   {{29, 29}, 96, true},  {{30, 10}, 96, false}, {{10, 30}, 96, false},
      {{9, 10}, 96, false},   {{15, 15}, 144, true}, {{44, 44}, 144, true}, {{45, 15}, 144, false},
      {{14, 15}, 144, false}, {{150, 0}, 144, true}, {{157, 7}, 144, true}, {{158, 0}, 144, false},
      {{157, 8}, 144, false},
  };
  // At 144 DPI, pixels divide by 1.5. 44 becomes 29.3, inside [10, 30), while 45 becomes 30,
  // outside. 157 becomes 104.7, inside [100, 105), while 158 becomes 105.3, outside.
  for (const auto& c : cases) {
    EXPECT_EQ(InputRegionContains(region, c.px, c.dpi), c.want) << c.px.X << "," << c.px.Y << " @" << c.dpi;
  }
  // any_of over no rectangles is false for every point.
  EXPECT_FALSE(InputRegionContains({}, {0, 0}, 96));
}

}  // namespace
}  // namespace wisp::windows
