// Fit to content, flyouts and Escape on windows of the fake backend.

#include <gtest/gtest.h>

#include "core/window/window.h"
#include "core/window/window_internal.h"
#include "core/window/window_test_fakes.h"

namespace wisp {
namespace {

using testing::FakeNativeWindow;
using testing::WindowApp;

// What the page runtime would send.
void PageSends(FakeNativeWindow& native, const Window& w, const std::string& json) {
  // The message is the bridge's secret followed directly by the JSON, delivered through the fake
  // native window's handler just as a message posted by the page would arrive.
  native.handler->Message(w.BridgeOf()->Secret() + json);
}

// A "content-size" message in page pixels: w and h are the content extent, sw the vertical
// scrollbar's width and sh the horizontal scrollbar's height. The cases below show sw added to the
// width and sh to the height. std::to_string writes six decimals, so 300.004 travels as
// "300.004000".
std::string Measured(double width, double height, double scrollbar = 0, double horizontal = 0) {
  return R"({"t":"content-size","w":)" + std::to_string(width) + R"(,"h":)" + std::to_string(height) + R"(,"sw":)" +
         std::to_string(scrollbar) + R"(,"sh":)" + std::to_string(horizontal) + "}";
}

// A display with nothing reserved: its bounds and its work area are the same rectangle.
platform::Display DisplayWithWorkArea(platform::Rect work) {
  platform::Display d;
  d.Bounds = work;
  d.WorkArea = work;
  return d;
}

std::pair<int64_t, int64_t> Pair(int64_t a, int64_t b) { return {a, b}; }

// ---- Fit to content ----

struct FitCase {
  // Each case carries a label for the trace, a change to the options, an optional work area that
  // replaces the fake's displays, the page's message and the content size expected afterwards.
  const char* name;
  std::function<void(WindowOptions&)> set;
  std::optional<platform::Rect> work_area;
  std::string measure;
  std::pair<int64_t, int64_t> content;
};

TEST(WindowFitTest, MeasurementSizesTheContentArea) {
  const FitCase cases[] = {
      // The 1/128 tolerance: a fraction of a page pixel does not grow the window.
      {"tolerance", [](WindowOptions&) {}, std::nullopt, Measured(300.004, 200), Pair(300, 200)},
      {"one pixel over grows", [](WindowOptions&) {}, std::nullopt, Measured(300.01, 200), Pair(301, 200)},
      {"limits", [](WindowOptions& o) { o.MinWidth = 500, o.MaxHeight = 300; }, std::nullopt, Measured(300, 400),
       Pair(500, 300)},
      // Work area 1000 x 500, a 30-pixel title band: 470 high at most, and the
      // page then scrolls, so its scrollbar widens the window.
      {"work area caps and scrollbar widens", [](WindowOptions&) {}, platform::Rect{0, 0, 1000, 500},
       Measured(400, 900, 15), Pair(415, 470)},
      {"zoom", [](WindowOptions& o) { o.Page.ZoomFactor = 1.5; }, std::nullopt, Measured(200, 100), Pair(300, 150)},
      {"horizontal scrollbar adds height", [](WindowOptions&) {}, std::nullopt, Measured(200, 100, 0, 12),
       Pair(200, 112)},
  };
  // Each case gets a fresh application, so no fit state, display list or window index carries over
  // from the one before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WindowApp app;
    app.RunReady([&] {
      // The displays are replaced before the window exists, so FitNow finds this work area when
      // the measurement arrives.
      if (c.work_area) app.backend().screen.displays = {DisplayWithWorkArea(*c.work_area)};
      WindowOptions o;
      o.FitContent = true;
      c.set(o);
      auto w = NewWindow(o);
      auto& native = *app.backend().windows[0];
      // This makes the fake's frame 30 pixels taller than its content area, and that band comes
      // off the work area's height: 500 - 30 = 470 in the work-area case. It is set before the
      // measurement because FitNow reads both rectangles only when one arrives.
      native.frame_top = 30;
      PageSends(native, *w, c.measure);
      EXPECT_EQ(w->ContentSize(), c.content);
    });
  }
}

TEST(WindowFitTest, UnusableMeasurementsAndOrdinaryWindowsAreNotResized) {
  WindowApp app;
  app.RunReady([&] {
    WindowOptions fitting;
    fitting.FitContent = true;
    auto w = NewWindow(fitting);
    auto plain = NewWindow({});
    auto& native = *app.backend().windows[0];
    // A negative width is unusable: FitContentSize yields nothing and FitNow returns before
    // recording anything. The plain window has no fit state, so its measurement is ignored
    // altogether.
    PageSends(native, *w, Measured(-1, 200));
    PageSends(*app.backend().windows[1], *plain, Measured(300, 200));
    EXPECT_TRUE(native.content_sets.empty());
    EXPECT_TRUE(app.backend().windows[1]->content_sets.empty());
  });
}

// Trace: the first fit records 300x200. The user then widens the window to 500. The next
// measurement keeps the width at 300, the same as the last fit, so the target width stays at the
// current 500, while the changed height, 250, is applied. A repeat equals the recorded fit and
// returns early. At 320 the width differs from the recorded 300, so the page's width is applied
// again.
TEST(WindowFitTest, UsersResizeOnAnUnchangedAxisSurvives) {
  WindowApp app;
  app.RunReady([&] {
    WindowOptions o;
    o.FitContent = true;
    auto w = NewWindow(o);
    auto& native = *app.backend().windows[0];
    PageSends(native, *w, Measured(300, 200));
    EXPECT_EQ(w->ContentSize(), Pair(300, 200));
    native.bounds.Width = 500;  // the user widens the window
    PageSends(native, *w, Measured(300, 250));
    EXPECT_EQ(w->ContentSize(), Pair(500, 250));
    // The same fit again asks nothing of the window.
    size_t sets = native.content_sets.size();
    PageSends(native, *w, Measured(300, 250));
    EXPECT_EQ(native.content_sets.size(), sets);
    // The page's own change of width wins again.
    PageSends(native, *w, Measured(320, 250));
    EXPECT_EQ(w->ContentSize(), Pair(320, 250));
  });
}

TEST(WindowFitTest, MaximisedOrFullScreenWindowIsNotResized) {
  for (bool full_screen : {false, true}) {
    SCOPED_TRACE(full_screen ? "full screen" : "maximised");
    WindowApp app;
    app.RunReady([&] {
      WindowOptions o;
      o.FitContent = true;
      auto w = NewWindow(o);
      auto& native = *app.backend().windows[0];
      (full_screen ? native.full_screen : native.maximized) = true;
      PageSends(native, *w, Measured(300, 200));
      EXPECT_TRUE(native.content_sets.empty());
      // Back to a normal frame, the same measurement fits: the refused fit was
      // not remembered.
      native.full_screen = native.maximized = false;
      // The refused fit left the recorded fit size untouched, so this identical measurement
      // differs from it and is applied. The measurement itself had been stored, since FitNow keeps
      // it before checking the frame.
      PageSends(native, *w, Measured(300, 200));
      EXPECT_EQ(w->ContentSize(), Pair(300, 200));
    });
  }
}

// The window is hidden, yet the first measurement still sizes it, capped at 300 by the small
// display. No new message follows the display change: Show refits from the stored measurement
// against the taller work area, which now admits the full 500.
TEST(WindowFitTest, ShowingAHiddenWindowFitsWithTheLastMeasurement) {
  WindowApp app;
  app.RunReady([&] {
    app.backend().screen.displays = {DisplayWithWorkArea({0, 0, 1000, 300})};
    WindowOptions o;
    o.FitContent = true;
    o.Hidden = true;
    auto w = NewWindow(o);
    auto& native = *app.backend().windows[0];
    PageSends(native, *w, Measured(400, 500));
    EXPECT_EQ(w->ContentSize(), Pair(400, 300));  // capped by the small display
    app.backend().screen.displays = {DisplayWithWorkArea({0, 0, 1000, 900})};
    w->Show();
    EXPECT_EQ(w->ContentSize(), Pair(400, 500));
    EXPECT_EQ(native.actions.back(), "Show");
  });
}

// The "wisp:fit-content" event as the page receives it.
bool SentFitLimits(const FakeNativeWindow& native, const std::string& limits) {
  // The event is matched as one whole envelope, so the limits must appear exactly as serialised,
  // key order included.
  std::string event = R"({"t":"event","n":"wisp:fit-content","p":)" + limits + "}";
  for (const auto& s : native.scripts)
    if (s.find(event) != std::string::npos) return true;
  return false;
}

// Trace at zoom 2: the page sees the limits divided by the zoom (min width 200/2 = 100, max 600/2
// = 300 by 400/2 = 200). The content of 300x150 page pixels needs 600x300 window pixels, within
// the 600x400 maximum. At engine zoom 0.5 the limits double to 400, 1200 and 800. The content,
// 150x75, is raised to the 200 minimum width.
TEST(WindowFitTest, ZoomChangeRefitsAndSendsLimitsInPagePixels) {
  WindowApp app;
  app.RunReady([&] {
    WindowOptions o;
    o.FitContent = true;
    o.MinWidth = 200;
    o.MaxWidth = 600;
    o.MaxHeight = 400;
    auto w = NewWindow(o);
    auto& native = *app.backend().windows[0];
    const auto& created = app.backend().options[0].UserScripts[0].Source;
    EXPECT_NE(created.find(R"("fit":{"minWidth":200,"minHeight":0,"maxWidth":600,"maxHeight":400})"),
              std::string::npos);
    PageSends(native, *w, R"({"t":"dom-ready"})");
    PageSends(native, *w, Measured(300, 150));
    EXPECT_EQ(w->ContentSize(), Pair(300, 150));

    // Through the page's zoom.
    w->Page()->SetZoomFactor(2);
    // Draining the loop runs the queued work before the checks read sizes and scripts.
    App().Loop().Drain();
    EXPECT_EQ(w->ContentSize(), Pair(600, 300));
    EXPECT_TRUE(SentFitLimits(native, R"({"minWidth":100,"minHeight":0,"maxWidth":300,"maxHeight":200})"));
    // Only the zoom change has replaced the scripts so far. The replacements are rebuilt from the
    // window's state, so they still carry the bridge secret checked below.
    ASSERT_EQ(native.user_scripts.size(), 1u);
    EXPECT_NE(native.user_scripts[0][0].Source.find(R"("fit":{"minWidth":100,"minHeight":0,"maxWidth":300)"),
              std::string::npos);
    EXPECT_NE(native.user_scripts[0][0].Source.find(w->BridgeOf()->Secret()), std::string::npos);

    // Through the engine (the user zoomed): the minimum width holds.
    native.zoom = 0.5;
    native.handler->ZoomChanged();
    App().Loop().Drain();
    EXPECT_EQ(w->ContentSize(), Pair(200, 75));
    EXPECT_TRUE(SentFitLimits(native, R"({"minWidth":400,"minHeight":0,"maxWidth":1200,"maxHeight":800})"));
  });
}

TEST(WindowFitTest, ZoomOfAWindowThatDoesNotFitTouchesNoScripts) {
  WindowApp app;
  app.RunReady([&] {
    auto w = NewWindow({});
    // Without fit state, ZoomChangedNow returns before replacing scripts or sending limits, and
    // the creation scripts never mention "fit".
    w->Page()->SetZoomFactor(2);
    EXPECT_TRUE(app.backend().windows[0]->user_scripts.empty());
    EXPECT_EQ(app.backend().options[0].UserScripts[0].Source.find(R"("fit")"), std::string::npos);
  });
}

// ---- Flyouts ----

WindowOptions FlyoutOptions(std::shared_ptr<Window> parent, platform::Rect anchor) {
  // An anchored flyout with a requested size of 300x200; callers change the parent, anchor and
  // other options as needed.
  WindowOptions o;
  o.Parent = std::move(parent);
  o.Flyout = platform::Flyout{};
  o.Flyout->Anchor = anchor;
  o.Width = 300;
  o.Height = 200;
  return o;
}

TEST(WindowFlyoutTest, BackendGetsTheFlyoutAndNoPanel) {
  WindowOptions o = FlyoutOptions(nullptr, {1, 2, 3, 4});
  o.Panel = true;
  // BackendOptions is called directly, with no application or window: the panel request is dropped
  // for a flyout.
  auto p = BackendOptions(o, std::nullopt, std::nullopt, false, "App");
  ASSERT_TRUE(p.Flyout.has_value());
  EXPECT_EQ(p.Flyout->Anchor, (platform::Rect{1, 2, 3, 4}));
  EXPECT_FALSE(p.Panel);
  EXPECT_TRUE(p.Minimizable && p.Maximizable);  // the panel's limits are not forced either
}

TEST(WindowFlyoutTest, SizeAnchorAndParentFramePlaceIt) {
  WindowApp app;
  app.RunReady([&] {
    auto parent = NewWindow({});
    WindowOptions o = FlyoutOptions(parent, {100, 100, 20, 20});
    o.Panel = true;
    auto flyout = NewWindow(o);
    WindowOptions child;
    child.Parent = parent;
    auto plain = NewWindow(child);
    EXPECT_TRUE(flyout->IsFlyout());
    EXPECT_FALSE(flyout->IsPanel());
    EXPECT_FALSE(plain->IsFlyout());
    auto& native = *app.backend().windows[1];
    const platform::Rect initial = native.bounds;
    using P = FakeNativeWindow::Placement;

    // SetFlyoutSizeNow raises each side to at least 1, so a width of 0 is placed as 1.
    flyout->SetSize(0, 150);  // each side at least 1
    ASSERT_FALSE(native.placed.empty());
    EXPECT_EQ(native.placed.back(), (P{{100, 100, 20, 20}, {1, 150}}));
    flyout->SetContentSize(320, 240);
    EXPECT_EQ(native.placed.back(), (P{{100, 100, 20, 20}, {320, 240}}));
    EXPECT_EQ(native.bounds, initial);  // the placement moves it, not SetBounds
    flyout->SetAnchor({5, 6, 7, 8});
    EXPECT_EQ(native.placed.back(), (P{{5, 6, 7, 8}, {320, 240}}));

    size_t placed = native.placed.size();
    // Moving or resizing the parent re-places its child flyouts, one placement each, with the
    // flyout's current anchor and size.
    app.backend().windows[0]->handler->Moved();
    app.backend().windows[0]->handler->Resized();
    ASSERT_EQ(native.placed.size(), placed + 2);
    EXPECT_EQ(native.placed.back(), (P{{5, 6, 7, 8}, {320, 240}}));
    // The flyout's own moves place nothing; ordinary windows have no anchor.
    native.handler->Moved();
    // Neither call places anything: the plain window has no flyout record, so the anchor is
    // ignored and its size goes to the ordinary setter.
    plain->SetAnchor({1, 1, 1, 1});
    plain->SetSize(640, 480);
    EXPECT_EQ(native.placed.size(), placed + 2);
    EXPECT_TRUE(app.backend().windows[2]->placed.empty());
    EXPECT_EQ(plain->Size(), Pair(640, 480));
  });
}

// A flyout's available size is left empty, so the 300-high work area does not cap the 900 height.
// The size goes to SetFlyoutSizeNow, not SetContentBounds. 250.004 is within tolerance of 250, so
// the repeat equals the recorded fit and FitNow returns before placing.
TEST(WindowFlyoutTest, FittedFlyoutTakesItsSizeWithoutTheWorkAreaCap) {
  WindowApp app;
  app.RunReady([&] {
    app.backend().screen.displays = {DisplayWithWorkArea({0, 0, 1000, 300})};
    WindowOptions o = FlyoutOptions(nullptr, {10, 10, 10, 10});
    o.FitContent = true;
    auto flyout = NewWindow(o);
    auto& native = *app.backend().windows[0];
    PageSends(native, *flyout, Measured(250.004, 900));
    ASSERT_FALSE(native.placed.empty());
    EXPECT_EQ(native.placed.back().size, (platform::Size{250, 900}));
    EXPECT_TRUE(native.content_sets.empty());
    size_t placed = native.placed.size();
    PageSends(native, *flyout, Measured(250, 900));  // unchanged: not placed again
    EXPECT_EQ(native.placed.size(), placed);
  });
}

TEST(WindowFlyoutTest, WindowOpenedFromAFlyoutOpensOverItOnItsWorkArea) {
  WindowApp app;
  app.RunReady([&] {
    app.backend().screen.displays = {DisplayWithWorkArea({0, 0, 1000, 700})};
    auto flyout = NewWindow(FlyoutOptions(nullptr, {900, 480, 20, 20}));
    // The flyout's frame is given directly, so the centring below has a known rectangle to work
    // from.
    app.backend().windows[0]->bounds = {900, 500, 200, 100};
    WindowOptions centred;
    centred.Parent = flyout;
    centred.Width = 400;
    centred.Height = 300;
    NewWindow(centred);
    const auto& p = app.backend().options[1];
    EXPECT_FALSE(p.Center);
    // Centred over the flyout would be (800, 400); the right edge stays on the work area.
    EXPECT_EQ(Pair(p.X, p.Y), Pair(600, 400));

    WindowOptions placed = centred;
    placed.X = 5;
    NewWindow(placed);
    // With an explicit X the window is not centred, and Y stays at 0.
    EXPECT_EQ(Pair(app.backend().options[2].X, app.backend().options[2].Y), Pair(5, 0));
    // A flyout's parent that is an ordinary window leaves centring to the backend.
    auto plain = NewWindow({});
    centred.Parent = plain;
    NewWindow(centred);
    // Index 4 counts every window created in this test: flyout, centred, placed, plain, then this
    // one.
    EXPECT_TRUE(app.backend().options[4].Center);
  });
}

TEST(WindowFlyoutTest, FlyoutIsDrawnActiveWithItsParent) {
  WindowApp app;
  app.RunReady([&] {
    auto a = NewWindow({});
    auto f = NewWindow(FlyoutOptions(a, {0, 0, 1, 1}));
    auto nested = NewWindow(FlyoutOptions(f, {0, 0, 1, 1}));
    auto b = NewWindow({});
    auto& windows = app.backend().windows;
    auto& registry = WindowRegistry::Get();
    // Each ordinary window is focused once so that its focus is known; a window with unknown focus
    // is always drawn active, and b would otherwise pass for no reason.
    windows[3]->handler->Focused();  // b has had the focus once
    windows[3]->handler->Blurred();
    windows[0]->handler->Focused();
    windows[0]->handler->Blurred();
    // Focus inside the nested flyout keeps the chain above it active.
    windows[2]->handler->Focused();
    // Walking up from the nested flyout: nested and f are flyouts, so the walk reaches a and stops
    // there. b lies outside the chain and is not active.
    registry.UpdateActive();
    EXPECT_TRUE(a->DrawnActive());
    EXPECT_TRUE(f->DrawnActive());
    EXPECT_TRUE(nested->DrawnActive());
    EXPECT_FALSE(b->DrawnActive());
    // Another window takes the focus: the flyouts follow their parent.
    windows[2]->handler->Blurred();
    windows[3]->handler->Focused();
    // The walk from b stops at once because b is no flyout, so a is inactive and both flyouts
    // inherit that through their parents.
    registry.UpdateActive();
    EXPECT_FALSE(a->DrawnActive());
    EXPECT_FALSE(f->DrawnActive());
    EXPECT_FALSE(nested->DrawnActive());
    EXPECT_TRUE(b->DrawnActive());
  });
}

// ---- Escape ----

TEST(WindowEscapeTest, FlyoutsAndPanelsCloseOthersIgnoreIt) {
  struct Case {
    const char* name;
    bool panel, flyout, veto, closes;
  };
  const Case cases[] = {
      {"flyout", false, true, false, true},  {"panel", true, false, false, true},
      {"vetoed panel", true, false, true, false}, {"vetoed flyout", false, true, true, false},
      {"normal window", false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WindowApp app;
    app->OnWindowAllClosed([] {});
    app.RunReady([&] {
      WindowOptions o = c.flyout ? FlyoutOptions(nullptr, {0, 0, 1, 1}) : WindowOptions{};
      o.Panel = c.panel;
      auto w = NewWindow(o);
      int asked = 0;
      w->OnClose([&](CloseEvent& e) {
        ++asked;
        if (c.veto) e.PreventDefault();
      });
      PageSends(*app.backend().windows[0], *w, R"({"t":"escape"})");
      EXPECT_FALSE(w->IsDestroyed());  // a close task is queued, not run inside the message
      App().Loop().Drain();
      EXPECT_EQ(w->IsDestroyed(), c.closes);
      // Panels and flyouts close through CloseNow, so the close listener is asked exactly once. A
      // veto keeps them open; a normal window never asks.
      EXPECT_EQ(asked, c.panel || c.flyout ? 1 : 0);
      w->Destroy();  // without its listener: the quit that follows must not be vetoed
    });
  }
}

}  // namespace
}  // namespace wisp
