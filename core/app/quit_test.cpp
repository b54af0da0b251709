// The quit protocol against fake windows registered through the window registry seam.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/app.h"
#include "testing/app_fixture.h"
#include "testing/watchdog.h"

namespace wisp {
namespace {

using testing::TestApp;
using testing::Watchdog;

// Windows as the quit protocol sees them: each may refuse its close.
class FakeWindows : public WindowRegistrySeam {
 public:
  // refuse makes CloseAllAsking stop at this window; open is false once it has been destroyed.
  struct Win {
    std::string name;
    bool refuse = false;
    bool open = true;
  };

  // Registers itself as the application's window registry for its lifetime and unregisters on
  // destruction.
  explicit FakeWindows(Application& app) : app_(app) { app_.SetWindowRegistry(this); }
  ~FakeWindows() override { app_.SetWindowRegistry(nullptr); }

  void Add(std::string name, bool refuse = false) { windows.push_back({std::move(name), refuse}); }

  size_t OpenCount() override {
    size_t n = 0;
    for (auto& w : windows) n += w.open;
    return n;
  }
  // Asks open windows in order and stops at the first refusal, returning false: windows before it
  // are destroyed, it and later ones stay open.
  bool CloseAllAsking() override {
    for (auto& w : windows) {
      if (!w.open) continue;
      log.push_back("close? " + w.name);
      if (w.refuse) return false;
      Destroy(w);
    }
    return true;
  }
  // Destroys every open window without asking, logging a close event for each.
  void DestroyAll() override {
    for (auto& w : windows) {
      if (!w.open) continue;
      log.push_back("close event " + w.name);
      Destroy(w);
    }
  }
  void ThemeChanged() override { log.push_back("theme"); }

  // The user closes one window.
  void UserCloses(size_t i) { Destroy(windows[i]); }

  std::vector<Win> windows;
  std::vector<std::string> log;

 private:
  // Destroying the last open window reports it to the application, as a user close would.
  void Destroy(Win& w) {
    w.open = false;
    log.push_back("destroyed " + w.name);
    if (OpenCount() == 0) app_.LastWindowClosed();
  }
  Application& app_;
};

// A before-quit veto cancels the first Quit before any window is asked and fires quit-canceled
// once; once the veto is removed the second Quit closes the window and ends the run.
TEST(Quit, BeforeQuitVetoAsksNoWindowAndCancelsOnce) {
  Watchdog watchdog("before-quit veto");
  TestApp app;
  FakeWindows windows(app.app());
  windows.Add("main");
  int canceled = 0;
  app->OnQuitCanceled([&] { ++canceled; });
  Remover veto = app->OnBeforeQuit([](QuitEvent& e) { e.PreventDefault(); });
  std::vector<std::string> log_after_veto;
  app->WhenReady([&] {
    app->Quit();
    // The posted task runs after the first Quit has been handled, so it sees the cancelled state.
    app->Loop().Post([&] {
      log_after_veto = windows.log;
      EXPECT_FALSE(app->IsQuitting());
      veto();
      app->Quit();
    });
  });
  ASSERT_TRUE(app->Run().ok());
  EXPECT_TRUE(log_after_veto.empty()) << "no window was asked";
  EXPECT_EQ(canceled, 1);
  EXPECT_EQ(windows.log, (std::vector<std::string>{"close? main", "destroyed main"}));
}

// When the second window refuses, the first stays destroyed, quitting is cleared, quit-canceled
// fires once and will-quit does not; the next Quit asks only the still-open window.
TEST(Quit, SecondWindowRefusesFirstStaysClosedLaterQuitWorks) {
  Watchdog watchdog("second window refuses");
  TestApp app;
  FakeWindows windows(app.app());
  windows.Add("first");
  windows.Add("second", /*refuse=*/true);
  int canceled = 0;
  bool will_quit_fired = false;
  app->OnQuitCanceled([&] { ++canceled; });
  app->OnWillQuit([&](QuitEvent&) { will_quit_fired = true; });
  app->WhenReady([&] {
    app->Quit();
    app->Loop().Post([&] {
      EXPECT_FALSE(windows.windows[0].open);
      EXPECT_TRUE(windows.windows[1].open);
      EXPECT_FALSE(app->IsQuitting()) << "quitting is clear again";
      EXPECT_EQ(canceled, 1);
      EXPECT_FALSE(will_quit_fired);
      windows.windows[1].refuse = false;
      app->Quit();
    });
  });
  ASSERT_TRUE(app->Run().ok());
  // "close? second" appears twice: once refused by the first Quit, once granted by the second.
  EXPECT_EQ(windows.log, (std::vector<std::string>{"close? first", "destroyed first", "close? second", "close? second",
                                                   "destroyed second"}));
  EXPECT_TRUE(will_quit_fired);
  EXPECT_TRUE(app->IsEnded());
}

// A will-quit veto comes after the windows are closed, so the app keeps running with none open and
// is not stopping.
TEST(Quit, WillQuitVetoKeepsRunningWithoutWindows) {
  Watchdog watchdog("will-quit veto");
  TestApp app;
  FakeWindows windows(app.app());
  windows.Add("main");
  int canceled = 0, all_closed = 0;
  app->OnQuitCanceled([&] { ++canceled; });
  Remover veto = app->OnWillQuit([](QuitEvent& e) { e.PreventDefault(); });
  app->WhenReady([&] {
    app->Quit();
    app->Loop().Post([&] {
      EXPECT_EQ(windows.OpenCount(), 0u);
      EXPECT_EQ(canceled, 1);
      EXPECT_FALSE(app->IsQuitting());
      EXPECT_FALSE(app->IsStopping());
      veto();
      app->Quit();
    });
  });
  app->OnWindowAllClosed([&] { ++all_closed; });
  ASSERT_TRUE(app->Run().ok());
  EXPECT_EQ(all_closed, 0) << "windows closed by a quit do not count as the last window closing";
}

// A session end from the native side ignores both vetoes, flags each event as SessionEnding,
// destroys the refusing window without asking, fails pending native requests and shuts the queue.
TEST(Quit, SessionEndIgnoresEveryVeto) {
  Watchdog watchdog("session end");
  TestApp app;
  FakeWindows windows(app.app());
  windows.Add("main", /*refuse=*/true);
  std::vector<std::string> seen;
  app->OnBeforeQuit([&](QuitEvent& e) {
    seen.push_back(e.SessionEnding ? "before-quit, session ending" : "before-quit");
    e.PreventDefault();
  });
  app->OnWillQuit([&](QuitEvent& e) {
    seen.push_back(e.SessionEnding ? "will-quit, session ending" : "will-quit");
    e.PreventDefault();
  });
  app->OnQuit([&] { seen.push_back("quit"); });
  Error pending_error("none");
  app->WhenReady([&] {
    auto id = app->Loop().AddPending([&](const Error& err) { pending_error = err; });
    ASSERT_TRUE(id.ok());
    // PostNative runs the block from the fake's native loop, as if the platform had sent the
    // session end.
    app.fake().PostNative([&] {
      app->Handler().Terminating();
      app.fake().Quit();
    });
  });
  ASSERT_TRUE(app->Run().ok());
  EXPECT_EQ(seen, (std::vector<std::string>{"before-quit, session ending", "will-quit, session ending", "quit"}));
  EXPECT_EQ(windows.log, (std::vector<std::string>{"close event main", "destroyed main"}));
  EXPECT_EQ(pending_error.Text(), "wisp: the event loop has stopped");
  EXPECT_TRUE(app->Loop().IsShut());
}

// Closing the last window quits the app when nobody listens for window-all-closed; with a listener
// the app keeps running and the posted task quits it. Either way the backend's Quit is called
// once.
TEST(Quit, LastWindowClosing) {
  struct Case {
    const char* name;
    bool all_closed_listener;
    bool want_quit;
  } cases[] = {{"no listener: quits", false, true}, {"listener: keeps running", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Watchdog watchdog(c.name);
    TestApp app;
    FakeWindows windows(app.app());
    windows.Add("main");
    int all_closed = 0;
    bool quit_fired = false;
    if (c.all_closed_listener) app->OnWindowAllClosed([&] { ++all_closed; });
    app->OnQuit([&] { quit_fired = true; });
    app->WhenReady([&] {
      windows.UserCloses(0);
      // Runs after the quit task the close may have posted.
      app->Loop().Post([&] {
        // The IsStopping check avoids a second Quit in the case where the close already started
        // one.
        if (!app->IsStopping()) app->Quit();
      });
    });
    ASSERT_TRUE(app->Run().ok());
    EXPECT_EQ(all_closed, c.all_closed_listener ? 1 : 0);
    EXPECT_TRUE(quit_fired);
    EXPECT_EQ(app.fake().QuitCalls(), 1);
  }
}

// QuitRequested answers false while a window refuses and leaves both open; once allowed it answers
// true, and a repeated request answers true again.
TEST(Quit, QuitRequestedAnswers) {
  Watchdog watchdog("quit requested");
  TestApp app;
  FakeWindows windows(app.app());
  windows.Add("main", /*refuse=*/true);
  windows.Add("other");
  std::vector<bool> answers;
  app->WhenReady([&] {
    answers.push_back(app->Handler().QuitRequested());
    EXPECT_EQ(windows.OpenCount(), 2u) << "every window stays open";
    windows.windows[0].refuse = false;
    answers.push_back(app->Handler().QuitRequested());
    answers.push_back(app->Handler().QuitRequested());
    // The platform ends its loop itself after a granted request.
    app.fake().Quit();
  });
  ASSERT_TRUE(app->Run().ok());
  EXPECT_EQ(answers, (std::vector<bool>{false, true, true}));
}

// Finish order: the backend's clipboard closes, the quit event fires, the backend is told it is
// exiting, a task posted then still runs, and the queue refuses everything afterwards.
TEST(Quit, FinishRunsInOrder) {
  Watchdog watchdog("finish order");
  TestApp app;
  FakeWindows windows(app.app());
  std::vector<std::string> order;
  app.fake().FakeClip().on_close = [&] { order.push_back("backend clipboard closed"); };
  app.fake().on_exiting = [&] {
    order.push_back("backend exiting");
    app->Loop().Post([&] { order.push_back("task queued at the end"); });
  };
  app->OnQuit([&] { order.push_back("quit"); });
  app->WhenReady([&] { app->Quit(); });
  ASSERT_TRUE(app->Run().ok());
  EXPECT_EQ(order, (std::vector<std::string>{"backend clipboard closed", "quit", "backend exiting",
                                             "task queued at the end"}));
  EXPECT_FALSE(app->Loop().Post([] {})) << "the queue refuses work after finish";
}

// A Quit while already stopping asks the backend again, so a backend that ignored the first
// request sees two calls.
TEST(Quit, StoppingQuitAsksTheBackendAgain) {
  Watchdog watchdog("quit while stopping");
  TestApp app;
  app->WhenReady([&] {
    app.fake().IgnoreQuit(true);
    app->Quit();
    app->Loop().Post([&] {
      EXPECT_TRUE(app->IsStopping());
      app.fake().IgnoreQuit(false);
      app->Quit();
    });
  });
  ASSERT_TRUE(app->Run().ok());
  EXPECT_EQ(app.fake().QuitCalls(), 2);
}

// With the backend ignoring Quit, the force-stop delay expires and the exit function is called
// once with status 0, after the quit event has fired.
TEST(Quit, ForceStopFinishesAStuckLoop) {
  Watchdog watchdog("force stop");
  TestApp app;
  app->SetForceStopDelay(std::chrono::milliseconds(20));
  int exits = 0;
  int exit_status = -1;
  bool quit_fired_before_exit = false;
  app->OnQuit([&] { quit_fired_before_exit = exits == 0; });
  // Replaces the process exit so the test survives it.
  app->SetExitForTesting([&](int status) {
    ++exits;
    exit_status = status;
    // The real exit ends the process; here the stuck loop is let go instead.
    app.fake().IgnoreQuit(false);
    app.fake().Quit();
  });
  app->WhenReady([&] {
    app.fake().IgnoreQuit(true);
    app->Quit();
  });
  ASSERT_TRUE(app->Run().ok());
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(exit_status, 0);
  EXPECT_TRUE(quit_fired_before_exit);
}

}  // namespace
}  // namespace wisp
