#pragma once
// The backend's table of native menu items: command ids handed to Win32 menus,
// what each id stands for, the owner-drawn items' looks, and the texts and key
// bindings a menu item gets. Free of <windows.h>: menu handles are kept as
// integers, so the rules are tested on every platform (menus.cpp does the
// Win32 calls).
//
// Owners: every menu bar and every one-use popup gets an owner number; its
// entries, looks and bitmaps are dropped together when the menu goes, so a
// window that replaces its menu bar many times never exhausts the ids.
//
// UI thread (the backend's one table).

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/menu.h"

namespace wisp::windows {

// Command ids stay below the system-command range (0xF000).
inline constexpr uint16_t kMaxMenuCommand = 0xEFFF;

// One owner-drawn item (Windows 11 popups).
struct MenuLook {
  uint32_t owner = 0;
  std::string label;
  std::string accel;
  bool separator = false;
  bool submenu = false;
  bool radio = false;
  bool column = false;  // the menu has a check column
  std::shared_ptr<const platform::MenuIcon> icon;
  bool icons = false;   // the menu has an icon column
  bool rtl = false;     // the menu is laid out right to left
  bool first = false, last = false;
  uintptr_t menu = 0;
  int pos = 0;
  int width = 0;        // last measured width
  uint32_t dpi = 96;
};

// One command item.
struct MenuEntry {
  int64_t uid = 0;  // the contract item's ID
  std::string role;
  uint32_t owner = 0;
  uintptr_t menu = 0;  // the containing menu handle
  bool radio = false;
  std::string accel;   // the shortcut text shown
  int64_t native = 0;  // engine command for a web view's own context-menu item
  bool disabled = false;
  uint32_t look = 0;   // item data of its look when owner-drawn, else 0
  uintptr_t bmp = 0;   // icon bitmap
  uint32_t dpi = 96;
};

// A key of a menu bar's accelerator table.
struct AccelKey {
  uint32_t vk = 0;
  uint8_t mods = 0;  // accelerator::Modifier bits
  bool operator==(const AccelKey&) const = default;
};
struct AccelKeyHash {
  size_t operator()(const AccelKey& k) const { return (size_t{k.vk} << 8) | k.mods; }
};
using AccelTable = std::unordered_map<AccelKey, uint16_t, AccelKeyHash>;

class MenuTable {
 public:
  uint32_t NewOwner() { return ++next_owner_; }

  // Registers `entry` under the next free command id: the counter advances by
  // one, restarts at 1 after kMaxMenuCommand, and skips ids still in use.
  // 0 when every id is in use.
  uint16_t Add(MenuEntry entry);
  MenuEntry* Find(uint16_t id);

  // Registers a look under the next item-data value (never 0).
  uint32_t AddLook(MenuLook look);
  MenuLook* Look(uint32_t data);
  // Whether the menu handle holds entries or looks of this table.
  bool Owns(uintptr_t menu) const;
  // The looks of one menu handle, in position order.
  std::vector<MenuLook*> LooksOf(uintptr_t menu);

  void AddBitmap(uintptr_t bmp, uint32_t owner) { bitmaps_[bmp] = owner; }

  // Forgets everything of `owner`; returns its bitmaps for the caller to delete.
  std::vector<uintptr_t> DropOwner(uint32_t owner);

  // The ids of the entries standing for contract item `uid`.
  std::vector<uint16_t> IdsOf(int64_t uid) const;

  size_t Size() const { return entries_.size(); }
  size_t LookCount() const { return looks_.size(); }

 private:
  std::unordered_map<uint16_t, MenuEntry> entries_;
  uint16_t next_ = 0;
  uint32_t next_owner_ = 0;
  std::unordered_map<uint32_t, MenuLook> looks_;
  uint32_t next_look_ = 0;
  std::unordered_map<uintptr_t, uint32_t> bitmaps_;
};

// The text an item shows before any shortcut: the label, then " — " and the
// subtitle, then two spaces and the badge; ampersands in subtitle and badge
// are doubled so that they show literally (the label keeps its mnemonic).
std::string MenuLabel(const platform::MenuItem& item);

// The shortcut text shown after the tab: an item of the engine's own context
// menu shows its text unchanged; any other shows the Windows form of its
// accelerator, or nothing when it is empty or does not parse.
std::string ShortcutText(const platform::MenuItem& item);

// MenuLabel, then a tab and the shortcut when there is one.
std::string CommandText(const platform::MenuItem& item);

// The key a menu bar binds for `item`: none for engine items, accelerators
// that do not parse and keys without a virtual-key code.
std::optional<AccelKey> AccelKeyOf(const platform::MenuItem& item);

// The execCommand name of an edit or format role ("strikethrough" →
// "strikeThrough"), "paste" and "pasteAndMatchStyle" for those two; none for a
// role that is not an edit role.
std::optional<std::string> EditCommandOf(const std::string& role);
// The roles a window with native content performs itself.
bool IsContentEditRole(const std::string& role);

// Whether a menu gets a check column (any visible item is a checkbox or radio
// item, or checked) and, for popups, an icon column (any visible
// non-separator item has an icon).
bool HasCheckColumn(const platform::Menu& menu);
bool HasIconColumn(const platform::Menu& menu);

// The label of an item of the engine's own context menu without its
// mnemonic markers: "&x" → "x", "&&" → "&".
std::string StripMnemonics(const std::string& label);
// Engine command names mapped to the names the core knows them by (others unchanged).
std::string ContextItemName(const std::string& engine_name);

// Keyboard selection in owner-drawn menus, which the system cannot match
// itself (it never sees their text). An item's key is the character after
// its first single '&' ("&&" shows an ampersand), or its first character when
// it has none; 0 for an empty label.
char32_t MnemonicOf(const std::string& label);

struct MenuCharItem {
  char32_t key = 0;  // MnemonicOf the label, case-folded by the caller; 0: never matches
  bool enabled = true;
};
enum class MenuCharAction { kIgnore, kExecute, kSelect };
struct MenuCharAnswer {
  MenuCharAction action = MenuCharAction::kIgnore;
  int pos = 0;
  bool operator==(const MenuCharAnswer&) const = default;
};
// WM_MENUCHAR for `key` (folded like the items'): one matching item is
// chosen when enabled and only selected when not; several are selected in
// turn, the next after the highlighted item `current` (-1 for none), wrapping
// around; none are ignored.
MenuCharAnswer MatchMenuChar(const std::vector<MenuCharItem>& items, char32_t key, int current);

}  // namespace wisp::windows

