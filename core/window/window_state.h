#pragma once
// Remembered window frames. A window created with a `StateKey` comes back where
// it was: its normal frame (DIPs, and physical pixels where the native window
// offers them) and whether it was maximised or full screen. The core keeps one
// process-wide table of states, loaded from the store on first use, records
// into it while windows move and resize (debounced by 300 ms), writes it when
// such a window closes and when the application finishes, and puts a state
// back into the backend options when a window with the same key is created,
// on a safe place when the remembered one is off every display.
//
// In development mode ("WISP_DEV" = "1" and "WISP_DEV_WINDOWS" naming a file)
// windows without a key keep their places too, in numbered slots of that file.
//
// Store errors never reach the application: a failed load gives an empty
// table, a failed save leaves the table dirty for the next save.
//
// The table, the development slots and every hook below: UI thread. The
// debounce timer only posts to the UI thread.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "core/window/debounce.h"
#include "platform/records.h"
#include "platform/window_records.h"

namespace wisp {

class Window;
struct WindowOptions;

// One remembered window. The DIP rectangle is always the normal (restored)
// frame; while the window is maximised or full screen only the flags change.
// The pixel rectangle is zero unless the native window offers it.
struct WindowState {
  int64_t X = 0, Y = 0, Width = 0, Height = 0;
  bool Maximized = false, FullScreen = false;
  int64_t PixelX = 0, PixelY = 0, PixelWidth = 0, PixelHeight = 0;
  bool operator==(const WindowState&) const = default;
};

using WindowStates = std::map<std::string, WindowState>;

// Where the table is kept. Applications may install their own
// (`Application::SetWindowStateStore`); the file store is the default.
class WindowStateStore {
 public:
  virtual ~WindowStateStore() = default;
  virtual Result<WindowStates> LoadWindowStates() = 0;
  virtual Status SaveWindowStates(const WindowStates& states) = 0;
};

// The JSON form: one object, members named by key in ascending order, written
// with two-space indentation; "maximized", "fullScreen" and the pixel members
// are left out when false or 0.
std::string EncodeWindowStates(const WindowStates& states);
Result<WindowStates> DecodeWindowStates(std::string_view text);

// "window-state.json" in the userData folder, replaced whole through a
// temporary file of its own. Several processes of the program may share it:
// a save takes the file's lock ("window-state.json.lock" beside it), reads
// what is there now and keeps every key this process has not changed since it
// last loaded or saved, so no process loses another's entries. A file that
// does not decode is renamed to "window-state.json.bad" (replacing an older
// one) before anything overwrites it. Any thread, one at a time.
class FileWindowStateStore final : public WindowStateStore {
 public:
  explicit FileWindowStateStore(std::string path) : path_(std::move(path)) {}
  Result<WindowStates> LoadWindowStates() override;
  Status SaveWindowStates(const WindowStates& states) override;
  const std::string& Path() const { return path_; }

 private:
  // Reads the file under `path_`: none when it is missing, an empty table when
  // it does not decode (it is kept aside first).
  Result<WindowStates> ReadLocked();

  const std::string path_;
  WindowStates baseline_;  // this process's states as last loaded or saved
};

// Restore rules 3 to 5, once the backend has not placed the pixel rectangle
// itself: the saved position is kept when some display's work area overlaps
// the saved frame by min(width, 100) x min(height, 50) DIPs (and, with a
// pixel-restoring backend, only for a state without pixels on displays of one
// scale); otherwise the window is centred, capped to the primary display's
// work area when there is one. Pure.
void PlaceSavedFrame(const WindowState& state, bool backend_restores_pixels,
                     const std::vector<platform::Display>& displays, platform::WindowOptions& options);

// The normal frame a window asks for: the options' rectangle, centred on the
// primary display's work area when `Center` is set, with the options' flags
// and no pixels. Pure.
WindowState RequestedFrame(const platform::WindowOptions& options, const std::vector<platform::Display>& displays);

// Development slots: what a window asked for and where it last was.
struct DevAsked {
  int64_t X = 0, Y = 0, Width = 0, Height = 0;
  bool Center = false, ContentSize = false, Maximized = false, FullScreen = false;
  bool operator==(const DevAsked&) const = default;
};
struct DevSlot {
  DevAsked Asked;
  WindowState State;
  bool operator==(const DevSlot&) const = default;
};
// A compact JSON array of {"asked", "state"}.
std::string EncodeDevSlots(const std::vector<DevSlot>& slots);
Result<std::vector<DevSlot>> DecodeDevSlots(std::string_view text);

// ---- The core's hooks (UI thread) ----

// Window creation, before the native window exists: a saved state of `key`
// goes into `options`.
void RestoreWindowState(const std::string& key, platform::WindowOptions& options);
// Window creation for a window without a key: in development mode a top-level
// window (no parent, panel or flyout, not opened for a page's request) takes
// the next slot and, when it asks for what the slot recorded, that slot's
// frame. Answers the slot number, 0 for none.
int RestoreDevWindow(const WindowOptions& asked, platform::WindowOptions& options, bool opened_for_page);
// Right after the native window exists (windows with a key or a slot).
void InitState(Window& w, const platform::WindowOptions& options);
// The window moved, resized, or changed between normal, minimised, maximised
// and full screen: (re)starts its 300 ms timer.
void StateChanged(Window& w);
// Records the window's frame now.
void CaptureState(Window& w);
// The window is about to close: its timer stops, its frame is recorded and the
// table saved.
void CloseState(Window& w);
// Hands the table to the store when it changed since the last good save.
void SaveWindowStates();

// ---- Tests ----

// The recorded state of `key` in the table, if any.
std::optional<WindowState> WindowStateForTesting(const std::string& key);
// The development slots as the table holds them.
std::vector<DevSlot> DevSlotsForTesting();
// How many times a frame was read from a native window (captures).
int CapturesForTesting();
// Replaces the debounce timer (none: the real one).
void SetWindowStateTimerForTesting(std::shared_ptr<DebounceTimer> timer);
// Forgets the table, the slots and the default store, as a new process would.
void ResetWindowStatesForTesting();

}  // namespace wisp
