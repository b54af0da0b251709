/*
 * Runs the Windows screen service against the live system. It checks that each display it reports
 * is the ScreenModel conversion of what the model read: the DIP rectangles go back to the raw
 * pixels, and the scale is DPI / 96. It also checks that exactly one display is primary and that
 * the cursor position lands on some display.
 */
#include "windows/screen.h"

#include <gtest/gtest.h>

#include "base/system_dlls.h"
#include "windows/logic_test_print.h"

namespace wisp::windows {
namespace {

// Edges are inclusive, so an inner rectangle touching the outer border still counts as inside.
bool Inside(const platform::Rect& inner, const platform::Rect& outer) {
  return inner.X >= outer.X && inner.Y >= outer.Y && inner.X + inner.Width <= outer.X + outer.Width &&
         inner.Y + inner.Height <= outer.Y + outer.Height;
}

TEST(WinScreen, DisplaysAgreeWithTheSystemThroughTheModel) {
  ScreenModel screen = CurrentScreen();
  ASSERT_FALSE(screen.Displays().empty());
  WinScreen service;
  auto displays = service.Displays();
  ASSERT_EQ(displays.size(), screen.Displays().size());
  int primaries = 0;
  for (size_t i = 0; i < displays.size(); ++i) {
    const DisplayInfo& raw = screen.Displays()[i];
    const platform::Display& d = displays[i];
    SCOPED_TRACE(raw.Name);
    EXPECT_GT(raw.Dpi, 0);
    EXPECT_EQ(d.ScaleFactor, raw.Dpi / 96.0);
    EXPECT_GT(d.Bounds.Width, 0);
    EXPECT_TRUE(Inside(d.WorkArea, d.Bounds)) << ::testing::PrintToString(d.WorkArea);
    // What the service reports is the model's conversion of what the system
    // says: the same rectangle comes back to the same pixels.
    EXPECT_EQ(ScreenModel::ToPixels(d.Bounds, screen.Frame(static_cast<int>(i))), raw.Bounds);
    EXPECT_EQ(screen.RectToPixels(d.WorkArea), raw.Work);
    // The model keeps the monitor handle, so the system can be asked directly for the work width
    // to compare.
    HMONITOR monitor = reinterpret_cast<HMONITOR>(raw.Handle);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(User32().GetMonitorInfoW(monitor, &info));
    EXPECT_EQ(info.rcWork.right - info.rcWork.left, raw.Work.Width);
    primaries += d.Primary ? 1 : 0;
  }
  EXPECT_EQ(primaries, 1);
  // The primary monitor holds pixel 0,0, which is what centring relies on.
  int primary = screen.Primary();
  ASSERT_GE(primary, 0);
  EXPECT_TRUE(displays[primary].Primary);
}

TEST(WinScreen, CursorPointIsOnADisplay) {
  POINT pt{};
  ASSERT_TRUE(User32().GetCursorPos(&pt));
  ScreenModel screen = CurrentScreen();
  platform::Point dip = WinScreen().CursorPoint();
  EXPECT_EQ(dip, screen.PointToDip({pt.x, pt.y}));
  bool on_some = false;
  // A 1 x 1 rectangle at the cursor must fit within the DIP bounds of at least one display.
  for (const auto& d : WinScreen().Displays()) on_some |= Inside({dip.X, dip.Y, 1, 1}, d.Bounds);
  EXPECT_TRUE(on_some) << dip.X << "," << dip.Y;
}

}  // namespace
}  // namespace wisp::windows
