#pragma once
// Native menus of the GTK backend: GTK widgets built from the core's menu
// snapshots (platform/menu.h).
//
// A `MenuTree` is one built menu (a window's menu bar, or one popup) and knows
// its widgets by item number, so that `Backend::UpdateMenuItem` changes the live
// widget (label, enabled, checked, visible, shortcut) instead of rebuilding the
// menu. The core owns every item's state: when GTK flips a check item on a click,
// the tree puts the old state back and waits for the core's update, which is
// what a radio group needs anyway (the core unchecks the others).
//
// Live trees register themselves, so an update reaches menu bars and open popups
// alike (`MenuTree::UpdateAll`).
//
// UI thread only.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtk/gtk.h>

#include "platform/menu.h"

namespace wisp::gtk {

// A label in GTK's mnemonic syntax from the contract's: the label's "&x" marks a
// mnemonic ("_x"), "&&" is a literal ampersand; subtitle and badge are literal.
// Underscores of the text itself are doubled so that they show.
std::string MnemonicLabel(const platform::MenuItem& item);

// A shortcut as GTK binds it.
struct KeyBinding {
  guint key = 0;  // a GDK key value
  GdkModifierType mods = static_cast<GdkModifierType>(0);
  bool operator==(const KeyBinding&) const = default;
};
// The binding of an accelerator text; none when it is empty, does not parse, or
// names a key GDK has no value for.
std::optional<KeyBinding> KeyOfAccelerator(const std::string& text);

// The WebKit editing command of an edit role ("copy" → "Copy"); empty for a role
// that is not one.
std::string EditingCommandOfRole(const std::string& role);

class MenuTree {
 public:
  // Called when an item is chosen (clicked or by its shortcut), with the item's
  // snapshot as it was installed or last updated. It may destroy the tree.
  using Chosen = std::function<void(const platform::MenuItem&)>;

  // A menu bar for a window; shortcuts go into `accels` (may be none).
  static std::unique_ptr<MenuTree> Bar(const platform::Menu& menu, GtkAccelGroup* accels, Chosen chosen);
  // A popup menu (no shortcuts are bound; their text is still shown).
  static std::unique_ptr<MenuTree> Popup(const platform::Menu& menu, Chosen chosen);
  ~MenuTree();
  MenuTree(const MenuTree&) = delete;
  MenuTree& operator=(const MenuTree&) = delete;

  // The GtkMenuBar or GtkMenu; the tree holds a reference to it.
  GtkWidget* Widget() const { return root_; }
  // Applies one item's new state to its widgets here; whether any was found.
  // The snapshot is kept as the item's state (snapshots are immutable).
  bool Update(const std::shared_ptr<const platform::MenuItem>& item);
  // Applies it to every live tree.
  static void UpdateAll(const std::shared_ptr<const platform::MenuItem>& item);

  // The widget showing the item with this number (its first one), for tests
  // and for the bench.
  GtkWidget* ItemWidget(int64_t id) const;

 private:
  struct Entry {
    MenuTree* tree = nullptr;
    GtkWidget* widget = nullptr;
    std::shared_ptr<const platform::MenuItem> item;
    bool opens_submenu = false;     // built with a submenu: never a click, no shortcut
    bool separator = false;
    std::optional<KeyBinding> key;  // bound in the tree's accel group
    Entry* same_id = nullptr;       // the next entry showing the same item, if any
  };

  MenuTree(GtkAccelGroup* accels, Chosen chosen);
  void Fill(GtkMenuShell* shell, const platform::Menu& menu);
  GtkWidget* MakeItem(const platform::MenuItem& item);
  // Icon, badge and keep-open behaviour of an item already in its menu.
  static void DecorateItem(GtkWidget* widget, const platform::MenuItem& item, bool icon_column);
  void Bind(Entry& entry);
  void Unbind(Entry& entry);
  static void SetActiveQuietly(Entry& entry, bool active);
  static void OnActivate(GtkMenuItem*, gpointer entry);

  GtkWidget* root_ = nullptr;
  GtkAccelGroup* accels_ = nullptr;
  Chosen chosen_;
  // Stable addresses (signal data), and side by side in build order, which is
  // the order a burst of updates over the menu usually comes in.
  std::deque<Entry> entries_;
  // Item number -> its first entry. Hashed: a burst of updates over a big menu
  // looks up every item, and a tree walk per look-up shows in the profile.
  std::unordered_map<int64_t, Entry*> by_id_;
};

}  // namespace wisp::gtk
