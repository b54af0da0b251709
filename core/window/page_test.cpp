/*
 * Drives Page end to end through a fake native window, covering evaluation and decoding, bridge
 * calls, navigation and new-window policy, permissions, the session blob, capture states,
 * downloads, file lookup, HTML reload, ready-to-show and PDF printing. Each test builds a
 * WindowApp and runs its body once the app is ready. It then calls the fake's handler the way the
 * engine would. The fake's async_answer supplies the page's reply to each evaluation, and the
 * replies it records show what was sent.
 */
#include "core/window/page.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "core/bridge/bridge.h"
#include "core/bridge/service.h"
#include "core/scheme/frontend.h"
#include "core/window/page_eval.h"
#include "core/app/paths.h"
#include "core/window/window.h"
#include "core/window/window_test_fakes.h"

namespace wisp {
namespace {

using testing::FakeNativeWindow;
using testing::WindowApp;

// ---- Evaluation ----

TEST(PageEvalTest, OutcomeTable) {
  // Each answer is the page's reply envelope. "ok" with "v" yields v's JSON text, and "ok" without
  // "v" yields "" for undefined. An "ok" of false gives the JavaScript error, "left" means the
  // page navigated away, and a non-JSON reply is reported with its text quoted.
  struct Case {
    const char* script;
    std::string answer;  // the page's JSON text
    bool ok;
    std::string want;  // the value's JSON, or the error text
  };
  const Case cases[] = {
      {"1+1", R"({"ok":true,"v":2})", true, "2"},
      {"undefined", R"({"ok":true})", true, ""},
      {"({a:[1]})", R"({"ok":true,"v":{"a":[1]}})", true, R"({"a":[1]})"},
      {"throw new Error('x')", R"({"ok":false,"e":"x"})", false, "wisp: javascript error: x"},
      {"await gone()", R"({"left":true})", false, "wisp: the page navigated away before it answered"},
      {"odd", "not json", false, "wisp: unexpected eval result \"not json\""},
  };
  WindowApp app;
  app.RunReady([&] {
    auto w = NewWindow({});
    auto& native = *app.backend().windows[0];
    for (const auto& c : cases) {
      SCOPED_TRACE(c.script);
      native.async_answer = [&](const std::string&) -> Result<std::string> { return c.answer; };
      auto r = w->Page()->EvalJSON(c.script);
      ASSERT_EQ(r.ok(), c.ok) << (r.ok() ? r.Value() : r.Err().Text());
      if (c.ok) {
        EXPECT_EQ(r.Value(), c.want);
      } else {
        // Only the error's prefix is compared, so extra detail after it does not fail a case.
        EXPECT_EQ(r.Err().Text().substr(0, c.want.size()), c.want);
      }
    }
  });
}

// The first attempt wraps the script as a parenthesised expression. When that throws a
// SyntaxError, it is retried as a statement block. The bodies show "return 5" with the trailing
// semicolons and whitespace removed in both forms.
TEST(PageEvalTest, StatementFormAfterSyntaxError) {
  WindowApp app;
  app.RunReady([&] {
    auto w = NewWindow({});
    auto& native = *app.backend().windows[0];
    native.async_answer = [&](const std::string&) -> Result<std::string> {
      if (native.async_bodies.size() == 1) return Error("SyntaxError: Unexpected token 'return'");
      return std::string(R"({"ok":true,"v":5})");
    };
    auto r = w->Page()->EvalJSON("return 5;;  \n");
    ASSERT_TRUE(r.ok()) << r.Err().Text();
    EXPECT_EQ(r.Value(), "5");
    ASSERT_EQ(native.async_bodies.size(), 2u);
    EXPECT_NE(native.async_bodies[0].find("(\nreturn 5\n)"), std::string::npos);
    EXPECT_NE(native.async_bodies[1].find("{\nreturn 5\n}"), std::string::npos);
  });
}

// Destroy is posted to the UI loop and runs while EvalJSON waits, so the pending evaluation ends
// with the destroyed-window error. Every later evaluation fails the same way.
TEST(PageEvalTest, WindowClosedWhileWaiting) {
  WindowApp app;
  app->OnWindowAllClosed([] {});
  app.RunReady([&] {
    auto w = NewWindow({});
    // The page never answers; the window closes meanwhile.
    App().Loop().Post([w] { w->Destroy(); });
    auto r = w->Page()->EvalJSON("new Promise(() => {})");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.Err().Text(), "wisp: window has been destroyed");
    EXPECT_EQ(w->Page()->EvalJSON("1").Err().Text(), "wisp: window has been destroyed");
  });
}

// With no answer ever coming, the 30ms timeout ends both EvalJSON and FindInPage, and the find
// error wraps the eval error. A context that is already cancelled ends FindInPageContext at once,
// long before the 60-second timeout.
TEST(PageEvalTest, APageThatNeverAnswersEndsEvalAndFind) {
  WindowApp app;
  app.RunReady([&] {
    auto w = NewWindow({});
    // No async_answer: the page never answers (say it replaced Promise.prototype.then).
    w->Page()->SetEvalTimeout(std::chrono::milliseconds(30));
    EXPECT_EQ(w->Page()->EvalJSON("1").Err().Text(), "wisp: the page did not answer within 30ms");
    EXPECT_EQ(w->Page()->FindInPage("x", {}).Err().Text(),
              "wisp: finding in the page: wisp: the page did not answer within 30ms");
    // A cancelled context ends a search at once, whatever the timeout.
    w->Page()->SetEvalTimeout(std::chrono::seconds(60));
    auto [ctx, cancel] = Context::WithCancel(Context::Background());
    cancel();
    EXPECT_EQ(w->Page()->FindInPageContext(ctx, "x", {}).Err().Text(), "wisp: finding in the page: context canceled");
  });
}

// Counts arrive as JSON numbers. Whole values such as 4.0, and -1 for active, are accepted. 1e300,
// 2^64-1 and 2.5 are out of range or not whole, so they fail instead of being cast into wrong
// integers.
TEST(PageEvalTest, FindCountsFromThePageAreCheckedBeforeTheyBecomeIntegers) {
  struct Case {
    const char* v;  // what the page answers
    bool ok;
    int64_t matches, active;
  };
  const Case cases[] = {
      {R"({"matches":3,"active":2})", true, 3, 2},
      {R"({"matches":4.0,"active":-1})", true, 4, -1},
      {R"({"matches":1e300,"active":1})", false, 0, 0},
      {R"({"matches":18446744073709551615,"active":1})", false, 0, 0},
      {R"({"matches":2.5,"active":1})", false, 0, 0},
  };
  WindowApp app;
  app.RunReady([&] {
    auto w = NewWindow({});
    auto& native = *app.backend().windows[0];
    for (const auto& c : cases) {
      SCOPED_TRACE(c.v);
      native.async_answer = [&](const std::string&) -> Result<std::string> {
        return std::string(R"({"ok":true,"v":)") + c.v + "}";
      };
      auto r = w->Page()->FindInPage("x", {});
      ASSERT_EQ(r.ok(), c.ok) << (r.ok() ? std::string() : r.Err().Text());
      if (c.ok) {
        EXPECT_EQ(r->Matches, c.matches);
        EXPECT_EQ(r->Active, c.active);
      }
    }
  });
}

// A record that EvalAs can decode from an object with "x" and "y" keys.
struct Point2 {
  int64_t x = 0, y = 0;
};
WISP_RECORD(Point2, (x, "x"), (y, "y"))

TEST(PageEvalTest, DecodesValues) {
  WindowApp app;
  app.RunReady([&] {
    auto w = NewWindow({});
    auto& native = *app.backend().windows[0];
    native.async_answer = [](const std::string&) -> Result<std::string> { return std::string(R"({"ok":true,"v":{"x":3,"y":4}})"); };
    auto p = EvalAs<Point2>(*w->Page(), "({x:3,y:4})");
    ASSERT_TRUE(p.ok()) << p.Err().Text();
    EXPECT_EQ(p.Value().x, 3);
    EXPECT_EQ(p.Value().y, 4);
    auto generic = Eval(*w->Page(), "({x:3,y:4})");
    ASSERT_TRUE(generic.ok());
    ASSERT_TRUE(generic.Value().has_value());
    EXPECT_EQ((*generic.Value())["y"], 4);
    native.async_answer = [](const std::string&) -> Result<std::string> { return std::string(R"({"ok":true})"); };
    auto none = Eval(*w->Page(), "undefined");
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none.Value().has_value());
    native.async_answer = [](const std::string&) -> Result<std::string> { return std::string(R"({"ok":true,"v":"text"})"); };
    EXPECT_FALSE(EvalAs<Point2>(*w->Page(), "'text'").ok());
  });
}

// ---- The bridge through a page ----

class Greeter {
 public:
  std::string Hello(std::string name) { return "hello " + name; }
};
WISP_SERVICE(Greeter, Hello)

// Binding is process-wide and once per service, so every test that calls it
// shares one binding whatever order the tests run in.
void BindGreeterOnce() {
  static Greeter greeter;
  // A function-local static's initializer runs once, so Bind is called at most once per process
  // however many tests call this.
  static bool bound = [] {
    Bind(&greeter);
    return true;
  }();
  ASSERT_TRUE(bound);
}

TEST(PageBridgeTest, BoundCallReachesServiceAndReplyIsEvaluated) {
  BindGreeterOnce();
  WindowApp app;
  app.RunReady([&] {
    auto w = NewWindow({});
    auto& native = *app.backend().windows[0];
    native.handler->NavigationCommitted("wisp://localhost/");
    std::string secret = w->BridgeOf()->Secret();
    native.handler->Message(secret + R"({"t":"call","id":4,"k":"tok","m":"Greeter.Hello","a":["pello"]})");
    // A message without the secret is ignored.
    native.handler->Message(R"({"t":"call","id":5,"k":"tok","m":"Greeter.Hello","a":["x"]})");
    // The call runs on a worker; its reply comes back through the UI-thread queue.
    for (int i = 0; i < 2000 && native.scripts.empty(); ++i) {
      App().Backend().Step();
      App().Loop().Drain();
    }
    ASSERT_EQ(native.scripts.size(), 1u);
    EXPECT_EQ(native.scripts[0],
              R"(__wisp.receive([{"t":"reply","id":4,"k":"tok","ok":true,"v":"hello pello"}]))");
  });
}

// After a foreign origin commits, the same call still gets exactly one reply, and that reply has
// ok false.
TEST(PageBridgeTest, UntrustedPageCannotCall) {
  BindGreeterOnce();  // the method exists: only the page's origin can refuse it
  WindowApp app;
  app.RunReady([&] {
    auto w = NewWindow({});
    auto& native = *app.backend().windows[0];
    native.handler->NavigationCommitted("https://elsewhere.example/");
    native.handler->Message(w->BridgeOf()->Secret() +
                            R"({"t":"call","id":1,"k":"k","m":"Greeter.Hello","a":["x"]})");
    for (int i = 0; i < 2000 && native.scripts.empty(); ++i) {
      App().Backend().Step();
      App().Loop().Drain();
    }
    ASSERT_EQ(native.scripts.size(), 1u);
    EXPECT_NE(native.scripts[0].find(R"("ok":false)"), std::string::npos);
  });
}

// ---- Navigation, new windows, permissions ----

TEST(PolicyTest, NewWindowRequests) {
  // Without an open handler, no request gets a window. The web URL goes to the system browser on a
  // later task, and the file URL is not opened at all. With a handler, the popup takes the
  // request's native handle and size and drops the handler's invalid background colour. The new
  // window loads nothing itself. A handler returning none refuses the request.
  WindowApp app;
  app.RunReady([&] {
    auto w = NewWindow({});
    auto& handler = *app.backend().windows[0]->handler;
    platform::NewWindowRequest web;
    web.URL = "https://pello.example/release";
    EXPECT_EQ(handler.NewWindow(web), nullptr);
    platform::NewWindowRequest file;
    file.URL = "file:///etc/passwd";
    EXPECT_EQ(handler.NewWindow(file), nullptr);
    App().Loop().Drain();  // the browser opens on a task of its own
    EXPECT_EQ(app.backend().shell.opened, std::vector<std::string>{"https://pello.example/release"});

    // With a handler the page gets a window of the handler's making.
    w->Page()->SetWindowOpenHandler([](const WindowOpenRequest& r) -> std::optional<WindowOptions> {
      if (r.FrameName == "refuse") return std::nullopt;
      WindowOptions o;
      o.URL = "/ignored";
      o.BackgroundColor = "bad";
      return o;
    });
    platform::NewWindowRequest asked;
    asked.URL = "https://pello.example/popup";
    asked.Width = 300;
    asked.Height = 200;
    asked.Native = 77;
    auto opened = handler.NewWindow(asked);
    ASSERT_NE(opened, nullptr);
    const auto& p = app.backend().options.back();
    EXPECT_EQ(p.Native, 77u);
    EXPECT_EQ(p.Width, 300);
    EXPECT_EQ(p.Height, 200);
    EXPECT_FALSE(p.BackgroundColor.has_value());
    EXPECT_TRUE(app.backend().windows.back()->loaded.empty());
    asked.FrameName = "refuse";
    EXPECT_EQ(handler.NewWindow(asked), nullptr);
    // Only the opener and the one accepted popup exist; the refused request added no window.
    EXPECT_EQ(Windows().size(), 2u);
  });
}

// An untrusted window opens nothing, not even in the browser, and listing "*" grants no trust.
// After a.example commits, main-frame navigations must stay on that origin, and a blob: URL of
// that origin counts as staying. Sub-frames pass without being asked, and permissions are refused.
TEST(PolicyTest, UntrustedWindowDropsEveryNewWindowAndStaysOnItsOrigin) {
  WindowApp app;
  app.RunReady([&] {
    WindowOptions o;
    o.Page.Untrusted = true;
    o.Page.TrustedOrigins = {"*"};
    NewWindow(o);
    auto& handler = *app.backend().windows[0]->handler;
    platform::NewWindowRequest web;
    web.URL = "https://pello.example/";
    EXPECT_EQ(handler.NewWindow(web), nullptr);
    App().Loop().Drain();
    EXPECT_TRUE(app.backend().shell.opened.empty());

    handler.NavigationCommitted("https://a.example/start");
    auto nav = [&](const std::string& url) {
      platform::Navigation n;
      n.URL = url;
      n.IsMainFrame = true;
      return handler.WillNavigate(n);
    };
    EXPECT_TRUE(nav("https://a.example/other"));
    EXPECT_FALSE(nav("https://b.example/"));
    EXPECT_TRUE(nav("blob:https://a.example/1234"));
    platform::Navigation sub;
    sub.URL = "https://b.example/";
    EXPECT_TRUE(handler.WillNavigate(sub));  // sub-frames are not asked about
    // Nothing is trusted, not even with "*" listed.
    EXPECT_FALSE(handler.PermissionRequested({"camera"}, "https://a.example"));
  });
}

TEST(PolicyTest, NavigationListenersAndPermissions) {
  WindowApp app;
  app.RunReady([&] {
    auto w = NewWindow({});
    auto& handler = *app.backend().windows[0]->handler;
    w->Page()->OnWillNavigate([](NavigateEvent& e) {
      if (e.URL.find("blocked") != std::string::npos) e.PreventDefault();
    });
    platform::Navigation n;
    n.IsMainFrame = true;
    n.URL = "https://ok.example/";
    EXPECT_TRUE(handler.WillNavigate(n));
    n.URL = "https://blocked.example/";
    EXPECT_FALSE(handler.WillNavigate(n));
    n.Unasked = true;
    EXPECT_TRUE(handler.WillNavigate(n));

    EXPECT_TRUE(handler.PermissionRequested({"camera"}, "wisp://localhost"));
    EXPECT_FALSE(handler.PermissionRequested({"camera"}, "https://web.example"));
    // Loopback pages get permissions silently only in development mode.
    SetDevelopmentModeForTesting(0);
    EXPECT_FALSE(handler.PermissionRequested({"camera"}, "http://localhost:5173"));
    EXPECT_FALSE(handler.PermissionRequested({"camera"}, "http://127.0.0.1:8080"));
    SetDevelopmentModeForTesting(1);
    EXPECT_TRUE(handler.PermissionRequested({"camera"}, "http://localhost:5173"));
    SetDevelopmentModeForTesting(-1);
    w->Page()->SetPermissionHandler([](const PermissionRequest& r) { return r.Origin == "https://web.example"; });
    EXPECT_TRUE(handler.PermissionRequested({"camera"}, "https://web.example"));
    EXPECT_FALSE(handler.PermissionRequested({"camera"}, "wisp://localhost"));
  });
}

// ---- Session state ----

TEST(SessionTest, BlobRoundTripsAndRejectsDamage) {
  // The engine part contains a NUL to show that the last field survives intact.
  SessionBlob blob{"windows", "wisp://localhost/a", std::string("E\0N", 3)};
  auto bytes = EncodeSessionBlob(blob);
  // These 13 bytes are the 12 characters of the magic followed by version byte 1.
  EXPECT_EQ(bytes.substr(0, 13), std::string("wisp-session\x01", 13));
  auto back = DecodeSessionBlob(bytes);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->Platform, "windows");
  EXPECT_EQ(back->URL, "wisp://localhost/a");
  EXPECT_EQ(back->Engine, std::string("E\0N", 3));
  // Three blobs are rejected: one with version byte 2, one whose 24 bytes ("wisp-session", \x01,
  // "windows", one NUL, "url") have only one separator, and one with a foreign prefix.
  EXPECT_FALSE(DecodeSessionBlob("wisp-session\x02windows").has_value());
  EXPECT_FALSE(DecodeSessionBlob(std::string("wisp-session\x01windows\0url", 24)).has_value());
  EXPECT_FALSE(DecodeSessionBlob("other").has_value());
  EXPECT_EQ(PlatformOfBackend("windows/webview2"), "windows");
  EXPECT_EQ(PlatformOfBackend("gtk/webkitgtk"), "gtk");
}

// A blob from the running platform, meaning the text before '/' in the backend name, goes to the
// engine and no URL is loaded. A blob from another platform loads its saved URL rather than o.URL.
// In both cases the state read back carries the running platform.
TEST(SessionTest, RestoresOnlyTheRunningPlatformsBlob) {
  struct Case {
    std::string backend, blob_platform;
    bool restored;
  };
  const Case cases[] = {
      {"windows/fake", "windows", true},
      {"windows/fake", "gtk", false},
      {"gtk/webkitgtk", "gtk", true},  // the running backend decides, not a fixed name
      {"gtk/webkitgtk", "windows", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.backend + " " + c.blob_platform);
    WindowApp app;
    app.backend().name = c.backend;
    app.RunReady([&] {
      WindowOptions o;
      o.URL = "/start";
      o.Page.SessionState = EncodeSessionBlob({c.blob_platform, "wisp://localhost/saved", "HISTORY"});
      auto w = NewWindow(o);
      auto& native = *app.backend().windows[0];
      if (c.restored) {
        EXPECT_EQ(native.restored, std::vector<platform::Bytes>{"HISTORY"});
        EXPECT_TRUE(native.loaded.empty());
      } else {
        EXPECT_TRUE(native.restored.empty());
        EXPECT_EQ(native.loaded, std::vector<std::string>{"wisp://localhost/saved"});
      }
      auto state = w->Page()->SessionState();
      ASSERT_TRUE(state.ok());
      auto decoded = DecodeSessionBlob(state.Value());
      ASSERT_TRUE(decoded.has_value());
      EXPECT_EQ(decoded->Platform, PlatformOfBackend(c.backend));
      EXPECT_EQ(decoded->Engine, "ENGINE");
    });
  }
}

// ---- Capture states, downloads ----

TEST(PageEventsTest, CaptureKindsOutsideTheKnownThreeAreIgnored) {
  // Kinds 3, -1 and INT64_MIN fall outside the three known kinds and are dropped. Repeating a
  // state for kind 1 reports it only once, and an unknown kind reads as 0.
  WindowApp app;
  app.RunReady([&] {
    auto w = NewWindow({});
    auto& handler = *app.backend().windows[0]->handler;
    std::vector<std::pair<int64_t, int64_t>> seen;
    w->Page()->OnCaptureStateChanged([&](int64_t k, int64_t s) { seen.push_back({k, s}); });
    handler.CaptureStateChanged(3, 1);
    handler.CaptureStateChanged(-1, 1);
    handler.CaptureStateChanged(INT64_MIN, 1);
    handler.CaptureStateChanged(1, 5);
    handler.CaptureStateChanged(1, 5);  // unchanged
    EXPECT_EQ(seen, (std::vector<std::pair<int64_t, int64_t>>{{1, 5}}));
    EXPECT_EQ(w->Page()->CaptureState(2), 20);
    EXPECT_EQ(w->Page()->CaptureState(-4), 0);
  });
}

TEST(DownloadTest, Names) {
  const std::pair<const char*, const char*> cases[] = {
      {"report.pdf", "report.pdf"}, {"C:\\Users\\x\\file.txt", "file.txt"}, {"a/b/../c.zip", "c.zip"},
      {"/", "download"},           {".", "download"},                      {"", "download"},
      {"../..", "download"},       {"dir/", "dir"},
  };
  for (auto [in, want] : cases) EXPECT_EQ(DownloadName(in), want) << in;
}

// The first reservation takes the name itself, and the next adds " (2)" because the first left an
// empty file behind. Eight threads racing on one name each get a distinct, non-empty name. Once
// the folder is removed, creating the file fails instead of trying other names.
TEST(DownloadTest, UniqueNamesAreReservedExclusively) {
  testing::ScratchFolder scratch("wisp-dl-");
  const auto& dir = scratch.path();
  std::string base = TextOf(dir / "a.txt");
  auto first = ReserveUniquePath(base);
  auto second = ReserveUniquePath(base);
  auto third = ReserveUniquePath(TextOf(dir / "noext"));
  auto fourth = ReserveUniquePath(TextOf(dir / "noext"));
  ASSERT_TRUE(first.ok() && second.ok() && third.ok() && fourth.ok());
  EXPECT_EQ(first.Value(), base);
  EXPECT_EQ(second.Value(), TextOf(dir / "a (2).txt"));
  EXPECT_EQ(fourth.Value(), TextOf(dir / "noext (2)"));
  EXPECT_TRUE(std::filesystem::exists(PathOf(second.Value())));
  // Many threads at once still get one name each.
  std::vector<std::string> got(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < got.size(); ++i)
    threads.emplace_back([&, i] { got[i] = ReserveUniquePath(TextOf(dir / "same.bin")).ValueOr(""); });
  for (auto& t : threads) t.join();
  std::sort(got.begin(), got.end());
  EXPECT_EQ(std::unique(got.begin(), got.end()), got.end());
  EXPECT_EQ(std::count(got.begin(), got.end(), ""), 0);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  EXPECT_FALSE(ReserveUniquePath(TextOf(dir / "missing" / "x")).ok());
}

TEST(DownloadTest, StartedAsksListenersAndRefusesUntrustedPagesWithoutThem) {
  WindowApp app;
  app.RunReady([&] {
    auto w = NewWindow({});
    auto& handler = *app.backend().windows[0]->handler;
    handler.NavigationCommitted("https://web.example/");
    // An untrusted page with no will-download listener is refused.
    EXPECT_EQ(handler.DownloadStarted("https://web.example/f", "f.bin"), "");

    handler.NavigationCommitted("wisp://localhost/");
    // The suggested "sub\\r.txt" loses its directory part. The second r.txt gets " (2)" because
    // the first kept its reserved file.
    std::string first = handler.DownloadStarted("wisp://localhost/r.txt", "sub\\r.txt");
    EXPECT_EQ(first, TextOf(app.folder() / "downloads" / "r.txt"));
    std::string second = handler.DownloadStarted("wisp://localhost/r.txt", "r.txt");
    EXPECT_EQ(second, TextOf(app.folder() / "downloads" / "r (2).txt"));

    DownloadEvent seen;
    // A listener that prevents the download sees a path that was reserved and then deleted.
    auto remove = w->Page()->OnWillDownload([&](DownloadEvent& e) {
      seen = e;
      e.PreventDefault();
    });
    EXPECT_EQ(handler.DownloadStarted("wisp://localhost/q", "q.txt"), "");
    EXPECT_EQ(seen.SuggestedName, "q.txt");
    // A refused download leaves no reserved file behind.
    EXPECT_FALSE(std::filesystem::exists(PathOf(seen.Path)));
    remove();
  });
}

// A relative name that is missing from the current directory is found in the given executable
// directory. A name found nowhere gives the not-found error, with the name quoted.
TEST(PageTest, LoadFileFindsTheExecutablesCopy) {
  testing::ScratchFolder scratch("wisp-loadfile-test-");
  const auto& dir = scratch.path();
  std::filesystem::create_directories(dir / "exe");
  std::ofstream(dir / "exe" / "index.html") << "<p>";
  auto r = ResolvePageFile("index.html", TextOf(dir / "exe"));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.Value(), TextOf(dir / "exe" / "index.html"));
  auto missing = ResolvePageFile("nope.html", TextOf(dir / "exe"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.Err().Text(), "wisp: file \"nope.html\" not found");
}

// The document was given as text, so reloading it cannot go through the engine. The reload
// navigation is refused, and the same HTML is loaded again on a later task, so it appears twice.
TEST(PageTest, HTMLReloadShowsTheSameDocumentAgain) {
  WindowApp app;
  app.RunReady([&] {
    auto w = NewWindow({});
    auto& native = *app.backend().windows[0];
    auto& handler = *native.handler;
    w->Page()->LoadHTML("<p>hi</p>", "");
    handler.NavigationCommitted("about:blank");
    platform::Navigation reload;
    reload.IsMainFrame = true;
    reload.Reload = true;
    reload.URL = "about:blank";
    EXPECT_FALSE(handler.WillNavigate(reload));
    App().Loop().Drain();
    EXPECT_EQ(native.loaded, (std::vector<std::string>{"html:", "html:"}));
  });
}

// Ready-to-show fires on the first finish. The failure and the second finish after it do not fire
// it again.
TEST(PageTest, ReadyToShowFiresOnce) {
  WindowApp app;
  app.RunReady([&] {
    auto w = NewWindow({});
    int ready = 0;
    w->OnReadyToShow([&] { ++ready; });
    auto& handler = *app.backend().windows[0]->handler;
    handler.LoadFinished();
    handler.LoadFailed("x", 1, "failed");
    handler.LoadFinished();
    EXPECT_EQ(ready, 1);
  });
}

// Empty options give Letter paper, 8.5 by 11, with 0.4 top and left margins. An explicit A4 size
// and zeroed margins replace those defaults.
TEST(PageTest, PrintToPDFDefaultsToLetter) {
  WindowApp app;
  app.RunReady([&] {
    auto w = NewWindow({});
    auto& native = *app.backend().windows[0];
    auto r = w->Page()->PrintToPDF({});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.Value(), "%PDF");
    ASSERT_TRUE(native.pdf.has_value());
    EXPECT_EQ(native.pdf->PageWidth, 8.5);
    EXPECT_EQ(native.pdf->PageHeight, 11);
    EXPECT_EQ(native.pdf->MarginTop, 0.4);
    EXPECT_EQ(native.pdf->MarginLeft, 0.4);
    PDFOptions a4;
    a4.PageSize = {8.27, 11.69};
    a4.Margins = PDFMargins{};
    ASSERT_TRUE(w->Page()->PrintToPDF(a4).ok());
    EXPECT_EQ(native.pdf->PageWidth, 8.27);
    EXPECT_EQ(native.pdf->MarginTop, 0);
  });
}

}  // namespace
}  // namespace wisp
