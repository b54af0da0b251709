#pragma once
// Where the application reaches the layers built on top of it. The application
// core owns the lifecycle; windows, menus, the clipboard, the theme, locale and
// the other service modules register here (on the UI thread, before `App().Run`)
// to be called at the moments the lifecycle names. An empty hook means the layer
// is not linked into this program and there is nothing to do for it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/result.h"
#include "platform/forward.h"
#include "platform/records.h"

namespace wisp {

class Menu;  // the core menu

// The window registry, as the quit protocol sees it. UI thread only.
class WindowRegistrySeam {
 public:
  virtual ~WindowRegistrySeam() = default;

  // How many windows still have a native window.
  virtual size_t OpenCount() = 0;
  // Closes the open windows one at a time, in creation order (on a snapshot taken
  // first), each through its own close path: its close event with its veto, then
  // destruction. Stops at the first window whose close is refused and answers
  // false; windows closed before it stay closed. True when every window closed.
  virtual bool CloseAllAsking() = 0;
  // The operating-system session ends: every window that still has a native
  // window gets its close event (the answer is ignored) and is destroyed.
  virtual void DestroyAll() = 0;
  // Saves the states of all windows, at the end of the application.
  virtual void SaveStates() = 0;
  // The system theme changed: re-apply light or dark backgrounds and content
  // colours, and send the preferences to every page.
  virtual void ThemeChanged() = 0;
};

// Hooks of the service modules. Set on the UI thread before Run.
struct CoreHooks {
  // Menus: the default application menu built at readiness when the program set
  // none; the immutable snapshot handed to the backend; the dock menu's snapshot
  // (none when there is no dock menu); a click on an application-menu item,
  // dispatched with the focused window.
  std::function<std::shared_ptr<Menu>()> default_menu;
  std::function<std::shared_ptr<const platform::Menu>(const std::shared_ptr<Menu>&)> menu_snapshot;
  std::function<std::shared_ptr<const platform::Menu>()> dock_menu_snapshot;
  std::function<void(int64_t)> menu_item_clicked;

  // Theme module: apply the stored theme source at start; the system theme changed
  // (drop cached preferences, fire the theme listeners).
  std::function<void()> apply_theme_source;
  std::function<void()> theme_changed;

  // Locale: start tracking at start; the system locale changed (the application
  // posts this hook to the UI-thread queue).
  std::function<void()> start_locale_tracking;
  std::function<void()> locale_changed;

  // Clipboard module: flush before quitting; mark closed at the end (the
  // application then closes the backend's clipboard itself).
  std::function<void()> clipboard_flush;
  std::function<void()> clipboard_mark_closed;

  // File watches: stop every watch at the end.
  std::function<void()> stop_file_watches;

  // Service modules fed by backend callbacks.
  std::function<void()> displays_changed;
  std::function<void(int64_t, const std::string&)> hotkey_bound;
  std::function<void(int64_t)> hotkey_pressed;
  std::function<void(platform::MediaCommand, platform::Duration)> media_command;
  std::function<void(platform::NetworkStatus)> network_changed;
  std::function<void(const std::string&)> notification_clicked;
  std::function<void(const std::string&)> power_event;

  // URL schemes registered at run time (besides the declared ones).
  std::function<bool(const std::string&)> scheme_registered;

  // WISP_GENERATE: write the page-side declarations to the path and return.
  std::function<Status(const std::string&)> generate_declarations;
};

}  // namespace wisp
