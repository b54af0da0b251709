/*
 * Checks how window options become backend options, and how windows behave on a fake backend. The
 * table test gives each case a fresh default WindowOptions and passes it to BackendOptions with no
 * background, a light theme and the name "App", then checks the platform options. The window tests
 * create windows inside WindowApp::RunReady, so the application is ready. They then call the fake
 * native window's stored handler to act as the user or the engine, and read back what the fake
 * recorded. RunReady quits when its body returns, so windows still open are closed by that quit.
 */
#include "core/window/window.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/scheme/scheme_serve.h"
#include "core/window/window_internal.h"
#include "core/window/window_test_fakes.h"

namespace wisp {
namespace {

using testing::FakeNativeWindow;
using testing::WindowApp;

// ---- The option table ----

struct OptionCase {
  // Passed to SCOPED_TRACE, so a failed expectation names the case it came from.
  const char* name;
  std::function<void(WindowOptions&)> set;
  std::function<void(const platform::WindowOptions&)> check;
};

// Each case changes only the options it is about; its check reads only the backend fields that
// should follow from them.
TEST(WindowOptionsTest, MapsEveryOptionToTheBackend) {
  const OptionCase cases[] = {
      {"defaults", [](WindowOptions&) {},
       [](const platform::WindowOptions& p) {
         // With no title set, the title falls back to the application name given as the last
         // argument of BackendOptions.
         EXPECT_EQ(p.Title, "App");
         EXPECT_EQ(p.Width, 800);
         EXPECT_EQ(p.Height, 600);
         EXPECT_TRUE(p.Center);
         EXPECT_TRUE(p.Resizable && p.Movable && p.Minimizable && p.Maximizable && p.Closable && p.Fullscreenable);
         EXPECT_TRUE(p.HasShadow);
         EXPECT_TRUE(p.Focusable);
         EXPECT_EQ(p.Opacity, 1);
         EXPECT_EQ(p.Zoom, 1);
         EXPECT_TRUE(p.TabFocusesLinks);
         EXPECT_FALSE(p.BackgroundColor.has_value());
         EXPECT_FALSE(p.Surface);
       }},
      {"y alone does not centre", [](WindowOptions& o) { o.Y = 10; },
       [](const platform::WindowOptions& p) {
         // Setting Y with no X is enough to turn centring off, and Y is passed through as given.
         EXPECT_FALSE(p.Center);
         EXPECT_EQ(p.Y, 10);
       }},
      {"title and size kept",
       [](WindowOptions& o) {
         o.Title = "T";
         o.Width = 560;
         o.Height = 370;
       },
       [](const platform::WindowOptions& p) {
         EXPECT_EQ(p.Title, "T");
         EXPECT_EQ(p.Width, 560);
         EXPECT_EQ(p.Height, 370);
       }},
      {"disables are inverted",
       [](WindowOptions& o) {
         // Each Disable flag turns the matching backend capability off, so setting them all leaves
         // every capability false.
         o.DisableResize = o.DisableMove = o.DisableMinimize = o.DisableMaximize = true;
         o.DisableClose = o.DisableFullScreen = o.DisableShadow = true;
       },
       [](const platform::WindowOptions& p) {
         EXPECT_FALSE(p.Resizable || p.Movable || p.Minimizable || p.Maximizable || p.Closable || p.Fullscreenable ||
                      p.HasShadow);
       }},
      {"opacity above one", [](WindowOptions& o) { o.Opacity = 1.5; },
       [](const platform::WindowOptions& p) { EXPECT_EQ(p.Opacity, 1); }},
      {"opacity in range", [](WindowOptions& o) { o.Opacity = 0.5; },
       [](const platform::WindowOptions& p) { EXPECT_EQ(p.Opacity, 0.5); }},
      {"negative sizes become zero",
       [](WindowOptions& o) {
         // Negative sizes are clamped to zero rather than rejected.
         o.TitleBarHeight = -4;
         o.CornerRadius = -3;
       },
       [](const platform::WindowOptions& p) {
         EXPECT_EQ(p.TitleBarHeight, 0);
         EXPECT_EQ(p.CornerRadius, 0);
       }},
      {"panel forces its limits",
       [](WindowOptions& o) { o.Panel = true; },
       [](const platform::WindowOptions& p) {
         // Panel switches AlwaysOnTop and SkipTaskbar on, and switches off minimize, maximize and
         // fullscreen even though their defaults are on.
         EXPECT_TRUE(p.Panel && p.AlwaysOnTop && p.SkipTaskbar);
         EXPECT_FALSE(p.Minimizable || p.Maximizable || p.Fullscreenable);
       }},
      {"page options",
       [](WindowOptions& o) {
         // A zoom factor of -2 falls back to a zoom of 1. The suffix is trimmed of its spaces and
         // newline. SafariTabFocus clears TabFocusesLinks. Autoplay 2 gives false.
         o.Page.ZoomFactor = -2;
         o.Page.UserAgentSuffix = "  Pello/1 \n";
         o.Page.SafariTabFocus = true;
         o.Page.BackgroundThrottling = kThrottlingOff;
         o.Page.Autoplay = 2;
         // DevTools 1 enables dev tools, while the next case shows that 2 does not.
         o.Page.DevTools = 1;
       },
       [](const platform::WindowOptions& p) {
         EXPECT_EQ(p.Zoom, 1);
         EXPECT_EQ(p.UserAgentSuffix, "Pello/1");
         EXPECT_FALSE(p.TabFocusesLinks);
         EXPECT_TRUE(p.NoBackgroundThrottling);
         EXPECT_FALSE(p.Autoplay);
         EXPECT_TRUE(p.DevTools);
       }},
      {"dev tools off for other values", [](WindowOptions& o) { o.Page.DevTools = 2; },
       [](const platform::WindowOptions& p) { EXPECT_FALSE(p.DevTools); }},
      {"limits", [](WindowOptions& o) { o.MinWidth = 300, o.MaxHeight = 900; },
       [](const platform::WindowOptions& p) {
         // A limit set in one dimension leaves the other at 0: MinWidth 300 alone gives MinSize
         // {300, 0}.
         EXPECT_EQ(p.MinSize, (platform::Size{300, 0}));
         EXPECT_EQ(p.MaxSize, (platform::Size{0, 900}));
       }},
  };
  // Every case starts from a new WindowOptions, so one case's setter never reaches another case's
  // check.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WindowOptions o;
    c.set(o);
    c.check(BackendOptions(o, std::nullopt, std::nullopt, false, "App"));
  }
}

// BackendOptions reads the protocol registry when it is called, so the scheme is removed only
// after the call. The scheme handled here comes before the built-in "wisp" scheme in the list.
TEST(WindowOptionsTest, RegisteredSchemesReachTheBackend) {
  ProtocolModule::Get().Handle("wisp-options-test", [](ResponseWriter&, const HttpRequest&) {});
  auto p = BackendOptions(WindowOptions{}, std::nullopt, std::nullopt, false, "App");
  ProtocolModule::Get().Remove("wisp-options-test");
  EXPECT_EQ(p.Schemes, (std::vector<std::string>{"wisp-options-test", "wisp"}));
}

// The fourth BackendOptions argument picks the dark half of the Background pair when true. A
// transparent window gets no background colour at all.
TEST(WindowOptionsTest, BackgroundFollowsThemeAndTransparency) {
  Background bg{{1, 2, 3, 255}, {9, 9, 9, 255}};
  WindowOptions o;
  auto light = BackendOptions(o, bg, std::nullopt, false, "App");
  auto dark = BackendOptions(o, bg, std::nullopt, true, "App");
  ASSERT_TRUE(light.BackgroundColor && dark.BackgroundColor);
  EXPECT_EQ(*light.BackgroundColor, (platform::Color{1, 2, 3, 255}));
  EXPECT_EQ(*dark.BackgroundColor, (platform::Color{9, 9, 9, 255}));
  o.Transparent = true;
  EXPECT_FALSE(BackendOptions(o, bg, std::nullopt, false, "App").BackgroundColor.has_value());
}

// ---- Windows on the fake backend ----

TEST(WindowTest, NewWindowCreatesLoadsAndShows) {
  WindowApp app;
  std::shared_ptr<Window> w;
  app.RunReady([&] {
    WindowOptions o;
    o.URL = "/";
    // Parsed from hex into {0xb6, 0xdf, 0xd9} with alpha 255. An unparsable vibrancy tint is
    // dropped to no value instead of failing the creation.
    o.BackgroundColor = "#b6dfd9";
    o.VibrancyTint = "not a colour";
    o.IgnoreMouseEvents = true;
    w = NewWindow(o);
    ASSERT_EQ(app.backend().options.size(), 1u);
    const auto& p = app.backend().options[0];
    // The title comes from the application name that WindowApp sets.
    EXPECT_EQ(p.Title, "WispTest");
    ASSERT_TRUE(p.BackgroundColor.has_value());
    EXPECT_EQ(*p.BackgroundColor, (platform::Color{0xb6, 0xdf, 0xd9, 255}));
    EXPECT_FALSE(p.VibrancyTint.has_value());
    // The runtime runs at document start, in the top frame only, with the secret.
    ASSERT_FALSE(p.UserScripts.empty());
    EXPECT_FALSE(p.UserScripts[0].AtDocumentEnd);
    EXPECT_FALSE(p.UserScripts[0].AllFrames);
    // The bridge secret is written into the source of the first user script. The test expects it
    // to be 26 characters long.
    EXPECT_NE(p.UserScripts[0].Source.find(w->BridgeOf()->Secret()), std::string::npos);
    EXPECT_EQ(w->BridgeOf()->Secret().size(), 26u);

    auto& native = *app.backend().windows[0];
    EXPECT_EQ(native.loaded, std::vector<std::string>{"wisp://localhost/"});
    EXPECT_TRUE(native.visible);
    EXPECT_TRUE(native.ignore_mouse);
    EXPECT_EQ(Windows().size(), 1u);
    EXPECT_GE(w->ID(), 1);
  });
  // w is held outside the run, so the test can still ask it about its state after the application
  // has quit.
  EXPECT_TRUE(w->IsDestroyed());  // quitting closed it
  EXPECT_TRUE(Windows().empty());
}

// IDs go up by one for each window, and each window gets its own bridge secret.
TEST(WindowTest, IdsRiseAndSecretsDiffer) {
  WindowApp app;
  app.RunReady([&] {
    WindowOptions o;
    o.Hidden = true;
    auto a = NewWindow(o);
    auto b = NewWindow(o);
    EXPECT_EQ(b->ID(), a->ID() + 1);
    EXPECT_NE(a->BridgeOf()->Secret(), b->BridgeOf()->Secret());
    EXPECT_FALSE(app.backend().windows[0]->visible);
  });
}

// The close veto blocks both Close and the native close button, but Destroy skips the close
// listeners. Destroy still fires Closed once and closes the native window once.
TEST(WindowTest, VetoStopsCloseButNotDestroy) {
  WindowApp app;
  app->OnWindowAllClosed([] {});  // keep the application running
  app.RunReady([&] {
    auto w = NewWindow({});
    int asked = 0;
    w->OnClose([&](CloseEvent& e) {
      ++asked;
      EXPECT_EQ(e.Window, w);
      e.PreventDefault();
    });
    w->Close();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(w->IsDestroyed());
    // The user's close button goes through the same veto.
    EXPECT_FALSE(app.backend().windows[0]->handler->ShouldClose());
    EXPECT_EQ(asked, 2);

    int closed = 0;
    w->OnClosed([&] { ++closed; });
    w->Destroy();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(w->IsDestroyed());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(app.backend().windows[0]->close_calls, 1);
    // A second Closed from the backend changes nothing.
    app.backend().windows[0]->handler->Closed();
    EXPECT_EQ(closed, 1);
  });
}

// The parent's children are destroyed without asking their close listeners ("close a" is never
// logged). Their Closed fires before the parent's. The all-closed listener runs once, after the
// registry is empty.
TEST(WindowTest, ClosingParentDestroysChildrenOnceAndHandlesLastWindowOnce) {
  WindowApp app;
  std::vector<std::string> log;
  app->OnWindowAllClosed([&] {
    log.push_back("all closed, left " + std::to_string(Windows().size()));
    App().Quit();
  });
  app->WhenReady([&] {
    auto parent = NewWindow({});
    WindowOptions child_options;
    child_options.Parent = parent;
    auto a = NewWindow(child_options);
    auto b = NewWindow(child_options);
    a->OnClose([&](CloseEvent&) { log.push_back("close a"); });
    a->OnClosed([&] { log.push_back("closed a"); });
    b->OnClosed([&] { log.push_back("closed b"); });
    parent->OnClosed([&] { log.push_back("closed parent"); });
    // A child's Parent option reaches the backend as the parent's native window.
    EXPECT_EQ(app.backend().options[1].Parent, app.backend().windows[0]);
    parent->Close();
    EXPECT_TRUE(a->IsDestroyed());
    EXPECT_TRUE(b->IsDestroyed());
    EXPECT_EQ(app.backend().windows[1]->close_calls, 1);
  });
  // Calls Run directly instead of RunReady, because the all-closed listener does the quitting
  // here.
  ASSERT_TRUE(app->Run().ok());
  EXPECT_EQ(log, (std::vector<std::string>{"closed a", "closed b", "closed parent", "all closed, left 0"}));
}

// With no all-closed listener, closing the last window quits the application, so Run returns and
// OnQuit fires.
TEST(WindowTest, LastWindowQuitsWithoutListeners) {
  WindowApp app;
  bool quit = false;
  app->OnQuit([&] { quit = true; });
  app->WhenReady([&] { NewWindow({})->Close(); });
  ASSERT_TRUE(app->Run().ok());  // returns: the last window ended the application
  EXPECT_TRUE(quit);
}

// While the document is marked edited, the native title carries a leading "*", but Title() returns
// the title without it.
TEST(WindowTest, TitleCarriesTheEditedMark) {
  WindowApp app;
  app.RunReady([&] {
    WindowOptions o;
    o.Title = "A";
    auto w = NewWindow(o);
    auto& native = *app.backend().windows[0];
    w->SetDocumentEdited(true);
    EXPECT_EQ(native.Title(), "*A");
    w->SetTitle("B");
    EXPECT_EQ(native.Title(), "*B");
    EXPECT_EQ(w->Title(), "B");
    EXPECT_TRUE(w->IsDocumentEdited());
    size_t sent = native.titles.size();
    // Marking the same edited state again sends no title to the native window.
    w->SetDocumentEdited(true);  // unchanged: nothing is sent
    EXPECT_EQ(native.titles.size(), sent);
    // The page's title goes the same way, and a listener may keep the old one.
    native.handler->TitleChanged("Page");
    EXPECT_EQ(native.Title(), "*Page");
    // A title listener that prevents the default keeps the old title. The removal function it
    // returns unregisters the listener.
    auto remove = w->Page()->OnPageTitleUpdated([](TitleEvent& e) { e.PreventDefault(); });
    native.handler->TitleChanged("Other");
    EXPECT_EQ(w->Title(), "Page");
    remove();
    w->SetDocumentEdited(false);
    EXPECT_EQ(native.Title(), "Page");
  });
}

// Opacity is clamped to the range 0 to 1: 1.5 reads back as 1 and -1 as 0.
TEST(WindowTest, OpacityIsClamped) {
  WindowApp app;
  app.RunReady([&] {
    auto w = NewWindow({});
    w->SetOpacity(1.5);
    EXPECT_EQ(w->Opacity(), 1);
    w->SetOpacity(-1);
    EXPECT_EQ(w->Opacity(), 0);
  });
}

// A thumbnail toolbar takes 1 to 7 buttons. Both 8 buttons and an empty list fail, each with its
// own text.
TEST(WindowTest, ThumbBarChecksItsButtons) {
  WindowApp app;
  app.RunReady([&] {
    auto w = NewWindow({});
    std::vector<platform::ThumbButton> eight(8);
    auto err = w->SetThumbBar(eight);
    ASSERT_FALSE(err.ok());
    EXPECT_EQ(err.Err().Text(), "wisp: a thumbnail toolbar takes at most 7 buttons");
    EXPECT_EQ(w->SetThumbBar({}).Err().Text(), "wisp: a thumbnail toolbar takes one or more buttons");
  });
}

// After Destroy, getters answer zero values and setters do nothing. SetBackgroundColor still
// reports its parse error before the destroyed state, and page loads fail with the destroyed
// error.
TEST(WindowTest, DestroyedWindowAnswersZeroValues) {
  WindowApp app;
  app->OnWindowAllClosed([] {});
  app.RunReady([&] {
    auto w = NewWindow({});
    w->Maximize();
    EXPECT_TRUE(w->IsMaximized());
    w->Destroy();
    w->Maximize();
    EXPECT_FALSE(w->IsMaximized());
    EXPECT_EQ(w->Bounds(), Rectangle{});
    EXPECT_EQ(w->Title(), "");
    w->SetTitle("after");
    EXPECT_EQ(w->Title(), "");
    EXPECT_FALSE(w->SetBackgroundColor("nonsense").ok());  // the parse error still comes first
    auto loaded = w->Page()->LoadURL("/x");
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.Err().Text(), "wisp: window has been destroyed");
  });
}

TEST(WindowTest, WorkerCallsAfterShutdownAnswerZeroValues) {
  std::shared_ptr<Window> w;
  {
    WindowApp app;
    app.RunReady([&] {
      w = NewWindow({});
      // From a worker while the application runs: the call waits for the UI thread.
      std::thread worker([&] { w->SetTitle("from worker"); });
      while (w->Title() != "from worker") App().Loop().Drain();
      worker.join();
    });
    // Once RunReady returns, the loop is shut. Calls from another thread then return zero values
    // instead of waiting for the UI thread.
    EXPECT_TRUE(App().Loop().IsShut());
    std::thread late([&] {
      EXPECT_EQ(w->Title(), "");
      EXPECT_FALSE(w->IsVisible());
      EXPECT_EQ(w->Bounds(), Rectangle{});
      w->SetTitle("ignored");
      w->Close();
      auto r = w->Page()->EvalJSON("1+1");
      EXPECT_FALSE(r.ok());
      // A window asked for after the end comes back already destroyed.
      auto after = NewWindow({});
      EXPECT_TRUE(after->IsDestroyed());
      // A window created after the end still has a Page object, so callers can use it without a
      // null check.
      EXPECT_NE(after->Page(), nullptr);
    });
    late.join();
  }
}

// Focus follows the handler's Focused and Blurred calls: blurring a, which has lost focus to b,
// leaves b focused. DrawnActive changes only when UpdateActive runs. SetActiveAppearance(true)
// draws a as active even without focus.
TEST(WindowTest, FocusAndDrawnActive) {
  WindowApp app;
  app.RunReady([&] {
    auto a = NewWindow({});
    auto b = NewWindow({});
    auto& na = *app.backend().windows[0];
    auto& nb = *app.backend().windows[1];
    na.handler->Focused();
    EXPECT_EQ(FocusedWindow(), a);
    nb.handler->Focused();
    na.handler->Blurred();
    EXPECT_EQ(FocusedWindow(), b);
    WindowRegistry::Get().UpdateActive();
    EXPECT_FALSE(a->DrawnActive());
    EXPECT_TRUE(b->DrawnActive());
    a->SetActiveAppearance(true);
    WindowRegistry::Get().UpdateActive();
    EXPECT_TRUE(a->DrawnActive());
    nb.handler->Blurred();
    EXPECT_EQ(FocusedWindow(), nullptr);
  });
}

#if !defined(_WIN32)
// Calling backend() first makes the application build its backend, so the death comes from
// NewWindow's readiness check.
TEST(WindowDeathTest, NewWindowBeforeReadyStops) {
  EXPECT_DEATH(
      {
        WindowApp app;
        app.backend();
        NewWindow({});
      },
      "wisp: NewWindow called before the application is ready; create windows in App.WhenReady");
}
#endif

}  // namespace
}  // namespace wisp
