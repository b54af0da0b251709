#pragma once
// The application's menus: trees of `MenuItem`s held in `Menu`s, shown by the
// backend as the application menu, a window's menu bar, the dock menu, a popup
// or a web page's context menu (context_menu.h).
//
// The model lives here; the backend only ever sees immutable snapshots
// (platform/menu.h) keyed by process-wide item numbers. An item entering a menu
// is prepared: it gets its number and registers, and its role fills in what the
// application left empty (label, accelerator, submenu, visibility). Setters
// change one item and push a snapshot of it (and of its radio group) with
// `Backend::UpdateMenuItem`; structural changes reinstall the installed menus.
// A click report names an item number; `MenuItemClicked` turns it back into the
// item, toggles checkboxes and radio groups, performs the role and calls `Click`.
//
// EXAMPLE
//   auto quit = std::make_shared<MenuItem>();
//   quit->Role = "quit";
//   auto bold = std::make_shared<MenuItem>();
//   bold->Label = "Bold"; bold->Type = "checkbox";
//   bold->Click = [](MenuItem& item, const std::shared_ptr<Window>&) { ... item.IsChecked() ... };
//   App().SetApplicationMenu(NewMenu({quit, bold}));
//
// Thread safety: one process-wide menu mutex guards every menu, every item and
// the item registry. Model changes may come from any thread; every backend call
// runs on the UI thread from a posted task, and the mutex is never held across
// a `Click`, a catalog lookup or a hop onto the UI thread. Set an item's public
// fields before it enters a menu; afterwards use the setters.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/menu/roles.h"
#include "platform/menu.h"

namespace wisp {

class Window;  // the core window
class Menu;
class MenuItem;

using MenuItemPtr = std::shared_ptr<MenuItem>;
// Called on the UI thread after the role's action; `window` is the window the
// click came through (the focused one for the application menu), or none.
using MenuClick = std::function<void(MenuItem& item, const std::shared_ptr<Window>& window)>;

// A transient menu of the engine's context-menu items (context_menu.h).
std::shared_ptr<Menu> MenuFromEngine(const std::vector<std::shared_ptr<const platform::MenuItem>>& items);

class MenuItem {
 public:
  std::string ID;     // the application's own name for the item; may be empty
  std::string Label;  // empty takes the role's label
  // "normal", "separator", "submenu", "checkbox" or "radio"; empty becomes
  // "submenu" with a submenu, else "normal".
  std::string Type;
  std::string Role;
  std::string Accelerator;  // accelerator grammar; empty takes the role's
  bool Disabled = false;
  bool Hidden = false;
  bool Checked = false;
  bool KeepOpen = false;  // choosing the item does not close the menu
  std::string ToolTip;
  std::shared_ptr<const platform::MenuIcon> Icon;
  std::string Subtitle;
  std::string Badge;
  std::string BadgeAlign;
  std::string BadgeShape;
  std::string BadgeColor;      // colour syntax; empty or unparsable shows none
  std::string BadgeTextColor;  // colour syntax; empty or unparsable shows none
  // None (as opposed to an empty list) lets the role supply a submenu.
  std::optional<std::vector<MenuItemPtr>> Submenu;
  MenuClick Click;

  // Any thread: change the field under the menu mutex and push the item.
  void SetLabel(std::string label);
  void SetSubtitle(std::string subtitle);
  void SetBadge(std::string badge);
  void SetBadgeAlign(std::string align);
  void SetBadgeShape(std::string shape);
  void SetBadgeColor(std::string color);
  void SetBadgeTextColor(std::string color);
  void SetAccelerator(std::string accelerator);
  void SetIcon(std::shared_ptr<const platform::MenuIcon> icon);
  void SetEnabled(bool enabled);
  void SetVisible(bool visible);
  // On a radio item, true first clears the rest of its radio group.
  void SetChecked(bool checked);
  bool IsEnabled() const;
  bool IsVisible() const;
  bool IsChecked() const;
  // A copy of the label under the mutex (it may change with the locale).
  std::string CurrentLabel() const;

  // The process-wide item number; 0 until the item first entered a menu.
  int64_t Number() const;
  // The menu made from `Submenu` when the item was prepared, or none.
  std::shared_ptr<Menu> PreparedSubmenu() const;
  // The engine command of an item converted from an engine context menu; 0 otherwise.
  int64_t NativeCommand() const;

 private:
  friend struct MenuModel;
  friend std::shared_ptr<Menu> MenuFromEngine(const std::vector<std::shared_ptr<const platform::MenuItem>>& items);
  int64_t uid_ = 0;
  std::weak_ptr<Menu> parent_;
  std::shared_ptr<Menu> sub_;
  std::string role_label_;
  int64_t native_ = 0;
};

class Menu : public std::enable_shared_from_this<Menu> {
 public:
  // A copy of the top-level items. Any thread.
  std::vector<MenuItemPtr> Items() const;
  // Each prepares the new items and, unless the menu is transient, refreshes the
  // installed menus. Any thread.
  void Append(std::vector<MenuItemPtr> items);
  void Insert(int64_t index, MenuItemPtr item);  // index clamped to [0, length]
  // Removes every item whose ID is listed, here and in every submenu.
  void Remove(const std::vector<std::string>& ids);
  // Depth first, in item order, a submenu right after its item; none when absent.
  MenuItemPtr ItemByID(const std::string& id) const;

  // Shows the menu over `window` (none allowed) at the cursor, or at (x, y) in
  // device-independent pixels of the window's content area, and returns once
  // it is dismissed. On the UI thread before `App().Run` initialised the
  // backend it stops the program. Any thread (the caller waits).
  void Popup(const std::shared_ptr<Window>& window);
  void PopupAt(const std::shared_ptr<Window>& window, int64_t x, int64_t y);

  // A menu built for one popup: its changes never refresh installed menus.
  bool IsTransient() const { return transient_; }

 private:
  friend struct MenuModel;
  friend std::shared_ptr<Menu> NewMenu(std::vector<MenuItemPtr> items);
  friend std::shared_ptr<Menu> NewTransientMenu(std::vector<MenuItemPtr> items);
  Menu() = default;
  void PopupNow(const std::shared_ptr<Window>& window, std::optional<platform::Point> at, const char* name);

  std::vector<MenuItemPtr> items_;
  bool transient_ = false;
};

// Prepares each item and returns the menu. Any thread.
std::shared_ptr<Menu> NewMenu(std::vector<MenuItemPtr> items);
// The same, for a menu that lives for one popup or context menu.
std::shared_ptr<Menu> NewTransientMenu(std::vector<MenuItemPtr> items);

// An immutable copy of `menu` for the backend. Any thread.
std::shared_ptr<const platform::Menu> SnapshotMenu(const Menu& menu, bool right_to_left = false);
std::shared_ptr<const platform::MenuItem> SnapshotItem(const MenuItem& item);

// The backend reported a click on item `number`; `window` is the window it
// came through, or none. A number never issued or whose item is gone does
// nothing. UI thread.
void MenuItemClicked(int64_t number, const std::shared_ptr<Window>& window);

// Re-labels every role item whose label still is its role's label, after the
// resolved locale changed; an application-set label stays. Reinstalls the
// installed menus and pushes each changed item once the application is ready.
// Any thread.
void RelabelRoleItems();

// Once ready: posts the reinstallation of the application menu and of every
// live window's menu. Any thread.
void RefreshInstalledMenus();

// What the menu layer needs of windows; the window layer implements it and
// registers it before its first window exists. UI thread.
class MenuWindowHooks {
 public:
  virtual ~MenuWindowHooks() = default;
  // The window with the keyboard focus, or none.
  virtual std::shared_ptr<Window> FocusedWindow() = 0;
  // Installs a fresh snapshot of every live window's own menu bar.
  virtual void InstallWindowMenus() = 0;
  // Performs a role's action for `window` (never none); does nothing for a
  // window whose native window is gone.
  virtual void PerformRole(const std::shared_ptr<Window>& window, const RoleAction& action) = 0;
  // The native window a popup opens over, or none.
  virtual std::shared_ptr<platform::Window> NativeOf(const std::shared_ptr<Window>& window) = 0;
};
void SetMenuWindowHooks(MenuWindowHooks* hooks);

// Item numbers: a process-wide counter from 1. Numbers are not handed out
// again while an item still holds them; after the counter passes its limit it
// starts again from 1 and skips numbers in use.
class ItemNumbers {
 public:
  explicit ItemNumbers(int64_t limit = INT64_MAX) : limit_(limit) {}
  // The next free number, or none when every number up to the limit is in use.
  template <class InUse>
  std::optional<int64_t> Next(InUse in_use) {
    for (int64_t tries = 0; tries < limit_; ++tries) {
      int64_t n = next_;
      next_ = next_ >= limit_ ? 1 : next_ + 1;
      if (!in_use(n)) return n;
    }
    return std::nullopt;
  }
  void SetLimit(int64_t limit, int64_t next) { limit_ = limit, next_ = next; }

 private:
  int64_t limit_;
  int64_t next_ = 1;
};

// Test helpers: the largest item number before the counter wraps (the counter
// restarts from 1; INT64_MAX restores the normal counter past every number
// handed out so far), and the size of the item registry, unswept entries included.
void SetItemNumberLimitForTesting(int64_t limit);
size_t RegistrySizeForTesting();

}  // namespace wisp
