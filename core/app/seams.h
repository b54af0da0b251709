#pragma once
// Where the application reaches the layer built on top of it. The application
// core owns the lifecycle; the window registry registers here (on the UI thread,
// before `App().Run`) to be called at the moments the lifecycle names. Without a
// registry the application has no windows to close or update.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/forward.h"

namespace wisp {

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
  // The system theme changed: every open window re-applies its light or dark
  // background and tint, and its page is sent the preferences when they differ
  // from the ones it last received (content windows get none).
  virtual void ThemeChanged() = 0;
  // The shown locale or the regional settings changed: native content is told;
  // when the locale itself changed (`locale_changed`), every page window also
  // refreshes its user scripts and is sent "wisp:locale".
  virtual void LocaleChanged(bool locale_changed) { (void)locale_changed; }
  // The application finishes: remembered window frames that changed since the
  // last save are written (before the quit listeners run).
  virtual void SaveWindowStates() {}
};

class Menu;  // the core menu (core/menu)

// The menu layer, as the lifecycle sees it: the application keeps its menu but
// cannot look inside one. The menu layer registers itself with
// `App().SetMenuSeam` as soon as the program makes its first menu, so an
// application without menus has no seam and installs none.
class MenuSeam {
 public:
  virtual ~MenuSeam() = default;

  // The menu installed at readiness when the program set none (may be none). UI thread.
  virtual std::shared_ptr<Menu> DefaultMenu() = 0;
  // An immutable copy of `menu` for the backend. Any thread.
  virtual std::shared_ptr<const platform::Menu> Snapshot(const std::shared_ptr<Menu>& menu) = 0;
  // Once ready: posts the reinstallation of the application menu and every
  // window's menu. Any thread.
  virtual void Refresh() = 0;
  // An item of the application menu (or of a popup shown without a window) was
  // chosen; the focused window is its target. UI thread.
  virtual void MenuItemClicked(int64_t id) = 0;
};

}  // namespace wisp
