/*
 * Tests the window-state code from its pure parts outwards: the placement rules and requested
 * frame, the JSON forms, the file store (including other processes of this test program saving the
 * same file), the debounce timer, and finally windows on the fake backend. The window tests swap
 * in a hand-fired timer and reset the process-wide table before and after each test, so no state
 * leaks between them. Several tests read the fake native window's own bounds, which start at 10,
 * 20, 800 x 600 whatever the window asked for.
 */
#include "core/window/window_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "base/env.h"
#include "core/app/app_files.h"
#include "core/app/args.h"
#include "core/app/dev_mode.h"
#include "core/app/paths.h"
#include "core/window/window.h"
#include "core/window/window_test_fakes.h"
#include "testing/scratch_folder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <spawn.h>
#include <sys/wait.h>
// posix_spawn needs the environment passed explicitly, and children read their job from
// WISP_STATE_CHILD in it.
extern char** environ;
#endif

namespace wisp {
namespace {

namespace fs = std::filesystem;
using platform::Display;
using platform::Rect;
using testing::WindowApp;

// The work area is the rectangle placement is judged against; the bounds only add a 40-DIP strip
// below it, so tests never depend on them.
Display MakeDisplay(Rect work, bool primary, double scale = 1) {
  Display d;
  d.Bounds = {work.X, work.Y, work.Width, work.Height + 40};
  d.WorkArea = work;
  d.Primary = primary;
  d.ScaleFactor = scale;
  return d;
}

// A file that is missing or unreadable reads as "(unreadable)", so a comparison fails visibly
// instead of matching empty text.
std::string Slurp(const fs::path& path) { return ReadAppFile(TextOf(path)).ValueOr("(unreadable)"); }

void Put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// ---- Placement (pure) ----

TEST(WindowStatePlacement, KeepsCentresOrCapsBySavedFrame) {
  // The primary work area is 1920 x 1040, so a frame at 1820, 990 overlaps it by exactly 100
  // across and 50 down.
  const std::vector<Display> one = {MakeDisplay({0, 0, 1920, 1040}, true)};
  const std::vector<Display> small_primary = {MakeDisplay({0, 0, 1280, 680}, true)};
  // One scale 1 and one scale 1.5 display: mixed scales, which stop a pixel-restoring backend from
  // keeping a DIP-only position.
  const std::vector<Display> mixed = {MakeDisplay({0, 0, 1920, 1040}, true, 1),
                                      MakeDisplay({-1280, 0, 1280, 680}, false, 1.5)};
  const std::vector<Display> no_primary = {MakeDisplay({0, 0, 1280, 680}, false)};
  struct Case {
    const char* what;
    WindowState saved;
    bool pixels_backend;
    const std::vector<Display>* displays;
    bool center;
    // When the expected result is centred only the size is checked, since the backend picks the
    // position.
    int64_t x, y, width, height;  // x and y only when not centred
  } cases[] = {
      {"exactly 100 x 50 on the work area is reused", {1820, 990, 800, 600}, false, &one, false, 1820, 990, 800, 600},
      {"99 across is not enough", {1821, 990, 800, 600}, false, &one, true, 0, 0, 800, 600},
      {"49 down is not enough", {1820, 991, 800, 600}, false, &one, true, 0, 0, 800, 600},
      {"a small frame needs only its own size", {1860, 1000, 60, 40}, false, &one, false, 1860, 1000, 60, 40},
      {"a removed display: centred, capped to the primary work area", {5000, 100, 1600, 900}, false,
       &small_primary, true, 0, 0, 1280, 680},
      {"a pixel-restoring backend keeps a DIP-only state on one scale", {100, 100, 800, 600}, true, &one, false, 100,
       100, 800, 600},
      {"... but not a state that has pixels", {100, 100, 800, 600, false, false, 100, 100, 800, 600}, true, &one,
       true, 0, 0, 800, 600},
      {"... nor on displays of mixed scale", {100, 100, 800, 600}, true, &mixed, true, 0, 0, 800, 600},
      {"no displays at all: centred, never 0 x 0", {5000, 100, 800, 600}, false, nullptr, true, 0, 0, 800, 600},
      {"no primary display: centred at the saved size", {5000, 100, 1600, 900}, false, &no_primary, true, 0, 0,
       1600, 900},
  };
  // A null display list in a case stands for no displays at all.
  const std::vector<Display> none;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::WindowOptions p;
    // Starting with the opposite of the expected flag proves PlaceSavedFrame writes Center in both
    // outcomes, not only when it centres.
    p.Center = !c.center;  // the rule must set it either way
    p.Width = c.saved.Width;
    p.Height = c.saved.Height;
    // Width and Height are preset to the saved size, so the cases that keep them check no capping
    // happened, while 1600 x 900 on a 1280 x 680 primary must shrink.
    PlaceSavedFrame(c.saved, c.pixels_backend, c.displays ? *c.displays : none, p);
    EXPECT_EQ(p.Center, c.center);
    if (!c.center) {
      EXPECT_EQ(p.X, c.x);
      EXPECT_EQ(p.Y, c.y);
    }
    EXPECT_EQ(p.Width, c.width);
    EXPECT_EQ(p.Height, c.height);
  }
}

// Centring is on the primary display even when it is not first in the list: (1920 - 640) / 2 = 640
// and (1040 - 480) / 2 = 280.
TEST(WindowStatePlacement, RequestedFrameCentresOnThePrimaryWorkArea) {
  platform::WindowOptions p;
  p.Center = true;
  p.Width = 640;
  p.Height = 480;
  p.Maximized = true;
  WindowState s = RequestedFrame(p, {MakeDisplay({-1280, 0, 1280, 680}, false), MakeDisplay({0, 0, 1920, 1040}, true)});
  EXPECT_EQ(s, (WindowState{640, 280, 640, 480, true, false}));
  p.Center = false;
  p.X = 7;
  p.Y = 9;
  // Without Center the options' position is used as given, and an empty display list is enough.
  EXPECT_EQ(RequestedFrame(p, {}), (WindowState{7, 9, 640, 480, true, false}));
}

// ---- JSON ----

TEST(WindowStateJSON, SortedIndentedAndLeavesOutFalseAndZero) {
  // Keys come out in ascending order ("b-side" before "main") and the flags and pixel members
  // appear only when set, as the second entry shows.
  WindowStates states = {{"main", {10, 20, 800, 600}},
                         {"b-side", {-5, 0, 300, 200, true, true, -8, 1, 450, 300}}};
  const std::string want = R"({
  "b-side": {
    "x": -5,
    "y": 0,
    "width": 300,
    "height": 200,
    "maximized": true,
    "fullScreen": true,
    "pixelX": -8,
    "pixelY": 1,
    "pixelWidth": 450,
    "pixelHeight": 300
  },
  "main": {
    "x": 10,
    "y": 20,
    "width": 800,
    "height": 600
  }
})";
  EXPECT_EQ(EncodeWindowStates(states), want);
  auto back = DecodeWindowStates(want);
  ASSERT_TRUE(back.ok()) << back.Err().Text();
  EXPECT_EQ(*back, states);
  // An empty table encodes as "{}" with no line breaks.
  EXPECT_EQ(EncodeWindowStates({}), "{}");
  // Unknown members are ignored.
  EXPECT_TRUE(DecodeWindowStates(R"({"k":{"x":1,"later":[1]}})").ok());
  // The decoder takes 2147483647 and -2147483647 but, per the list below, rejects -2147483648 and
  // larger 64-bit values.
  EXPECT_TRUE(DecodeWindowStates(R"({"k":{"x":-2147483647,"width":2147483647}})").ok());
  // Each of these fails: wrong top-level type, an entry that is not an object, a string or
  // fraction for a number, a number for a flag, a duplicate key, truncated text and out-of-range
  // numbers.
  for (const char* bad : {"[]", R"({"k":[]})", R"({"k":{"x":"1"}})", R"({"k":{"x":1.5}})",
                          R"({"k":{"maximized":1}})", R"({"k":{},"k":{}})", "{",
                          R"({"k":{"width":9223372036854775807}})", R"({"k":{"x":-2147483648}})"}) {
    EXPECT_FALSE(DecodeWindowStates(bad).ok()) << bad;
  }
}

// Unlike the table, the slot state keeps x, y, width and height even when zero, while the asked
// flags appear only when true.
TEST(WindowStateJSON, DevelopmentSlotsAreCompact) {
  std::vector<DevSlot> slots = {{{0, 0, 800, 600, true, false, false, false}, {300, 200, 700, 500}},
                                {{5, 6, 500, 400, false, true, true, true}, {}}};
  const std::string text = EncodeDevSlots(slots);
  EXPECT_EQ(text,
            R"([{"asked":{"x":0,"y":0,"width":800,"height":600,"center":true},)"
            R"("state":{"x":300,"y":200,"width":700,"height":500}},)"
            R"({"asked":{"x":5,"y":6,"width":500,"height":400,"contentSize":true,"maximized":true,"fullScreen":true},)"
            R"("state":{"x":0,"y":0,"width":0,"height":0}}])");
  auto back = DecodeDevSlots(text);
  ASSERT_TRUE(back.ok()) << back.Err().Text();
  EXPECT_EQ(*back, slots);
  // The slots must be an array; an object is rejected.
  EXPECT_FALSE(DecodeDevSlots("{}").ok());
}

// ---- File store ----

class FileStoreTest : public ::testing::Test {
 protected:
  // Each test gets a fresh folder, so the store file and its lock start absent.
  testing::ScratchFolder scratch_{"wisp-state-"};
  fs::path file_ = scratch_.path() / "window-state.json";
};

// A missing file is not an error: the load succeeds with no states.
TEST_F(FileStoreTest, MissingFileIsNoStates) {
  FileWindowStateStore store(TextOf(file_));
  auto loaded = store.LoadWindowStates();
  ASSERT_TRUE(loaded.ok()) << loaded.Err().Text();
  EXPECT_TRUE(loaded->empty());
}

// The store merges against its baseline: "c" changed on disk after the load, but this process
// never changed it, so the disk's 9, 9, 900 x 900 wins; "d" is kept though this process never saw
// it.
TEST_F(FileStoreTest, SavingOneKeyKeepsEveryOtherKey) {
  Put(file_, EncodeWindowStates({{"a", {1, 1, 100, 100}}, {"b", {2, 2, 200, 200}}, {"c", {3, 3, 300, 300}}}));
  FileWindowStateStore store(TextOf(file_));
  auto loaded = store.LoadWindowStates();
  ASSERT_TRUE(loaded.ok()) << loaded.Err().Text();
  // Meanwhile another process changes "c" and adds "d".
  Put(file_, EncodeWindowStates(
                 {{"a", {1, 1, 100, 100}}, {"b", {2, 2, 200, 200}}, {"c", {9, 9, 900, 900}}, {"d", {4, 4, 400, 400}}}));
  WindowStates mine = *loaded;
  mine["b"] = {5, 5, 250, 250, true};
  ASSERT_TRUE(store.SaveWindowStates(mine).ok());
  auto now = DecodeWindowStates(Slurp(file_));
  ASSERT_TRUE(now.ok()) << now.Err().Text();
  // Only "b", the one key this process changed since its load, takes this process's value.
  EXPECT_EQ(*now, (WindowStates{{"a", {1, 1, 100, 100}},
                                {"b", {5, 5, 250, 250, true}},
                                {"c", {9, 9, 900, 900}},
                                {"d", {4, 4, 400, 400}}}));
  // Only the file itself and the lock stay in the folder.
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(scratch_.path())) names.insert(TextOf(e.path().filename()));
  // No temporary file is left after a good save; the lock file stays.
  EXPECT_EQ(names, (std::set<std::string>{"window-state.json", "window-state.json.lock"}));
}

// The broken text must survive in ".bad" before any save replaces the main file.
TEST_F(FileStoreTest, CorruptStoreIsKeptAsideBeforeAnyOverwrite) {
  const std::string corrupt = "{\"main\": {\"x\": 1, ";
  Put(file_, corrupt);
  FileWindowStateStore store(TextOf(file_));
  auto loaded = store.LoadWindowStates();
  // Either an error or an empty table is allowed here; the core treats both as no states.
  EXPECT_TRUE(!loaded.ok() || loaded->empty());
  EXPECT_EQ(Slurp(scratch_.path() / "window-state.json.bad"), corrupt);
  ASSERT_TRUE(store.SaveWindowStates({{"main", {1, 2, 300, 200}}}).ok());
  EXPECT_EQ(Slurp(file_), EncodeWindowStates({{"main", {1, 2, 300, 200}}}));
  // The second save found a file that decodes, so the older ".bad" is left untouched.
  EXPECT_EQ(Slurp(scratch_.path() / "window-state.json.bad"), corrupt);

  // A file that turns corrupt between a load and a save is kept aside too.
  Put(file_, "[1,");
  // The save re-reads the file under its lock, finds "[1," broken and moves it aside, replacing
  // the previous ".bad".
  ASSERT_TRUE(store.SaveWindowStates({{"main", {1, 2, 300, 400}}}).ok());
  EXPECT_EQ(Slurp(scratch_.path() / "window-state.json.bad"), "[1,");
}

// ---- Several processes ----
//
// The test program starts copies of itself that run one of the child tests
// below, told what to do by WISP_STATE_CHILD ("save <folder> <prefix> <n>" or
// "die <folder>").

std::vector<std::string> ChildWords() {
  std::vector<std::string> words;
  std::string text = GetEnv("WISP_STATE_CHILD"), word;
  // The appended space flushes the last word; runs of spaces give no empty words.
  for (char c : text + " ") {
    if (c == ' ') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return words;
}

struct Child {
#ifdef _WIN32
  HANDLE process = nullptr;
#else
  pid_t pid = -1;
#endif
};

// The child inherits the variable set here, runs only the named child test, and the variable is
// removed again so this process's own runs of the child tests keep skipping.
Child StartChild(const std::string& test, const std::string& job) {
  SetEnv("WISP_STATE_CHILD", job);
  std::string filter = "--gtest_filter=WindowStateChild." + test;
  Child child;
#ifdef _WIN32
  // The executable path is quoted so a path with spaces stays one argument.
  std::wstring line = L"\"" + PathOf(ExecutablePath()).wstring() + L"\" " + PathOf(filter).wstring();
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    CloseHandle(pi.hThread);
    child.process = pi.hProcess;
  }
#else
  std::string exe = ExecutablePath();
  char* argv[] = {exe.data(), filter.data(), nullptr};
  // On a failed spawn pid is reset to -1, which WaitChild reports as -1.
  if (posix_spawn(&child.pid, exe.c_str(), nullptr, nullptr, argv, environ) != 0) child.pid = -1;
#endif
  UnsetEnv("WISP_STATE_CHILD");
  return child;
}

// The child's exit status, -1 when it could not be started or waited for.
int WaitChild(Child& child) {
#ifdef _WIN32
  if (!child.process) return -1;
  WaitForSingleObject(child.process, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(child.process, &code);
  CloseHandle(child.process);
  return static_cast<int>(code);
#else
  if (child.pid < 0) return -1;
  int status = 0;
  // A child ended by a signal also counts as -1, so it can never be mistaken for an exit code.
  if (waitpid(child.pid, &status, 0) != child.pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
#endif
}

// A code distinct from gtest's 0 and 1, so the parent knows the child died at the hook rather than
// finishing or failing.
constexpr int kDiedMidSave = 42;

// Adds one key per save, so each child makes 25 saves that interleave with the other child's under
// the shared lock.
TEST(WindowStateChild, SaveKeys) {
  auto words = ChildWords();
  // In an ordinary run of the whole suite this test has no job and skips.
  if (words.size() != 4 || words[0] != "save") GTEST_SKIP() << "runs in a copy that a store test starts";
  FileWindowStateStore store(TextOf(PathOf(words[1]) / "window-state.json"));
  WindowStates mine = store.LoadWindowStates().ValueOr({});
  int n = std::stoi(words[3]);
  for (int i = 0; i < n; ++i) {
    mine[words[2] + std::to_string(i)] = {i, i, 100 + i, 100 + i};
    ASSERT_TRUE(store.SaveWindowStates(mine).ok());
  }
}

// std::_Exit skips destructors and atexit handlers, so the lock is only released by the process
// ending.
TEST(WindowStateChild, DieWhileSaving) {
  auto words = ChildWords();
  if (words.size() != 2 || words[0] != "die") GTEST_SKIP() << "runs in a copy that a store test starts";
  FileWindowStateStore store(TextOf(PathOf(words[1]) / "window-state.json"));
  WindowStates mine = store.LoadWindowStates().ValueOr({});
  mine["new"] = {1, 1, 111, 111};
  // Ends the process between writing the temporary file and renaming it, as a
  // kill at that moment would: no clean-up runs and the lock goes with it.
  SetBeforeRenameForTesting([](const std::string&) { std::_Exit(kDiedMidSave); });
  (void)store.SaveWindowStates(mine);
}

// Both children load before most of the other's saves, so any save that wrote only its own table
// would drop keys; all 50 must remain.
TEST_F(FileStoreTest, TwoProcessesSavingAtOnceNeverLoseAKey) {
  constexpr int kKeys = 25;
  Child a = StartChild("SaveKeys", "save " + TextOf(scratch_.path()) + " a " + std::to_string(kKeys));
  Child b = StartChild("SaveKeys", "save " + TextOf(scratch_.path()) + " b " + std::to_string(kKeys));
  EXPECT_EQ(WaitChild(a), 0);
  EXPECT_EQ(WaitChild(b), 0);
  auto states = DecodeWindowStates(Slurp(file_));
  ASSERT_TRUE(states.ok()) << states.Err().Text();
  EXPECT_EQ(states->size(), 2u * kKeys);
  for (const char* prefix : {"a", "b"})
    for (int i = 0; i < kKeys; ++i) EXPECT_TRUE(states->count(prefix + std::to_string(i))) << prefix << i;
}

// A save killed mid-way must leave the old file whole, its temporary file behind and no held lock.
TEST_F(FileStoreTest, KillDuringSaveLeavesThePreviousStoreReadable) {
  const WindowStates before = {{"old", {1, 2, 300, 400}}};
  Put(file_, EncodeWindowStates(before));
  Child child = StartChild("DieWhileSaving", "die " + TextOf(scratch_.path()));
  ASSERT_EQ(WaitChild(child), kDiedMidSave);
  // The half-done save left its temporary file, and nothing else changed.
  int leftovers = 0;
  for (const auto& e : fs::directory_iterator(scratch_.path())) {
    std::string name = TextOf(e.path().filename());
    // Temporary files are named ".window-state.json.<something>.tmp" beside the store.
    if (name.rfind(".window-state.json.", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".tmp")
      ++leftovers;
  }
  EXPECT_EQ(leftovers, 1);
  FileWindowStateStore store(TextOf(file_));
  auto loaded = store.LoadWindowStates();
  ASSERT_TRUE(loaded.ok()) << loaded.Err().Text();
  EXPECT_EQ(*loaded, before);
  // The lock went with the process: this one saves at once.
  WindowStates mine = *loaded;
  mine["next"] = {5, 5, 500, 500};
  // If the dead child's lock outlived it, this save would not succeed here.
  ASSERT_TRUE(store.SaveWindowStates(mine).ok());
  EXPECT_EQ(DecodeWindowStates(Slurp(file_)).ValueOr({}), mine);
}

// ---- The debounce timer ----

TEST(DebounceTimer, RestartsWithinTheDelayFireOnceAndStopCancels) {
  // A real thread-based timer, so the waits below use generous bounds rather than exact timing.
  ThreadDebounceTimer timer(std::chrono::milliseconds(300));
  std::mutex mu;
  std::condition_variable cv;
  std::map<int64_t, int> fired;
  auto fire = [&](int64_t key) {
    return [&, key] {
      std::lock_guard lock(mu);
      ++fired[key];
      cv.notify_all();
    };
  };
  // Ten restarts of one key within the delay must fire only once.
  for (int i = 0; i < 10; ++i) timer.Restart(1, fire(1));
  timer.Restart(2, fire(2));
  // Stopping key 2 before its delay ends must cancel it entirely.
  timer.Stop(2);
  std::unique_lock lock(mu);
  // A generous bound: only "it fires at all" is asserted here.
  ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return fired[1] > 0; }));
  // Long enough for any second firing of key 1, or a firing of the stopped key 2.
  cv.wait_for(lock, std::chrono::milliseconds(700), [&] { return fired[1] > 1 || fired[2] > 0; });
  EXPECT_EQ(fired[1], 1);
  EXPECT_EQ(fired[2], 0);
}

// ---- Windows on the fake backend ----

// A timer the test fires by hand.
class ManualTimer : public DebounceTimer {
 public:
  // Counts restarts and keeps one pending action per key, so a restart replaces the earlier action
  // as the real timer would.
  void Restart(int64_t key, std::function<void()> fire) override {
    ++restarts;
    pending[key] = std::move(fire);
  }
  void Stop(int64_t key) override { pending.erase(key); }
  void FireAll() {
    // The map is moved out and cleared first, so an action that restarts a timer lands in a fresh
    // map and is not run in this pass.
    auto due = std::move(pending);
    pending.clear();
    for (auto& [key, fire] : due) fire();
  }
  int restarts = 0;
  std::map<int64_t, std::function<void()>> pending;
};

// Resets the table before installing the manual timer and undoes both in reverse, so each test
// starts as a new process would.
class WindowStateTest : public ::testing::Test {
 protected:
  WindowStateTest() {
    ResetWindowStatesForTesting();
    SetWindowStateTimerForTesting(timer_);
  }
  ~WindowStateTest() override {
    SetWindowStateTimerForTesting(nullptr);
    ResetWindowStatesForTesting();
  }
  fs::path StateFile() { return app_.folder() / "window-state.json"; }
  // A missing or undecodable file yields a sentinel table that no expected table matches.
  WindowStates FileStates() { return DecodeWindowStates(Slurp(StateFile())).ValueOr({{"(unreadable)", {}}}); }
  void OneDisplay() { app_.backend().screen.displays = {MakeDisplay({0, 0, 1920, 1040}, true)}; }

  std::shared_ptr<ManualTimer> timer_ = std::make_shared<ManualTimer>();
  WindowApp app_;
};

// "main" overlaps the 1920 x 1040 work area by exactly 100 x 50, so its position is kept; "gone"
// at 5000 is off every display.
TEST_F(WindowStateTest, SavedFrameComesBackInTheBackendOptions) {
  Put(StateFile(), EncodeWindowStates({{"main", {1820, 990, 800, 600, true}}, {"gone", {5000, 100, 2500, 900}}}));
  app_.RunReady([&] {
    OneDisplay();
    WindowOptions o;
    o.StateKey = "main";
    o.Width = 400;
    o.Height = 300;
    o.UseContentSize = true;
    NewWindow(o);
    o.StateKey = "gone";
    NewWindow(o);
  });
  auto& opts = app_.backend().options;
  ASSERT_EQ(opts.size(), 2u);
  // The saved frame replaces the request, so centring and content sizing are both turned off.
  EXPECT_FALSE(opts[0].Center);
  EXPECT_FALSE(opts[0].UseContentSize);
  EXPECT_TRUE(opts[0].Maximized);
  EXPECT_EQ((Rect{opts[0].X, opts[0].Y, opts[0].Width, opts[0].Height}), (Rect{1820, 990, 800, 600}));
  EXPECT_TRUE(opts[1].Center);
  // Width 2500 is capped to the primary work area's 1920, while height 900 already fits under
  // 1040.
  EXPECT_EQ(opts[1].Width, 1920);
  EXPECT_EQ(opts[1].Height, 900);
}

// A maximised close records the flag but keeps the last normal frame captured before maximising.
TEST_F(WindowStateTest, MaximizedCloseKeepsTheNormalFrame) {
  Put(StateFile(), EncodeWindowStates({{"other", {1, 2, 300, 400}}}));
  app_.RunReady([&] {
    OneDisplay();
    WindowOptions o;
    o.StateKey = "main";
    auto w = NewWindow(o);
    auto native = app_.backend().windows.back();
    native->bounds = {40, 50, 700, 500};
    native->handler->Moved();
    // The debounced capture is posted to the UI thread, so the maximise step is posted after it to
    // run once 40, 50, 700 x 500 is recorded.
    timer_->FireAll();  // the debounced capture, posted to the UI thread
    App().Loop().Post([native] {
      native->maximized = true;
      native->bounds = {0, 0, 1920, 1040};
      native->handler->Maximized();
      EXPECT_TRUE(native->handler->ShouldClose());
      native->Close();
    });
  });
  // "other" came from the file and is written back untouched beside "main".
  EXPECT_EQ(FileStates(), (WindowStates{{"main", {40, 50, 700, 500, true}}, {"other", {1, 2, 300, 400}}}));
  EXPECT_NE(Slurp(StateFile()).find("\"maximized\": true"), std::string::npos);
}

// A window opened maximised has no normal frame to read, so its requested frame is recorded,
// centred on the primary display.
TEST_F(WindowStateTest, NewKeyOpenedMaximizedRecordsItsRequestedFrame) {
  app_.RunReady([&] {
    OneDisplay();
    WindowOptions o;
    o.StateKey = "fresh";
    o.Width = 640;
    o.Height = 480;
    o.Maximized = true;
    NewWindow(o)->Close();
  });
  // (1920 - 640) / 2 = 640 and (1040 - 480) / 2 = 280, as in
  // RequestedFrameCentresOnThePrimaryWorkArea.
  EXPECT_EQ(FileStates(), (WindowStates{{"fresh", {640, 280, 640, 480, true}}}));
}

// Ten moves within the delay restart one timer ten times and read the native frame only once.
TEST_F(WindowStateTest, TenMovesWithinTheDelayCaptureOnce) {
  int before = 0, after = 0;
  std::optional<WindowState> recorded;
  app_.RunReady([&] {
    OneDisplay();
    WindowOptions o;
    o.StateKey = "main";
    NewWindow(o);
    auto native = app_.backend().windows.back();
    before = CapturesForTesting();
    for (int i = 0; i < 10; ++i) {
      native->bounds.X += 10;
      native->handler->Moved();
    }
    // One pending entry, because every restart used the same window's key.
    EXPECT_EQ(timer_->restarts, 10);
    EXPECT_EQ(timer_->pending.size(), 1u);
    EXPECT_EQ(CapturesForTesting(), before) << "moves only restart the timer";
    timer_->FireAll();
    // The capture that FireAll triggered is itself posted, so reading the results is posted after
    // it.
    App().Loop().Post([&] {
      after = CapturesForTesting();
      recorded = WindowStateForTesting("main");
    });
  });
  EXPECT_EQ(after, before + 1);
  ASSERT_TRUE(recorded.has_value());
  // The fake window starts at X 10 and ten moves of 10 each give 110.
  EXPECT_EQ(recorded->X, 110);
}

// Fails its first save, and records every save it is handed.
class FlakyStore : public WindowStateStore {
 public:
  // A failed load leaves the core with an empty table, not an error.
  Result<WindowStates> LoadWindowStates() override { return Error("wisp: no states today"); }
  Status SaveWindowStates(const WindowStates& states) override {
    saves.push_back(states);
    if (saves.size() == 1) return Error("wisp: disk full");
    return {};
  }
  std::vector<WindowStates> saves;
};

// The close's save fails, so the table stays dirty and the finish sequence hands it to the store
// once more.
TEST_F(WindowStateTest, AFailedSaveStaysDirtyAndFinishSavesAgain) {
  auto store = std::make_shared<FlakyStore>();
  app_->SetWindowStateStore(store);
  app_.RunReady([&] {
    OneDisplay();
    WindowOptions o;
    o.StateKey = "main";
    NewWindow(o)->Destroy();  // the save on close fails
  });
  ASSERT_EQ(store->saves.size(), 2u) << "the finish sequence saves what the close could not";
  // The fake window's own bounds, 10, 20, 800 x 600, as captured at close.
  EXPECT_EQ(store->saves[1], (WindowStates{{"main", {10, 20, 800, 600}}}));
}

// Turns development mode on and names the slot file; the destructor undoes each step in reverse
// order.
class DevWindowsTest : public WindowStateTest {
 protected:
  DevWindowsTest() {
    SetDevelopmentModeForTesting(1);
    ResetDevStateForTesting();
    SetEnv("WISP_DEV", "1");
    SetEnv("WISP_DEV_WINDOWS", TextOf(dev_file_));
  }
  ~DevWindowsTest() override {
    UnsetEnv("WISP_DEV");
    UnsetEnv("WISP_DEV_WINDOWS");
    ResetDevStateForTesting();
    SetDevelopmentModeForTesting(-1);
  }
  fs::path dev_file_ = app_.folder() / "dev-windows.json";
};

TEST_F(DevWindowsTest, SlotsRestoreWhenAskedTheSameAndAreReplacedOtherwise) {
  Put(dev_file_, EncodeDevSlots({{{0, 0, 800, 600, true}, {300, 200, 700, 500}},
                                 {{0, 0, 800, 600, true}, {400, 300, 700, 500}}}));
  app_.RunReady([&] {
    OneDisplay();
    // Default options ask for an 800 x 600 centred window, matching slot 1, so its recorded 300,
    // 200, 700 x 500 is used.
    NewWindow({});  // slot 1, asked the same: restored
    WindowOptions other;
    other.Width = 500;
    other.Height = 400;
    // Slot 2 recorded an 800 x 600 request, so asking 500 x 400 ignores its frame and the window
    // is centred at its own size.
    NewWindow(other);  // slot 2, asked otherwise: replaced
    WindowOptions maximized;
    maximized.Width = 640;
    maximized.Height = 480;
    maximized.Maximized = true;
    NewWindow(maximized);  // slot 3, new
    WindowOptions keyed;
    keyed.StateKey = "k";
    // A window with a StateKey uses the keyed table and takes no slot, which is why only three
    // slots are saved.
    NewWindow(keyed);  // a key: no slot
  });
  auto& opts = app_.backend().options;
  ASSERT_EQ(opts.size(), 4u);
  EXPECT_FALSE(opts[0].Center);
  EXPECT_EQ((Rect{opts[0].X, opts[0].Y, opts[0].Width, opts[0].Height}), (Rect{300, 200, 700, 500}));
  EXPECT_TRUE(opts[1].Center);
  EXPECT_EQ(opts[1].Width, 500);

  const std::string text = Slurp(dev_file_);
  // The slot file must contain no spaces or line breaks at all.
  EXPECT_EQ(text.find_first_of("\n "), std::string::npos) << "compact JSON: " << text;
  auto slots = DecodeDevSlots(text);
  ASSERT_TRUE(slots.ok()) << slots.Err().Text() << ": " << text;
  ASSERT_EQ(slots->size(), 3u);
  // Each slot holds what its window's first capture read: the fake window
  // sits at its own bounds, whatever it was asked for, unless maximised.
  EXPECT_EQ((*slots)[0].Asked, (DevAsked{0, 0, 800, 600, true}));
  // Slots 1 and 2 hold the fake window's own bounds, since the fake ignores what it was asked.
  EXPECT_EQ((*slots)[0].State, (WindowState{10, 20, 800, 600}));
  EXPECT_EQ((*slots)[1].Asked, (DevAsked{0, 0, 500, 400, true}));
  EXPECT_EQ((*slots)[1].State, (WindowState{10, 20, 800, 600}));
  EXPECT_EQ((*slots)[2].Asked, (DevAsked{0, 0, 640, 480, true, false, true}));
  // The maximised window's slot holds its requested frame centred at 640, 280, as a keyed
  // maximised window would record.
  EXPECT_EQ((*slots)[2].State, (WindowState{640, 280, 640, 480, true}));
}

}  // namespace
}  // namespace wisp
