/*
 * Remembers window frames between runs: windows with a state key are stored in a JSON map behind a
 * store, and development-mode windows are stored by opening order in a development file. Before a
 * window is created, RestoreWindowState and RestoreDevWindow rewrite its backend options;
 * InitState then records its first frame. StateChanged debounces captures per window on a timer
 * thread and posts CaptureState back to the UI thread. CloseState stops the timer, captures and
 * saves. All of this shares one process-wide Table used on the UI thread, with the timer pointer
 * guarded by a mutex. Saves merge with the file under a lock file, so another process's entries
 * for keys this one did not change survive.
 */
#include "core/window/window_state.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>

#include "base/json.h"
#include "base/quote.h"
#include "core/app/app.h"
#include "core/app/app_files.h"
#include "core/app/dev_mode.h"
#include "core/app/paths.h"
#include "core/bridge/service.h"
#include "core/window/window.h"
#include "platform/extensions.h"

namespace wisp {
namespace {

// Changes that come within 300 ms of each other for the same window collapse into a single
// capture.
constexpr std::chrono::milliseconds kDebounce{300};

// ---- JSON ----

json::Value StateJSON(const WindowState& s) {
  // Position and size are always written. Flags and pixel fields are written only when they are
  // set, and decoding fills the missing ones with false or 0.
  json::Value v = json::Value::object();
  v["x"] = s.X;
  v["y"] = s.Y;
  v["width"] = s.Width;
  v["height"] = s.Height;
  if (s.Maximized) v["maximized"] = true;
  if (s.FullScreen) v["fullScreen"] = true;
  if (s.PixelX != 0) v["pixelX"] = s.PixelX;
  if (s.PixelY != 0) v["pixelY"] = s.PixelY;
  if (s.PixelWidth != 0) v["pixelWidth"] = s.PixelWidth;
  if (s.PixelHeight != 0) v["pixelHeight"] = s.PixelHeight;
  return v;
}

// ReadInt leaves out untouched when the member is absent and does not treat that as an error. It
// accepts only -2^31 < n < 2^31: 2147483647 is read, while 2147483648 and -2147483648 both fail.
Status ReadInt(const json::Value& object, std::string_view name, int64_t& out) {
  const json::Value* v = json::Member(object, name);
  if (!v) return {};
  // Frames fit in 32 bits on every desktop; anything larger is damage, and
  // would overflow the placement arithmetic.
  constexpr int64_t kLimit = int64_t{1} << 31;
  // Unsigned values above the limit are rejected before get<int64_t>, which could not represent
  // values beyond the int64 range.
  if (v->is_number_integer() && !(v->is_number_unsigned() && v->get<uint64_t>() > uint64_t{kLimit})) {
    int64_t n = v->get<int64_t>();
    if (n > -kLimit && n < kLimit) {
      out = n;
      return {};
    }
  }
  return Error("wisp: " + GoQuote(std::string(name)) + " is not an integer of 32 bits", ErrKind::kInvalid);
}

Status ReadBool(const json::Value& object, std::string_view name, bool& out) {
  const json::Value* v = json::Member(object, name);
  if (!v) return {};
  if (!v->is_boolean()) return Error("wisp: " + GoQuote(std::string(name)) + " is not a boolean", ErrKind::kInvalid);
  out = v->get<bool>();
  return {};
}

// Absent members keep their defaults, and the first malformed member fails the whole state.
Result<WindowState> StateFromJSON(const json::Value& v) {
  if (!v.is_object()) return Error("wisp: a window state is not an object", ErrKind::kInvalid);
  WindowState s;
  WISP_TRY(ReadInt(v, "x", s.X));
  WISP_TRY(ReadInt(v, "y", s.Y));
  WISP_TRY(ReadInt(v, "width", s.Width));
  WISP_TRY(ReadInt(v, "height", s.Height));
  WISP_TRY(ReadBool(v, "maximized", s.Maximized));
  WISP_TRY(ReadBool(v, "fullScreen", s.FullScreen));
  WISP_TRY(ReadInt(v, "pixelX", s.PixelX));
  WISP_TRY(ReadInt(v, "pixelY", s.PixelY));
  WISP_TRY(ReadInt(v, "pixelWidth", s.PixelWidth));
  WISP_TRY(ReadInt(v, "pixelHeight", s.PixelHeight));
  return s;
}

// ---- The process-wide table (UI thread; the timer pointer under its lock) ----

struct Table {
  // loaded is set once states have been read from the store. dirty means the states differ from
  // the last successful save.
  bool loaded = false;
  WindowStates states;
  bool dirty = false;
  std::shared_ptr<WindowStateStore> default_store;

  bool dev_loaded = false;
  std::string dev_file;
  std::vector<DevSlot> slots;
  // next_slot counts the development windows opened by this process, so the nth such window gets
  // slot n, counting from 1.
  int next_slot = 0;

  // captures counts every ReadFrame call and is read only by tests.
  int captures = 0;

  std::mutex timer_mu;
  std::shared_ptr<DebounceTimer> timer;
};

Table& T() {
  static auto* table = new Table;  // never destroyed: the timer thread may outlive main
  return *table;
}

std::shared_ptr<DebounceTimer> Timer() {
  Table& t = T();
  std::lock_guard lock(t.timer_mu);
  // The timer is created lazily under the lock, because tests may install their own timer first.
  if (!t.timer) t.timer = std::make_shared<ThreadDebounceTimer>(kDebounce);
  return t.timer;
}

std::shared_ptr<WindowStateStore> Store() {
  // The application's own store takes precedence. Otherwise a file store in userData is used; if
  // that folder cannot be resolved, its path is empty and loads and saves return an error.
  if (auto own = App().StateStore()) return own;
  Table& t = T();
  if (!t.default_store) {
    auto folder = App().Path("userData");
    std::string path = folder.ok() ? TextOf(PathOf(folder.Value()) / "window-state.json") : std::string();
    t.default_store = std::make_shared<FileWindowStateStore>(path);
  }
  return t.default_store;
}

void LoadIfNeeded() {
  Table& t = T();
  if (t.loaded) return;
  // loaded is set before loading, so a failed load is not retried and the states stay empty.
  t.loaded = true;
  auto loaded = Store()->LoadWindowStates();
  if (loaded.ok()) t.states = std::move(loaded).TakeValue();
}

// Reads the native window's frame into `s` the way a capture does; false when
// the result has no positive size and must not be recorded.
bool ReadFrame(platform::Window& native, WindowState& s) {
  ++T().captures;
  s.Maximized = native.IsMaximized();
  s.FullScreen = native.IsFullScreen();
  // A maximised, full-screen or minimised window keeps its previous normal rectangle, so it later
  // restores to that rectangle rather than to the enlarged frame.
  if (!s.Maximized && !s.FullScreen && !native.IsMinimized()) {
    platform::Rect b = native.Bounds();
    std::optional<platform::Rect> px;
    if (auto* pixels = dynamic_cast<platform::WindowStateWindow*>(&native)) px = pixels->WindowStateBounds();
    // A pixel rectangle that is offered but empty (a window between states)
    // says nothing: the previous rectangles stay.
    if (!(px && (px->Width < 1 || px->Height < 1)) && b.Width > 0 && b.Height > 0) {
      s.X = b.X;
      s.Y = b.Y;
      s.Width = b.Width;
      s.Height = b.Height;
      // Backends that offer no pixel rectangle store zeros, which StateJSON then omits.
      platform::Rect p = px.value_or(platform::Rect{});
      s.PixelX = p.X;
      s.PixelY = p.Y;
      s.PixelWidth = p.Width;
      s.PixelHeight = p.Height;
    }
  }
  // The result is judged on s after the read, which may still hold the earlier rectangle.
  return s.Width > 0 && s.Height > 0;
}

// Puts a saved state into the backend options (restore rules 1 to 5).
void ApplyState(const WindowState& s, platform::WindowOptions& p) {
  // Saved sizes come from Bounds, which is the outer frame, so they are not treated as content
  // size.
  p.UseContentSize = false;
  p.Maximized = s.Maximized;
  p.FullScreen = s.FullScreen;
  p.Width = s.Width;
  p.Height = s.Height;
  platform::Backend& backend = App().Backend();
  auto* pixels = dynamic_cast<platform::WindowStateBackend*>(&backend);
  // A backend that restores pixel frames itself, and succeeds, takes over; otherwise the DIP frame
  // is placed by PlaceSavedFrame.
  if (pixels && pixels->RestoreWindowState(p, {s.PixelX, s.PixelY, s.PixelWidth, s.PixelHeight})) return;
  PlaceSavedFrame(s, pixels != nullptr, backend.Screen().Displays(), p);
}

// ---- Development slots ----

bool DevActive() {
  if (!DevelopmentMode()) return false;
  DevState dev = TakeDevMarker();
  return dev.marker && !dev.windows_file.empty();
}

void LoadDevSlots() {
  Table& t = T();
  if (t.dev_loaded) return;
  t.dev_loaded = true;
  t.dev_file = TakeDevMarker().windows_file;
  auto bytes = ReadAppFile(t.dev_file);
  if (!bytes.ok()) return;
  auto slots = DecodeDevSlots(bytes.Value());
  if (slots.ok()) t.slots = std::move(slots).TakeValue();
}

// A failed write of the development file is dropped: it only remembers places.
void WriteDevSlots() {
  Table& t = T();
  if (t.dev_file.empty()) return;
  (void)WriteAppFile(t.dev_file, EncodeDevSlots(t.slots));
}

void CaptureDevWindow(Window& w) {
  Table& t = T();
  auto native = w.NativeOrNull();
  int slot = w.DevSlot();
  // Slots are numbered from 1. A window without a native window or with a slot outside the list is
  // skipped.
  if (!native || slot < 1 || static_cast<size_t>(slot) > t.slots.size()) return;
  WindowState s = t.slots[slot - 1].State;
  // An unchanged frame does not rewrite the development file.
  if (!ReadFrame(*native, s) || s == t.slots[slot - 1].State) return;
  t.slots[slot - 1].State = s;
  WriteDevSlots();
}

std::optional<platform::Display> PrimaryOf(const std::vector<platform::Display>& displays) {
  for (const auto& d : displays)
    if (d.Primary) return d;
  return std::nullopt;
}

}  // namespace

// ---- JSON ----

std::string EncodeWindowStates(const WindowStates& states) {
  json::Value v = json::Value::object();
  for (const auto& [key, state] : states) v[key] = StateJSON(state);  // the map keeps keys ascending
  // The map is written with an indent of 2, and a failed write yields "{}".
  return json::WriteIndented(v, 2).ValueOr("{}");
}

Result<WindowStates> DecodeWindowStates(std::string_view text) {
  auto parsed = json::Parse(text);
  if (!parsed.ok()) return parsed.Err();
  if (!parsed->is_object()) return Error("wisp: window states are not a JSON object", ErrKind::kInvalid);
  WindowStates out;
  for (const auto& [key, value] : parsed->items()) {
    auto state = StateFromJSON(value);
    // One malformed entry fails the whole decode, with its key quoted in the error.
    if (!state.ok()) return Error("wisp: window state " + GoQuote(key) + ": " + state.Err().Text(), ErrKind::kInvalid);
    out[key] = state.Value();
  }
  return out;
}

std::string EncodeDevSlots(const std::vector<DevSlot>& slots) {
  json::Value list = json::Value::array();
  for (const auto& slot : slots) {
    json::Value asked = json::Value::object();
    asked["x"] = slot.Asked.X;
    asked["y"] = slot.Asked.Y;
    asked["width"] = slot.Asked.Width;
    asked["height"] = slot.Asked.Height;
    if (slot.Asked.Center) asked["center"] = true;
    if (slot.Asked.ContentSize) asked["contentSize"] = true;
    if (slot.Asked.Maximized) asked["maximized"] = true;
    if (slot.Asked.FullScreen) asked["fullScreen"] = true;
    json::Value item = json::Value::object();
    item["asked"] = std::move(asked);
    item["state"] = StateJSON(slot.State);
    list.push_back(std::move(item));
  }
  // Writes a compact JSON array with one item per slot, in slot order, each holding the requested
  // frame and the saved state.
  return json::Write(list).ValueOr("[]");
}

Result<std::vector<DevSlot>> DecodeDevSlots(std::string_view text) {
  auto parsed = json::Parse(text);
  if (!parsed.ok()) return parsed.Err();
  if (!parsed->is_array()) return Error("wisp: development window places are not a JSON array", ErrKind::kInvalid);
  std::vector<DevSlot> out;
  for (const auto& item : *parsed) {
    if (!item.is_object()) return Error("wisp: a development window place is not an object", ErrKind::kInvalid);
    DevSlot slot;
    // A missing "asked" or "state" member leaves the defaults in that part of the slot.
    if (const json::Value* asked = json::Member(item, "asked")) {
      if (!asked->is_object()) return Error("wisp: \"asked\" is not an object", ErrKind::kInvalid);
      WISP_TRY(ReadInt(*asked, "x", slot.Asked.X));
      WISP_TRY(ReadInt(*asked, "y", slot.Asked.Y));
      WISP_TRY(ReadInt(*asked, "width", slot.Asked.Width));
      WISP_TRY(ReadInt(*asked, "height", slot.Asked.Height));
      WISP_TRY(ReadBool(*asked, "center", slot.Asked.Center));
      WISP_TRY(ReadBool(*asked, "contentSize", slot.Asked.ContentSize));
      WISP_TRY(ReadBool(*asked, "maximized", slot.Asked.Maximized));
      WISP_TRY(ReadBool(*asked, "fullScreen", slot.Asked.FullScreen));
    }
    if (const json::Value* state = json::Member(item, "state")) {
      auto s = StateFromJSON(*state);
      if (!s.ok()) return s.Err();
      slot.State = s.Value();
    }
    out.push_back(slot);
  }
  return out;
}

// ---- File store ----

Result<WindowStates> FileWindowStateStore::ReadLocked() {
  auto bytes = ReadAppFile(path_);
  if (!bytes.ok()) {
    if (bytes.Err().Kind() == ErrKind::kNotFound) return WindowStates{};
    return bytes.Err();
  }
  auto states = DecodeWindowStates(bytes.Value());
  if (states.ok()) return states;
  // Kept for the user to look at rather than overwritten by the next save.
  std::string aside = path_ + ".bad";
  if (Status moved = RenameOver(path_, aside); moved.ok()) {
    LogDiagnostic("wisp: cannot read the window states in " + GoQuote(path_) + " (" + states.Err().Text() +
                  "); the file was kept as " + GoQuote(aside));
    return WindowStates{};
  } else {
    return moved.Err();
  }
}

Result<WindowStates> FileWindowStateStore::LoadWindowStates() {
  if (path_.empty()) return Error("wisp: no userData folder for the window states");
  auto bytes = ReadAppFile(path_);
  if (!bytes.ok()) {
    if (bytes.Err().Kind() != ErrKind::kNotFound) return bytes.Err();
    // baseline_ holds what this process last read or wrote, so that saves can tell which keys it
    // changed itself.
    baseline_.clear();
    return WindowStates{};
  }
  auto states = DecodeWindowStates(bytes.Value());
  if (!states.ok()) {
    // Another process may have replaced the file meanwhile: only what is
    // still undecodable under the lock is kept aside.
    AppFileLock lock = AppFileLock::Acquire(path_ + ".lock");
    auto again = ReadLocked();
    if (!again.ok()) return again.Err();
    baseline_ = again.Value();
    return again;
  }
  baseline_ = states.Value();
  return states;
}

Status FileWindowStateStore::SaveWindowStates(const WindowStates& states) {
  if (path_.empty()) return Error("wisp: no userData folder for the window states");
  std::error_code ec;
  // A failure to create the folder is ignored here; it surfaces as a failed write below.
  std::filesystem::create_directories(PathOf(path_).parent_path(), ec);
  AppFileLock lock = AppFileLock::Acquire(path_ + ".lock");
  auto current = ReadLocked();
  if (!current.ok()) return current.Err();
  WindowStates merged = std::move(current).TakeValue();
  // A key is written when it differs from baseline_ or is missing from the file. For example, with
  // baseline A=1, file A=2 and states A=1, the file keeps 2; with states A=3, 3 is written. Keys
  // found only in the file are kept.
  for (const auto& [key, state] : states) {
    auto before = baseline_.find(key);
    bool changed_here = before == baseline_.end() || before->second != state;
    if (changed_here || !merged.count(key)) merged[key] = state;
  }
  WISP_TRY(WriteAppFile(path_, EncodeWindowStates(merged)));
  baseline_ = states;
  return {};
}

// ---- Placement ----

void PlaceSavedFrame(const WindowState& s, bool backend_restores_pixels, const std::vector<platform::Display>& displays,
                     platform::WindowOptions& p) {
  // A saved frame counts as on a display when it overlaps some work area by at least min(width,
  // 100) by min(height, 50). For example, an 800-wide frame at x=-790 overlaps a work area
  // starting at 0 by only 10, so it is centred instead.
  const int64_t need_w = std::min<int64_t>(s.Width, 100), need_h = std::min<int64_t>(s.Height, 50);
  bool on_a_display = false;
  for (const auto& d : displays) {
    const platform::Rect& work = d.WorkArea;
    int64_t ox = std::min(s.X + s.Width, work.X + work.Width) - std::max(s.X, work.X);
    int64_t oy = std::min(s.Y + s.Height, work.Y + work.Height) - std::max(s.Y, work.Y);
    if (ox >= need_w && oy >= need_h) {
      on_a_display = true;
      break;
    }
  }
  if (on_a_display) {
    bool one_scale = std::all_of(displays.begin(), displays.end(),
                                 [&](const platform::Display& d) { return d.ScaleFactor == displays.front().ScaleFactor; });
    // The saved DIP position is kept when the backend does not restore pixels, or when there is no
    // pixel size and every display shares one scale factor.
    if (!backend_restores_pixels || (s.PixelWidth == 0 && one_scale)) {
      p.X = s.X;
      p.Y = s.Y;
      p.Center = false;
      return;
    }
  }
  p.Center = true;
  // Without a primary display there is nothing to cap to: a window capped to
  // a 0 x 0 work area could never be seen, so it keeps its saved size.
  if (auto primary = PrimaryOf(displays)) {
    // The size is capped to the primary work area: saved 1600 x 900 on a 1280 x 800 work area
    // becomes 1280 x 800.
    p.Width = std::min(primary->WorkArea.Width, s.Width);
    p.Height = std::min(primary->WorkArea.Height, s.Height);
  }
}

WindowState RequestedFrame(const platform::WindowOptions& p, const std::vector<platform::Display>& displays) {
  WindowState s;
  s.X = p.X;
  s.Y = p.Y;
  s.Width = p.Width;
  s.Height = p.Height;
  s.Maximized = p.Maximized;
  s.FullScreen = p.FullScreen;
  // A centred request is resolved on the primary work area: 800 x 600 on {0, 0, 1920, 1080} gives
  // x=560, y=240. Without a primary display, the requested x and y stay.
  if (p.Center) {
    if (auto primary = PrimaryOf(displays)) {
      const platform::Rect& work = primary->WorkArea;
      s.X = work.X + (work.Width - p.Width) / 2;
      s.Y = work.Y + (work.Height - p.Height) / 2;
    }
  }
  return s;
}

// ---- Hooks ----

void RestoreWindowState(const std::string& key, platform::WindowOptions& p) {
  WISP_DCHECK_ON_UI_THREAD(App().Loop());
  LoadIfNeeded();
  auto& states = T().states;
  auto it = states.find(key);
  // An unknown key, or a saved size that is not positive, leaves the options as the window asked.
  if (it == states.end() || it->second.Width <= 0 || it->second.Height <= 0) return;
  ApplyState(it->second, p);
}

int RestoreDevWindow(const WindowOptions& o, platform::WindowOptions& p, bool opened_for_page) {
  WISP_DCHECK_ON_UI_THREAD(App().Loop());
  // Only top-level windows without a key, parent, panel or flyout, not opened for a page, and only
  // in active development mode get a slot; all others return 0.
  if (!o.StateKey.empty() || o.Parent || o.Panel || o.Flyout || opened_for_page || !DevActive()) return 0;
  LoadDevSlots();
  Table& t = T();
  int slot = ++t.next_slot;
  DevAsked asked{p.X, p.Y, p.Width, p.Height, p.Center, p.UseContentSize, p.Maximized, p.FullScreen};
  if (static_cast<size_t>(slot) <= t.slots.size()) {
    const DevSlot& kept = t.slots[slot - 1];
    // A kept place is reused only when this window asks for exactly the same frame as the window
    // that held the slot before.
    if (kept.Asked == asked && kept.State.Width > 0 && kept.State.Height > 0) {
      ApplyState(kept.State, p);
      return slot;
    }
  }
  if (t.slots.size() < static_cast<size_t>(slot)) t.slots.resize(slot);
  DevSlot fresh{asked, {}};
  // For a window opening maximised or full screen, its requested frame is stored as the normal
  // frame to return to.
  if (p.Maximized || p.FullScreen) fresh.State = RequestedFrame(p, App().Backend().Screen().Displays());
  t.slots[slot - 1] = fresh;
  // The new request is written at once, so the next run compares against it
  // even when this window never moves.
  WriteDevSlots();
  return slot;
}

void InitState(Window& w, const platform::WindowOptions& p) {
  WISP_DCHECK_ON_UI_THREAD(App().Loop());
  if (w.StateKey().empty()) {
    // A development window records its frame immediately.
    if (w.DevSlot() > 0) CaptureDevWindow(w);
    return;
  }
  auto native = w.NativeOrNull();
  if (!native) return;
  LoadIfNeeded();
  Table& t = T();
  bool opens_maximized = p.Maximized || p.FullScreen || native->IsMaximized() || native->IsFullScreen();
  // A known key, or a window that is not maximised, records its actual frame.
  if (t.states.count(w.StateKey()) || !opens_maximized) {
    CaptureState(w);
    return;
  }
  // A new key opening maximised: its normal frame is the one it asked for, so
  // that it later restores to a sensible place.
  WindowState s = RequestedFrame(p, App().Backend().Screen().Displays());
  if (s.Width <= 0 || s.Height <= 0) return;
  t.states[w.StateKey()] = s;
  t.dirty = true;
}

void StateChanged(Window& w) {
  WISP_DCHECK_ON_UI_THREAD(App().Loop());
  if (w.StateKey().empty() && w.DevSlot() == 0) return;
  std::weak_ptr<Window> weak = w.weak_from_this();
  // The timer is restarted per window ID and fires on its own thread, so the capture is posted
  // back to the UI thread. The weak pointer drops captures for windows that are already gone.
  Timer()->Restart(w.ID(), [weak] {
    App().Loop().Post([weak] {
      if (auto win = weak.lock()) CaptureState(*win);
    });
  });
}

void CaptureState(Window& w) {
  WISP_DCHECK_ON_UI_THREAD(App().Loop());
  if (w.DevSlot() > 0) {
    CaptureDevWindow(w);
    return;
  }
  auto native = w.NativeOrNull();
  if (w.StateKey().empty() || !native) return;
  LoadIfNeeded();
  Table& t = T();
  auto it = t.states.find(w.StateKey());
  WindowState s = it != t.states.end() ? it->second : WindowState{};
  if (!ReadFrame(*native, s)) return;
  if (it != t.states.end() && it->second == s) return;
  t.states[w.StateKey()] = s;
  t.dirty = true;
}

void CloseState(Window& w) {
  WISP_DCHECK_ON_UI_THREAD(App().Loop());
  if (w.StateKey().empty() && w.DevSlot() == 0) return;
  // The pending timer is stopped so that no late capture follows the close, and the state is
  // captured and saved at once.
  Timer()->Stop(w.ID());
  CaptureState(w);
  SaveWindowStates();
}

void SaveWindowStates() {
  WISP_DCHECK_ON_UI_THREAD(App().Loop());
  Table& t = T();
  if (!t.dirty) return;
  WindowStates copy = t.states;
  // The store is given a copy, and dirty is cleared only on success, so a failed save is retried
  // on the next call.
  if (Store()->SaveWindowStates(copy).ok()) t.dirty = false;
}

// ---- Tests ----

std::optional<WindowState> WindowStateForTesting(const std::string& key) {
  auto it = T().states.find(key);
  if (it == T().states.end()) return std::nullopt;
  return it->second;
}

std::vector<DevSlot> DevSlotsForTesting() { return T().slots; }

int CapturesForTesting() { return T().captures; }

void SetWindowStateTimerForTesting(std::shared_ptr<DebounceTimer> timer) {
  Table& t = T();
  std::lock_guard lock(t.timer_mu);
  t.timer = std::move(timer);
}

// Clears every table field except the timer, which stays as installed.
void ResetWindowStatesForTesting() {
  Table& t = T();
  t.loaded = false;
  t.states.clear();
  t.dirty = false;
  t.default_store.reset();
  t.dev_loaded = false;
  t.dev_file.clear();
  t.slots.clear();
  t.next_slot = 0;
  t.captures = 0;
}

}  // namespace wisp
