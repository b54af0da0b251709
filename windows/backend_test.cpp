#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "testing/loop_conformance.h"
#include "testing/null_handler.h"
#include "testing/watchdog.h"
#include "windows/backend.h"
#include "windows/backend_impl.h"
#include "windows/app_controller.h"
#include "windows/com.h"

namespace wisp::windows {
namespace {

const bool kConformance = wisp::testing::RegisterLoopConformance("WindowsLoop", [] { return NewBackend(); });

// Counts what the backend reports.
class Recorder : public wisp::testing::NullHandler {
 public:
  int dispatches = 0;
  int terminating = 0;
  int theme = 0;
  int locale = 0;
  int displays = 0;
  std::vector<int64_t> hotkeys;

  void Dispatch() override {
    ++dispatches;
    NullHandler::Dispatch();
  }
  void DisplaysChanged() override { ++displays; }
  void HotkeyPressed(int64_t id) override { hotkeys.push_back(id); }
  void LocaleChanged() override { ++locale; }
  void Terminating() override { ++terminating; }
  void ThemeChanged() override { ++theme; }
};

// A window's messages as its route sees them.
class CountingTarget : public MessageTarget {
 public:
  int seen = 0;
  std::optional<LRESULT> OnMessage(HWND, UINT message, WPARAM, LPARAM) override {
    ++seen;
    if (message == WM_APP + 1) return 7;
    return std::nullopt;
  }
};

class WinBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto status = backend_.Init(&recorder_, platform::AppOptions{"Wisp Test", "regular", "", false});
    ASSERT_TRUE(status.ok()) << status.Err().Text();
    ASSERT_NE(backend_.AppHwnd(), nullptr);
  }
  // Handles what is queued now (Step returns at once when input is waiting).
  void Pump() {
    backend_.Wake();
    backend_.Step();
  }
  HWND NewOwnWindow() {
    return User32().CreateWindowExW(0, kWindowClass, L"own", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
  }

  wisp::testing::Watchdog watchdog_{"WinBackendTest"};
  Recorder recorder_;
  WinBackend backend_;
};

TEST_F(WinBackendTest, NameAndCurrent) {
  EXPECT_EQ(backend_.Name(), "windows/webview2");
  EXPECT_EQ(WinBackend::Current(), &backend_);
  EXPECT_TRUE(backend_.IsMainThread());
  bool on_worker = true;
  std::thread([&] { on_worker = backend_.IsMainThread(); }).join();
  EXPECT_FALSE(on_worker);
}

// Many signals from several threads before the UI thread looks: one Dispatch.
// A Signal made during that Dispatch: exactly one more.
TEST_F(WinBackendTest, SignalsFromManyThreadsGiveOneDispatch) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 500; ++i) backend_.Signal();
    });
  }
  for (auto& t : threads) t.join();
  bool resignal = true;
  recorder_.on_dispatch = [&] {
    if (resignal) backend_.Signal();
    resignal = false;
  };
  for (int i = 0; i < 4; ++i) Pump();
  EXPECT_EQ(recorder_.dispatches, 2);
}

TEST_F(WinBackendTest, PostRunsOnTheUiThreadInOrder) {
  std::vector<int> order;
  std::atomic<bool> all_on_ui{true};
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i) {
      EXPECT_TRUE(backend_.Post([&, i] {
        if (!backend_.IsMainThread()) all_on_ui = false;
        order.push_back(i);
      }));
    }
  });
  worker.join();
  for (int i = 0; i < 3 && order.size() < 100; ++i) Pump();
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
  EXPECT_TRUE(all_on_ui);
}

TEST_F(WinBackendTest, ApplicationWindowReportsSystemBroadcasts) {
  const auto& user32 = User32();
  HWND app = backend_.AppHwnd();
  EXPECT_EQ(user32.SendMessageW(app, WM_QUERYENDSESSION, 0, 0), 1);
  user32.SendMessageW(app, WM_ENDSESSION, FALSE, 0);  // the session goes on
  EXPECT_EQ(recorder_.terminating, 0);
  user32.SendMessageW(app, WM_ENDSESSION, TRUE, 0);
  EXPECT_EQ(recorder_.terminating, 1);

  user32.SendMessageW(app, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"ImmersiveColorSet"));
  user32.SendMessageW(app, WM_SETTINGCHANGE, 0x43, 0);  // SPI_SETHIGHCONTRAST
  user32.SendMessageW(app, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"));
  EXPECT_EQ(recorder_.theme, 2);
  user32.SendMessageW(app, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"));
  EXPECT_EQ(recorder_.locale, 1);

  user32.SendMessageW(app, WM_DISPLAYCHANGE, 32, MAKELPARAM(1280, 800));
  EXPECT_EQ(recorder_.displays, 1);
  user32.SendMessageW(app, WM_HOTKEY, 42, 0);
  EXPECT_EQ(recorder_.hotkeys, std::vector<int64_t>{42});
}

// What Wine answers for the user's languages and regional settings, and the
// process languages applied once per change.
TEST_F(WinBackendTest, LocaleSettingsAndProcessLanguages) {
  auto& app = backend_.App();
  auto langs = app.PreferredLanguages();
  ASSERT_FALSE(langs.empty());
  for (const auto& tag : langs) EXPECT_FALSE(tag.empty());
  platform::Region region = app.Region();
  EXPECT_FALSE(region.Locale.empty());
  EXPECT_GE(region.FirstWeekday, 0);
  EXPECT_LE(region.FirstWeekday, 6);
  EXPECT_TRUE(region.HourCycle == 12 || region.HourCycle == 24) << region.HourCycle;

  // Wine accepts the process list without keeping it (GetProcessPreferredUILanguages
  // still answers the user's), so only the backend's own record is checked here.
  const std::vector<std::string> tags = {"de-DE", "fr-FR"};
  app.SetLanguages(tags, false);
  EXPECT_EQ(dynamic_cast<WinAppController&>(app).Languages(), tags);
}

// A routed window's messages reach its target; what the target leaves goes to
// the default procedure.
TEST_F(WinBackendTest, RoutesMessagesToTheWindowsTarget) {
  HWND hwnd = NewOwnWindow();
  ASSERT_NE(hwnd, nullptr);
  CountingTarget target;
  backend_.AddRoute(RouteKind::kWindow, hwnd, &target);
  const auto& user32 = User32();
  EXPECT_EQ(user32.SendMessageW(hwnd, WM_APP + 1, 0, 0), 7);
  EXPECT_EQ(user32.SendMessageW(hwnd, WM_APP + 2, 0, 0), 0);  // DefWindowProcW's answer
  EXPECT_EQ(target.seen, 2);
  EXPECT_TRUE(backend_.IsBackendWindow(hwnd));
  backend_.RemoveRoute(hwnd);
  user32.SendMessageW(hwnd, WM_APP + 1, 0, 0);
  EXPECT_EQ(target.seen, 2);
  EXPECT_FALSE(backend_.IsBackendWindow(hwnd));
  user32.DestroyWindow(hwnd);
}

TEST_F(WinBackendTest, ExitingOnAnotherThreadDoesNothing) {
  std::thread([&] { backend_.Exiting(); }).join();
  EXPECT_FALSE(backend_.IsExiting());
  ASSERT_NE(backend_.AppHwnd(), nullptr);
  EXPECT_TRUE(User32().IsWindow(backend_.AppHwnd()));
}

// Exiting destroys every window of the backend's classes, then the
// application window; afterwards no message reaches a target or the handler.
TEST_F(WinBackendTest, ExitingDestroysOwnWindowsAndSilencesRoutes) {
  HWND own = NewOwnWindow();
  ASSERT_NE(own, nullptr);
  CountingTarget target;
  backend_.AddRoute(RouteKind::kWindow, own, &target);
  HWND app = backend_.AppHwnd();
  backend_.Signal();  // pending when the windows go

  backend_.Exiting();
  const auto& user32 = User32();
  EXPECT_TRUE(backend_.IsExiting());
  EXPECT_EQ(backend_.AppHwnd(), nullptr);
  EXPECT_FALSE(user32.IsWindow(own));
  EXPECT_FALSE(user32.IsWindow(app));
  EXPECT_EQ(target.seen, 0) << "the destroy messages went to the target";

  // A message still arriving for the old handle takes the default path.
  EXPECT_EQ(WinBackend::WindowProc(own, WM_APP + 1, 0, 0), 0);
  EXPECT_EQ(target.seen, 0);
  backend_.Signal();
  EXPECT_FALSE(backend_.Post([] {}));
  for (int i = 0; i < 2; ++i) backend_.Step();
  EXPECT_EQ(recorder_.dispatches, 0);
}

TEST_F(WinBackendTest, HideAndUnhideTheVisibleWindows) {
  HWND shown = NewOwnWindow();
  HWND never_shown = NewOwnWindow();
  ASSERT_TRUE(shown && never_shown);
  CountingTarget a, b;
  backend_.AddRoute(RouteKind::kWindow, shown, &a);
  backend_.AddRoute(RouteKind::kWindow, never_shown, &b);
  const auto& user32 = User32();
  user32.ShowWindow(shown, SW_SHOWNOACTIVATE);
  auto& app = backend_.App();
  EXPECT_FALSE(app.IsHidden());
  app.Hide();
  EXPECT_TRUE(app.IsHidden());
  EXPECT_FALSE(user32.IsWindowVisible(shown));
  app.Unhide();
  EXPECT_FALSE(app.IsHidden());
  EXPECT_TRUE(user32.IsWindowVisible(shown));
  EXPECT_FALSE(user32.IsWindowVisible(never_shown));
  EXPECT_EQ(app.Bounce(true), 1);
  app.CancelBounce(1);
  backend_.RemoveRoute(shown);
  backend_.RemoveRoute(never_shown);
  user32.DestroyWindow(shown);
  user32.DestroyWindow(never_shown);
}

// Wine's first wait after windows appear ends at once on its own X events, so
// the loop is made quiet first (the shared suite skips its case when it is not).
TEST_F(WinBackendTest, QuietStepIsBoundedAndAWakeCutsItShort) {
  using Clock = std::chrono::steady_clock;
  Clock::duration idle{};
  for (int i = 0; i < 5 && idle < std::chrono::milliseconds(100); ++i) {
    auto start = Clock::now();
    backend_.Step();
    idle = Clock::now() - start;
  }
  ASSERT_GE(idle, std::chrono::milliseconds(100)) << "the loop never became quiet";
  EXPECT_LT(idle, std::chrono::seconds(2)) << "an idle Step must end by itself";

  std::atomic<bool> stepped{false};
  std::thread waker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    while (!stepped.load()) {
      backend_.Wake();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  auto start = Clock::now();
  backend_.Step();
  auto woken = Clock::now() - start;
  stepped = true;
  waker.join();
  EXPECT_LT(woken, idle / 2);
}

// Which comctl32 answers (version 6 from the side-by-side store on Windows)
// cannot be seen under Wine, whose loads all give the system folder's copy.
TEST_F(WinBackendTest, CommonControlFindsExports) {
  EXPECT_NE(CommonControl("InitCommonControlsEx"), nullptr);
  EXPECT_EQ(CommonControl("NoSuchExport"), nullptr);
}

TEST_F(WinBackendTest, PackageNeedsAnIdentifier) {
  // The test program carries no version resource: it runs unpackaged.
  EXPECT_FALSE(backend_.App().Package().has_value());
  std::string badge = "3";
  backend_.App().SetBadge(badge);
  EXPECT_EQ(backend_.App().Badge(), "3");
}

}  // namespace
}  // namespace wisp::windows
