#pragma once
// Menu snapshots as a backend receives them.
//
// The core owns the menu model (core/menu) and hands the backend immutable
// copies of it: a `Menu` of `MenuItem`s keyed by process-wide item numbers
// (`MenuItem::ID`, never reused), so that a click report or a single-item
// refresh (`Backend::UpdateMenuItem`) names an item without the backend holding
// any of the model's objects. A backend that keeps an installed menu applies
// such refreshes to its own copy with `Menu::Apply`.
//
// Accelerators stay text in the accelerator grammar ("CmdOrCtrl+Shift+S"); each
// backend parses them with accelerator::Parse for its own platform, because the
// meaning of "CmdOrCtrl" depends on it. A text that does not parse shows no
// shortcut and binds no key.
//
// EXAMPLE
//   auto item = std::make_shared<MenuItem>();
//   item->ID = 7; item->Label = "Copy"; item->Accelerator = "CmdOrCtrl+C";
//   Menu menu; menu.Items.push_back(item);
//   backend.SetApplicationMenu(std::make_shared<const Menu>(std::move(menu)));
//
// Thread safety: plain values once built. `MenuIcon::Native` may be called from
// any thread (it is normally called on the UI thread by the backend).

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/forward.h"
#include "platform/geometry.h"

namespace wisp::platform {

// The item kinds, with the numbers the contract gives them.
enum class MenuItemType : int64_t {
  Normal = 0,
  Separator = 1,
  Submenu = 2,
  Checkbox = 3,
  Radio = 4,
};

// A menu icon: PNG bytes, and whether the platform may recolour it as a template
// image. Backends turn the bytes into a native icon once and keep it here, so a
// menu refreshed many times decodes its icons once.
class MenuIcon {
 public:
  MenuIcon() = default;
  MenuIcon(std::string png, bool is_template) : PNG(std::move(png)), Template(is_template) {}
  MenuIcon(const MenuIcon&) = delete;
  MenuIcon& operator=(const MenuIcon&) = delete;

  std::string PNG;
  bool Template = false;

  // Calls `make` the first time and returns its result (even none) ever after.
  // The object is the backend's own (a bitmap handle wrapper, a GdkPixbuf...).
  std::shared_ptr<void> Native(const std::function<std::shared_ptr<void>()>& make) const;

 private:
  mutable std::once_flag once_;
  mutable std::shared_ptr<void> native_;
};

struct MenuItem {
  int64_t ID = 0;  // the process-wide item number
  MenuItemType Type = MenuItemType::Normal;
  std::string Label;
  std::string Subtitle;
  std::string Badge;
  std::string BadgeAlign;  // passed through unchanged
  std::string BadgeShape;  // passed through unchanged
  std::optional<Color> BadgeColor;
  std::optional<Color> BadgeTextColor;
  bool KeepOpen = false;     // choosing the item does not close the menu
  std::string Role;          // informational; the core performs role actions
  std::string Accelerator;   // accelerator grammar text, or empty
  bool Enabled = true;
  bool Visible = true;
  bool Checked = false;
  std::string ToolTip;
  std::shared_ptr<const MenuIcon> Icon;  // or none
  std::optional<Color> IconColor;
  std::shared_ptr<const Menu> Submenu;  // or none
  // Only for an item of the engine's own context menu that the application left
  // to the engine: the engine's command number and its name. The backend runs
  // the command itself when such an item is chosen.
  int64_t Native = 0;
  std::string Name;
};

struct Menu {
  std::vector<std::shared_ptr<const MenuItem>> Items;
  bool RightToLeft = false;

  // Replaces, anywhere in the tree, every item whose ID equals item.ID by a copy
  // of `item`. Submenus are copied on the way down rather than changed in place,
  // since other snapshots may share them. Returns whether anything was replaced.
  bool Apply(const MenuItem& item);

  // Recursively drops every visible separator that comes first among the visible
  // items or right after another kept visible separator, then the last visible
  // item when it is a separator. Invisible items stay where they are: a backend
  // may show them later through an update, and hiding must not reorder anything.
  void TidySeparators();
};

// A backend's copy of an installed menu (the application menu, a window's
// own menu bar), kept current by single-item refreshes so that a menu built
// from it later shows them.
//
// `Menu::Apply` walks the whole tree and copies the menus on the way down, so
// refreshing every item of a big menu that way costs the square of its size.
// Here a refresh is only recorded, by item number (the latest one of each item
// wins), and the recorded ones are applied when the menu is next read, with
// the same result as `Menu::Apply` of each refresh in the order given: a
// refresh of an item with a submenu carries that submenu as it then was, so it
// also replaces the earlier refreshes of the items inside.
//
// EXAMPLE
//   InstalledMenu app = snapshot;   // SetApplicationMenu
//   app.Apply(item);                // UpdateMenuItem: O(1) for an item without a submenu
//   Build(*app.Current());          // a window made later: the refreshed menu
//
// Thread safety: none; a backend keeps its copies on the UI thread.
class InstalledMenu {
 public:
  InstalledMenu() = default;
  InstalledMenu(std::shared_ptr<const Menu> menu) { Reset(std::move(menu)); }  // NOLINT: a menu is one

  // Starts over from `menu` (none: no menu), dropping what was recorded.
  void Reset(std::shared_ptr<const Menu> menu);
  // Records a refresh of `item` when the menu holds an item with its number
  // (refreshes of other menus' items are dropped, so nothing piles up);
  // returns whether it was recorded.
  bool Apply(std::shared_ptr<const MenuItem> item);
  // The menu with every recorded refresh applied, or none. The refreshes are
  // applied once, here; reading again without new ones costs nothing.
  std::shared_ptr<const Menu> Current() const;
  explicit operator bool() const { return menu_ != nullptr; }

 private:
  struct Refresh {
    std::shared_ptr<const MenuItem> item;  // none: not refreshed since last read
    uint64_t order = 0;  // later refreshes have larger numbers; all are > 0
  };
  void Index(const Menu& menu) const;
  std::shared_ptr<const Menu> Rebuilt(const std::shared_ptr<const Menu>& menu, uint64_t newer_than) const;

  // Current() folds the recorded refreshes into menu_: a cache, hence mutable.
  mutable std::shared_ptr<const Menu> menu_;
  // One entry for every item number of menu_ and of the recorded refreshes'
  // submenus, so that a refresh costs one look-up.
  mutable std::unordered_map<int64_t, Refresh> refreshes_;
  mutable uint64_t order_ = 0;  // the last refresh's; 0 when none is recorded
};

// The label, then " — " and the subtitle when there is one.
std::string LabelWithSubtitle(const MenuItem& item);
// The label, then two spaces and the badge when there is one.
std::string LabelWithBadge(const MenuItem& item);
// Both, subtitle first.
std::string LabelWithSubtitleAndBadge(const MenuItem& item);

}  // namespace wisp::platform
