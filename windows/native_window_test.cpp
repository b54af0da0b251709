// The native window under Wine: real Win32 windows on an X display. The web
// view never starts here (no WebView2 runtime), so these cover the window and
// its frame only.

#include "windows/native_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/system_dlls.h"
#include "testing/null_handler.h"
#include "testing/watchdog.h"
#include "windows/backend_impl.h"
#include "windows/com.h"
#include "windows/window_screen.h"

namespace wisp::windows {
namespace {

// Logs every callback by name, in call order, into events. allow_close is the answer ShouldClose
// gives. closed counts Closed calls apart from the log, so a second report still shows after a
// test clears events.
class RecordingHandler : public platform::BaseWindowHandler {
 public:
  std::vector<std::string> events;
  bool allow_close = true;
  int closed = 0;

  bool ShouldClose() override {
    events.push_back("ShouldClose");
    return allow_close;
  }
  void Closed() override {
    ++closed;
    events.push_back("Closed");
  }
  void Minimized() override { events.push_back("Minimized"); }
  void Maximized() override { events.push_back("Maximized"); }
  void Restored() override { events.push_back("Restored"); }
  void Unmaximized() override { events.push_back("Unmaximized"); }
  void TitleBarChanged() override { events.push_back("TitleBarChanged"); }
  void EnteredFullScreen() override { events.push_back("EnteredFullScreen"); }
  void LeftFullScreen() override { events.push_back("LeftFullScreen"); }
};

// Each test gets a freshly initialised backend and one RecordingHandler shared by every window it
// makes. TearDown closes only the windows pushed into made_; tests that destroy their windows
// themselves leave them out.
class NativeWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::AppOptions options;
    options.Name = "wisp window test";
    Status s = backend_.Init(&app_, options);
    ASSERT_TRUE(s.ok()) << s.Err().Text();
  }

  // Answers what the window's messages have left in the queue.
  static void Pump() {
    MSG msg;
    // With no window and a zero range, PeekMessageW takes any message of this thread and returns
    // false as soon as none is left, so the loop never blocks. SendMessageW calls reach the window
    // procedure directly, so Pump only delivers what was posted.
    while (User32().PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      User32().TranslateMessage(&msg);
      User32().DispatchMessageW(&msg);
    }
  }

  // The installer's window: frameless, fixed size, no maximize, opaque colour.
  static platform::WindowOptions InstallerOptions() {
    platform::WindowOptions o;
    o.Title = "Pello";
    o.Width = 560;
    o.Height = 370;
    o.Center = true;
    o.Frameless = true;
    o.Resizable = false;
    o.Maximizable = false;
    o.Minimizable = o.Movable = o.Closable = o.Focusable = o.HasShadow = true;
    o.BackgroundColor = platform::Color{0xb6, 0xdf, 0xd9, 0xff};
    return o;
  }

  // A failed Create records a non-fatal failure with the error text and returns null, so callers
  // follow with ASSERT_TRUE before touching the window.
  std::shared_ptr<NativeWindow> Make(const platform::WindowOptions& o) {
    auto w = NativeWindow::Create(backend_, o, handler_);
    EXPECT_TRUE(w.ok()) << (w.ok() ? "" : w.Err().Text());
    return w.ok() ? w.Value() : nullptr;
  }

  static HWND H(const std::shared_ptr<NativeWindow>& w) { return reinterpret_cast<HWND>(w->Handle()); }

  // Asks the window procedure which part of the window a point is on; the point is in screen
  // coordinates, the same ones GetWindowRect reports.
  static LRESULT HitAt(HWND target, int x, int y) {
    return User32().SendMessageW(target, WM_NCHITTEST, 0, MAKELPARAM(x, y));
  }

  void TearDown() override {
    // Close on an already destroyed window does nothing, as
    // CloseAsksTheHandlerAndReportsClosedOnce checks. The pump then handles whatever the closes
    // posted.
    for (auto& w : made_) w->Close();
    Pump();
  }

  wisp::testing::Watchdog watchdog_{"NativeWindowTest"};
  wisp::testing::NullHandler app_;
  WinBackend backend_;
  std::shared_ptr<RecordingHandler> handler_ = std::make_shared<RecordingHandler>();
  std::vector<std::shared_ptr<NativeWindow>> made_;
};

// The window rectangle must be exactly the requested 560 x 370, and the client rectangle the same
// size, so no frame or caption takes any pixels.
TEST_F(NativeWindowTest, InstallerWindowIsAllClientAndCannotBeResized) {
  auto w = Make(InstallerOptions());
  ASSERT_TRUE(w);
  made_.push_back(w);
  HWND hwnd = H(w);
  EXPECT_FALSE(User32().IsWindowVisible(hwnd)) << "created hidden";
  w->Show();
  Pump();
  EXPECT_TRUE(User32().IsWindowVisible(hwnd));

  RECT window{}, client{};
  User32().GetWindowRect(hwnd, &window);
  User32().GetClientRect(hwnd, &client);
  EXPECT_EQ(window.right - window.left, 560);
  EXPECT_EQ(window.bottom - window.top, 370);
  EXPECT_EQ(client.right - client.left, window.right - window.left) << "no border";
  EXPECT_EQ(client.bottom - client.top, window.bottom - window.top) << "no caption";
  platform::Rect b = w->Bounds();
  EXPECT_EQ(b.Width, 560);
  EXPECT_EQ(b.Height, 370);

  // Every edge and corner is client area: nothing resizes.
  const int l = window.left, t = window.top, r = window.right - 1, btm = window.bottom - 1;
  const int mx = (l + r) / 2, my = (t + btm) / 2;
  // The four edge midpoints, the four corners, and one point three pixels inside the top-left
  // corner.
  for (auto [x, y] : std::vector<std::pair<int, int>>{{l, my}, {r, my}, {mx, t}, {mx, btm}, {l, t}, {r, t}, {l, btm},
                                                      {r, btm}, {l + 3, t + 3}}) {
    EXPECT_EQ(HitAt(hwnd, x, y), HTCLIENT) << x << "," << y;
  }
  // The top strip exists for frameless windows but stays hidden when fixed.
  HWND strip = User32().FindWindowExW(hwnd, nullptr, kCaptionClass, nullptr);
  EXPECT_TRUE(strip == nullptr || !User32().IsWindowVisible(strip));

  // A double click on its drag region does not maximize it.
  w->TitleBarDoubleClicked();
  Pump();
  EXPECT_FALSE(w->IsMaximized());
  EXPECT_FALSE(w->IsResizable());
  EXPECT_FALSE(w->IsMaximizable());
}

// The same window made resizable and maximizable: now the caption-class strip along the top
// exists, is shown, and answers top-edge codes to its own hit test.
TEST_F(NativeWindowTest, ResizableFramelessTopStripAnswersTopEdgeCodes) {
  platform::WindowOptions o = InstallerOptions();
  o.Resizable = o.Maximizable = true;
  auto w = Make(o);
  ASSERT_TRUE(w);
  made_.push_back(w);
  w->Show();
  Pump();
  HWND hwnd = H(w);
  HWND strip = User32().FindWindowExW(hwnd, nullptr, kCaptionClass, nullptr);
  ASSERT_TRUE(strip);
  EXPECT_TRUE(User32().IsWindowVisible(strip));

  RECT s{};
  User32().GetWindowRect(strip, &s);
  EXPECT_GT(s.bottom - s.top, 0);
  const int y = s.top;
  EXPECT_EQ(HitAt(strip, s.left + 2, y), HTTOPLEFT);
  EXPECT_EQ(HitAt(strip, (s.left + s.right) / 2, y), HTTOP);
  EXPECT_EQ(HitAt(strip, s.right - 2, y), HTTOPRIGHT);
  // Past the 16-DIP corner zones the strip is plain top.
  EXPECT_EQ(HitAt(strip, s.left + 17, y), HTTOP);
  EXPECT_EQ(HitAt(strip, s.right - 18, y), HTTOP);
}

// Neither window here goes into made_: the test destroys both itself.
TEST_F(NativeWindowTest, CloseAsksTheHandlerAndReportsClosedOnce) {
  auto w = Make(InstallerOptions());
  ASSERT_TRUE(w);
  HWND hwnd = H(w);
  handler_->allow_close = false;
  // SendMessageW runs the window procedure before it returns, so ShouldClose has already answered
  // false by the next check.
  User32().SendMessageW(hwnd, WM_CLOSE, 0, 0);
  Pump();
  EXPECT_TRUE(User32().IsWindow(hwnd)) << "a refused close keeps the window";
  EXPECT_EQ(handler_->closed, 0);

  handler_->allow_close = true;
  User32().SendMessageW(hwnd, WM_CLOSE, 0, 0);
  Pump();
  EXPECT_FALSE(User32().IsWindow(hwnd));
  // closed staying 1 below proves this second Close never reached the handler.
  w->Close();  // after Closed: a no-op
  Pump();
  EXPECT_EQ(handler_->closed, 1);
  EXPECT_EQ(handler_->events, (std::vector<std::string>{"ShouldClose", "ShouldClose", "Closed"}));

  // Close by the core destroys without asking.
  auto w2 = Make(InstallerOptions());
  ASSERT_TRUE(w2);
  handler_->events.clear();
  w2->Close();
  Pump();
  EXPECT_FALSE(User32().IsWindow(H(w2)));
  EXPECT_EQ(handler_->events, (std::vector<std::string>{"Closed"}));
}

// At 96 DPI one DIP is one pixel, so limits given in DIPs come back unscaled.
TEST_F(NativeWindowTest, MinMaxInfoUsesTheLimitsAtTheWindowDpi) {
  auto w = Make(InstallerOptions());
  ASSERT_TRUE(w);
  made_.push_back(w);
  HWND hwnd = H(w);
  ASSERT_EQ(DpiOf(hwnd), 96u) << "Wine reports one 96-DPI monitor";
  struct Case {
    platform::Size min, max;
    POINT want_min, want_max;
  };
  // Untouched fields keep the sentinel the message came with.
  const POINT kUnset{-7, -7};
  // In the expected values a zero dimension means no limit. A minimum with any nonzero dimension
  // writes both minimum fields. A maximum writes only its nonzero dimensions and leaves the other
  // at the sentinel.
  for (const Case& c : std::vector<Case>{
           {{300, 0}, {0, 0}, {300, 0}, kUnset},  // only a minimum width: the height minimum becomes 0
           {{0, 0}, {800, 600}, kUnset, {800, 600}},
           {{0, 0}, {0, 500}, kUnset, {-7, 500}},
       }) {
    // Both limits are set anew for each case, so zeros clear what the previous case set.
    w->SetMinimumSize(c.min);
    w->SetMaximumSize(c.max);
    MINMAXINFO info{};
    info.ptMinTrackSize = info.ptMaxTrackSize = kUnset;
    User32().SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, c.want_min.x);
    EXPECT_EQ(info.ptMinTrackSize.y, c.want_min.y);
    EXPECT_EQ(info.ptMaxTrackSize.x, c.want_max.x);
    EXPECT_EQ(info.ptMaxTrackSize.y, c.want_max.y);
  }
}

// A framed, resizable window. events is cleared after showing, so only the four changes below are
// compared. Leaving minimized reports Restored, while leaving maximized reports Unmaximized.
TEST_F(NativeWindowTest, StateChangesAreReported) {
  platform::WindowOptions o = InstallerOptions();
  o.Frameless = false;
  o.Resizable = o.Maximizable = true;
  auto w = Make(o);
  ASSERT_TRUE(w);
  made_.push_back(w);
  w->Show();
  Pump();
  handler_->events.clear();
  w->Minimize();
  Pump();
  EXPECT_TRUE(w->IsMinimized());
  w->Restore();
  Pump();
  w->Maximize();
  Pump();
  EXPECT_TRUE(w->IsMaximized());
  w->Unmaximize();
  Pump();
  EXPECT_FALSE(w->IsMaximized());
  EXPECT_EQ(handler_->events, (std::vector<std::string>{"Minimized", "Restored", "Maximized", "Unmaximized"}));
}

// With Maximized set, IsMaximized answers true while the hidden window is not yet zoomed; the zoom
// happens when ShowInactive shows it.
TEST_F(NativeWindowTest, MaximizedOptionAppliesAtShowInactive) {
  platform::WindowOptions o = InstallerOptions();
  o.Frameless = false;
  o.Resizable = o.Maximizable = true;
  o.Maximized = true;
  auto w = Make(o);
  ASSERT_TRUE(w);
  made_.push_back(w);
  EXPECT_TRUE(w->IsMaximized()) << "pending while hidden";
  EXPECT_FALSE(User32().IsZoomed(H(w)));
  w->ShowInactive();
  Pump();
  EXPECT_TRUE(User32().IsWindowVisible(H(w)));
  EXPECT_TRUE(User32().IsZoomed(H(w)));
}

// Application full screen must cover the monitor rectangle, survive the page leaving its element's
// full screen, and restore the earlier window rectangle when it ends.
TEST_F(NativeWindowTest, FullScreenOfTheApplicationOutlastsThePage) {
  platform::WindowOptions o = InstallerOptions();
  o.Movable = false;  // its own full screen still covers the monitor
  auto w = Make(o);
  ASSERT_TRUE(w);
  made_.push_back(w);
  w->Show();
  Pump();
  HWND hwnd = H(w);
  RECT before{};
  User32().GetWindowRect(hwnd, &before);
  handler_->events.clear();

  w->SetFullScreen(true);
  Pump();
  EXPECT_TRUE(w->IsFullScreen());
  RECT full{};
  User32().GetWindowRect(hwnd, &full);
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  // cbSize must be filled in before GetMonitorInfoW; MONITOR_DEFAULTTONEAREST makes
  // MonitorFromWindow return a monitor in any case.
  ASSERT_TRUE(User32().GetMonitorInfoW(User32().MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &mi));
  EXPECT_EQ(FromRECT(full), FromRECT(mi.rcMonitor));

  w->SetPageFullScreen(false);  // the page leaving its element's full screen
  Pump();
  EXPECT_TRUE(w->IsFullScreen());

  w->SetFullScreen(false);
  Pump();
  EXPECT_FALSE(w->IsFullScreen());
  RECT after{};
  User32().GetWindowRect(hwnd, &after);
  EXPECT_EQ(FromRECT(after), FromRECT(before));
  EXPECT_EQ(handler_->events, (std::vector<std::string>{"EnteredFullScreen", "LeftFullScreen"}));
}

// With the hidden title bar style, the caption buttons sit in a caption-class child bar 46 pixels
// wide per button: 138 for three, 46 when only close is left.
TEST_F(NativeWindowTest, HiddenTitleBarButtonsAnswerCaptionCodesAndCloseAsksFirst) {
  platform::WindowOptions o = InstallerOptions();
  o.Frameless = false;
  o.TitleBarStyle = "hidden";
  o.Resizable = o.Maximizable = true;
  auto w = Make(o);
  ASSERT_TRUE(w);
  made_.push_back(w);
  w->Show();
  Pump();
  EXPECT_EQ(w->TitleBar(), (platform::TitleBar{32, 0, 138, 32}));

  // Two "WispCaption" children: the top strip and the 138 x 32 button bar.
  HWND bar = nullptr;
  // Passing the previous child as the second argument continues the search after it, so the loop
  // visits every caption-class child. The bar is the one measuring 138 x 32.
  for (HWND c = User32().FindWindowExW(H(w), nullptr, kCaptionClass, nullptr); c;
       c = User32().FindWindowExW(H(w), c, kCaptionClass, nullptr)) {
    RECT r{};
    User32().GetWindowRect(c, &r);
    if (r.right - r.left == 138 && r.bottom - r.top == 32) bar = c;
  }
  ASSERT_TRUE(bar);
  RECT r{};
  User32().GetWindowRect(bar, &r);
  // y is the middle row of the 32-pixel bar. The offsets 23, 69 and 115 are the centres of the
  // three 46-pixel buttons: 23, 46 + 23 and 92 + 23.
  const int y = r.top + 16;
  EXPECT_EQ(HitAt(bar, r.left + 23, y), HTMINBUTTON);
  EXPECT_EQ(HitAt(bar, r.left + 69, y), HTMAXBUTTON);
  EXPECT_EQ(HitAt(bar, r.left + 115, y), HTCLOSE);

  // A click on close goes through WM_SYSCOMMAND and WM_CLOSE: the core is asked.
  handler_->allow_close = false;
  handler_->events.clear();
  const LPARAM close_at = MAKELPARAM(r.left + 115, y);
  // A down and up pair at HTCLOSE, sent to the bar, makes the click. Since allow_close is false,
  // the only event is the refused ShouldClose and the window stays.
  User32().SendMessageW(bar, WM_NCLBUTTONDOWN, HTCLOSE, close_at);
  User32().SendMessageW(bar, WM_NCLBUTTONUP, HTCLOSE, close_at);
  Pump();
  EXPECT_EQ(handler_->events, (std::vector<std::string>{"ShouldClose"}));
  EXPECT_TRUE(User32().IsWindow(H(w)));

  // Without minimize and maximize boxes only close is left, and the core hears it.
  handler_->events.clear();
  w->SetMinimizable(false);
  w->SetMaximizable(false);
  Pump();
  EXPECT_EQ(w->TitleBar(), (platform::TitleBar{32, 0, 46, 32}));
  // Each setter reports its own TitleBarChanged, hence two events.
  EXPECT_EQ(handler_->events, (std::vector<std::string>{"TitleBarChanged", "TitleBarChanged"}));
}

TEST_F(NativeWindowTest, NewWindowWithoutARuntimeFailsBeforeMakingAWindow) {
  // No WebView2 runtime is installed under Wine: the environment cannot start.
  Environment::Config config;
  config.app_name = "wisp window test";
  config.log = [](std::string_view) {};
  Environment env(config);
  auto w = NewNativeWindow(backend_, env, InstallerOptions(), handler_);
  ASSERT_FALSE(w.ok());
  // rfind with position 0 can only match at the start, so this checks that the error text begins
  // with the prefix.
  EXPECT_EQ(w.Err().Text().rfind("wisp: ", 0), 0u) << w.Err().Text();
  // Failing before any window exists leaves the backend's window list empty and the handler
  // silent.
  EXPECT_TRUE(backend_.Windows().empty());
  EXPECT_TRUE(handler_->events.empty());
}

}  // namespace
}  // namespace wisp::windows
