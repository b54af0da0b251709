/*
 * Drives ApplySavedBounds through a table of saved rectangles, on a two-monitor layout and on an
 * empty one. Each case checks the answer, StateBounds and Center, and that the DIP fields stay
 * put.
 */
#include "windows/window_state_math.h"

#include <gtest/gtest.h>

#include "windows/logic_test_print.h"

namespace wisp::windows {
namespace {

using platform::Rect;

TEST(WindowStateMath, SavedPixelsComeBackOnlyWhereEnoughOfThemIsVisible) {
  // The primary at 100 % with a taskbar, and a 150 % monitor left of it.
  const ScreenModel mixed({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96, 1, "\\\\.\\DISPLAY1", true},
                           {{-2880, 0, 2880, 1620}, {-2880, 0, 2880, 1560}, 144, 2, "\\\\.\\DISPLAY2"}});
  // With no monitors there is no work area to land on, so nothing can be accepted.
  const ScreenModel none({});
  // At 144 DPI, 600 x 400 DIP is 900 x 600 pixels, the saved size at -2000. On the primary, 1820 +
  // 100 = 1920 and 990 + 50 = 1040 reach the work-area edge exactly. Starting at 1821 leaves 99
  // pixels across, which is refused.
  struct Case {
    const char* what;
    const ScreenModel* screen;
    Rect pixels;
    int64_t width, height;  // the options' DIP size (the saved state's)
    std::optional<Rect> want;
  } cases[] = {
      {"on the primary", &mixed, {200, 100, 600, 400}, 600, 400, Rect{200, 100, 600, 400}},
      {"on the 150 % monitor: DIP size at its DPI", &mixed, {-2000, 100, 900, 600}, 600, 400,
       Rect{-2000, 100, 900, 600}},
      {"exactly 100 x 50 DIP on the work area", &mixed, {1820, 990, 800, 600}, 800, 600, Rect{1820, 990, 800, 600}},
      {"99 DIP across", &mixed, {1821, 990, 800, 600}, 800, 600, std::nullopt},
      {"a monitor that is gone", &mixed, {5000, 100, 800, 600}, 800, 600, std::nullopt},
      {"no pixels were saved", &mixed, {0, 0, 0, 0}, 800, 600, std::nullopt},
      {"no monitors at all", &none, {200, 100, 600, 400}, 600, 400, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::WindowOptions o;
    // Center starts true and X, Y take odd values. This shows that only an accepted restore clears
    // Center and that no case touches the DIP fields.
    o.Center = true;
    o.X = 7;
    o.Y = 9;
    o.Width = c.width;
    o.Height = c.height;
    bool applied = ApplySavedBounds(*c.screen, o, c.pixels);
    EXPECT_EQ(applied, c.want.has_value());
    EXPECT_EQ(o.StateBounds, c.want);
    EXPECT_EQ(o.Center, !applied);
    // The DIP fields stay for whatever the window does before it is placed.
    EXPECT_EQ((Rect{o.X, o.Y, o.Width, o.Height}), (Rect{7, 9, c.width, c.height}));
  }
}

}  // namespace
}  // namespace wisp::windows
