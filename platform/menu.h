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

// The label, then " — " and the subtitle when there is one.
std::string LabelWithSubtitle(const MenuItem& item);
// The label, then two spaces and the badge when there is one.
std::string LabelWithBadge(const MenuItem& item);
// Both, subtitle first.
std::string LabelWithSubtitleAndBadge(const MenuItem& item);

}  // namespace wisp::platform
