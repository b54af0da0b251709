/*
 * Keeps the Windows backend's menu bookkeeping: command ids handed to the system for menu entries,
 * 32-bit item data naming owner-drawn looks, and bitmaps. Every record is tagged with an owner, so
 * DropOwner can clear one owner's share at once. The free functions turn a platform::MenuItem into
 * what the menu code needs: label text with escaped extras, shortcut text, an accelerator key,
 * editing commands and column checks. They also handle mnemonics and the WM_MENUCHAR choice among
 * items sharing one.
 */
#include "windows/menu_table.h"

#include <algorithm>

#include "accelerator/accelerator.h"
#include "base/utf.h"

namespace wisp::windows {

// Ids run from 1 to kMaxMenuCommand and continue from the last one handed out, wrapping back to 1,
// so a freed id is not reused at once. A return of 0 means the table is full. The loop always ends
// because a full table returns before it.
uint16_t MenuTable::Add(MenuEntry entry) {
  if (entries_.size() >= kMaxMenuCommand) return 0;
  do {
    next_ = next_ >= kMaxMenuCommand ? 1 : static_cast<uint16_t>(next_ + 1);
  } while (entries_.count(next_) != 0);
  entries_.emplace(next_, std::move(entry));
  return next_;
}

MenuEntry* MenuTable::Find(uint16_t id) {
  auto it = entries_.find(id);
  return it == entries_.end() ? nullptr : &it->second;
}

// Keys are 32-bit and skip 0 on wraparound, so item data of 0 never names a look.
uint32_t MenuTable::AddLook(MenuLook look) {
  do {
    ++next_look_;
  } while (next_look_ == 0 || looks_.count(next_look_) != 0);
  looks_.emplace(next_look_, std::move(look));
  return next_look_;
}

MenuLook* MenuTable::Look(uint32_t data) {
  auto it = looks_.find(data);
  return it == looks_.end() ? nullptr : &it->second;
}

// A linear scan over both tables; a null menu handle is never owned.
bool MenuTable::Owns(uintptr_t menu) const {
  if (menu == 0) return false;
  for (const auto& [data, look] : looks_)
    if (look.menu == menu) return true;
  for (const auto& [id, entry] : entries_)
    if (entry.menu == menu) return true;
  return false;
}

std::vector<MenuLook*> MenuTable::LooksOf(uintptr_t menu) {
  std::vector<MenuLook*> out;
  for (auto& [data, look] : looks_)
    if (look.menu == menu) out.push_back(&look);
  // Sorted by pos, so callers see the looks in menu order whatever the key order.
  std::sort(out.begin(), out.end(), [](const MenuLook* a, const MenuLook* b) { return a->pos < b->pos; });
  return out;
}

// The owner's entries and looks are erased. Its bitmap handles are only removed from the table and
// returned, for the caller to free.
std::vector<uintptr_t> MenuTable::DropOwner(uint32_t owner) {
  std::erase_if(entries_, [owner](const auto& e) { return e.second.owner == owner; });
  std::erase_if(looks_, [owner](const auto& l) { return l.second.owner == owner; });
  std::vector<uintptr_t> bitmaps;
  for (auto it = bitmaps_.begin(); it != bitmaps_.end();) {
    if (it->second == owner) {
      bitmaps.push_back(it->first);
      it = bitmaps_.erase(it);
    } else {
      ++it;
    }
  }
  return bitmaps;
}

// Several ids can share one uid; they come back in ascending order.
std::vector<uint16_t> MenuTable::IdsOf(int64_t uid) const {
  std::vector<uint16_t> ids;
  for (const auto& [id, e] : entries_)
    if (e.uid == uid) ids.push_back(id);
  std::sort(ids.begin(), ids.end());
  return ids;
}

namespace {

// Doubles every ampersand so the text shows it literally: "R&D" becomes "R&&D". It is used for the
// subtitle and badge only; the label keeps its mnemonic markers.
std::string DoubleAmpersands(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out += c;
    if (c == '&') out += '&';
  }
  return out;
}

}  // namespace

std::string MenuLabel(const platform::MenuItem& item) {
  std::string out = item.Label;
  if (!item.Subtitle.empty()) out += " — " + DoubleAmpersands(item.Subtitle);
  if (!item.Badge.empty()) out += "  " + DoubleAmpersands(item.Badge);
  return out;
}

std::string ShortcutText(const platform::MenuItem& item) {
  // Native items already carry their shortcut text in display form; all others are formatted from
  // the accelerator string.
  if (item.Native != 0) return item.Accelerator;
  return accelerator::MenuTextOf(item.Accelerator);
}

std::string CommandText(const platform::MenuItem& item) {
  std::string out = MenuLabel(item);
  std::string shortcut = ShortcutText(item);
  // The tab separates label and shortcut within one item text, the Windows menu convention for a
  // right-aligned shortcut.
  if (!shortcut.empty()) out += "\t" + shortcut;
  return out;
}

std::optional<AccelKey> AccelKeyOf(const platform::MenuItem& item) {
  // No key is given for native items, an empty or unparsable accelerator, or a key with no
  // virtual-key code.
  if (item.Native != 0 || item.Accelerator.empty()) return std::nullopt;
  auto acc = accelerator::Parse(item.Accelerator, "windows");
  if (!acc.ok()) return std::nullopt;
  auto vk = accelerator::VirtualKey(acc->key);
  if (!vk) return std::nullopt;
  return AccelKey{*vk, acc->modifiers};
}

std::optional<std::string> EditCommandOf(const std::string& role) {
  // Most roles keep their name. Strikethrough gains a capital letter, and the three alignments map
  // to justify commands. Unknown roles give no command.
  static const std::pair<const char*, const char*> kRoles[] = {
      {"undo", "undo"},
      {"redo", "redo"},
      {"cut", "cut"},
      {"copy", "copy"},
      {"paste", "paste"},
      {"pasteAndMatchStyle", "pasteAndMatchStyle"},
      {"delete", "delete"},
      {"selectAll", "selectAll"},
      {"bold", "bold"},
      {"italic", "italic"},
      {"underline", "underline"},
      {"strikethrough", "strikeThrough"},
      {"alignLeft", "justifyLeft"},
      {"alignCenter", "justifyCenter"},
      {"alignRight", "justifyRight"},
  };
  for (const auto& [r, command] : kRoles)
    if (role == r) return std::string(command);
  return std::nullopt;
}

bool IsContentEditRole(const std::string& role) {
  // The first eight roles of the table; the formatting roles are left out.
  for (const char* r : {"undo", "redo", "cut", "copy", "paste", "pasteAndMatchStyle", "delete", "selectAll"})
    if (role == r) return true;
  return false;
}

bool HasCheckColumn(const platform::Menu& menu) {
  return std::any_of(menu.Items.begin(), menu.Items.end(), [](const auto& item) {
    // Null and hidden items do not count. A normal item that is checked counts as much as a
    // checkbox or radio item.
    return item && item->Visible &&
           (item->Type == platform::MenuItemType::Checkbox || item->Type == platform::MenuItemType::Radio ||
            item->Checked);
  });
}

bool HasIconColumn(const platform::Menu& menu) {
  return std::any_of(menu.Items.begin(), menu.Items.end(), [](const auto& item) {
    return item && item->Visible && item->Type != platform::MenuItemType::Separator && item->Icon != nullptr;
  });
}

// "&&" becomes "&" and any other ampersand is dropped, including a trailing one: "Save &As &&
// Exit" gives "Save As & Exit".
std::string StripMnemonics(const std::string& label) {
  std::string out;
  out.reserve(label.size());
  for (size_t i = 0; i < label.size(); ++i) {
    if (label[i] == '&') {
      if (i + 1 < label.size() && label[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += label[i];
  }
  return out;
}

std::string ContextItemName(const std::string& engine_name) {
  // Both the video and the audio location names map to copyMediaURL. A name not in the table is
  // returned unchanged.
  static const std::pair<const char*, const char*> kNames[] = {
      {"inspectElement", "inspect"},         {"saveLinkAs", "downloadLink"},
      {"copyLinkLocation", "copyLink"},      {"saveImageAs", "downloadImage"},
      {"copyImageLocation", "copyImageURL"}, {"saveMediaAs", "downloadMedia"},
      {"copyVideoLocation", "copyMediaURL"}, {"copyAudioLocation", "copyMediaURL"},
      {"loop", "mediaLoop"},                 {"showAllControls", "mediaControls"},
      {"spellcheck", "spellingGuess"},
  };
  for (const auto& [from, to] : kNames)
    if (engine_name == from) return to;
  return engine_name;
}

// Returns the character after the first single ampersand, decoded as UTF-8 and kept in its case:
// "&&Fish &Go" gives 'G'. A trailing ampersand is no mnemonic, since the loop stops one short of
// the end. Without a mnemonic the label's first character is used, and an empty label gives 0.
char32_t MnemonicOf(const std::string& label) {
  for (size_t i = 0; i + 1 < label.size(); ++i) {
    if (label[i] != '&') continue;
    if (label[i + 1] == '&') {
      ++i;  // "&&" is a literal ampersand
      continue;
    }
    size_t pos = i + 1;
    return DecodeUTF8(label, &pos);
  }
  if (label.empty()) return 0;
  // No mnemonic: the first character shown (an ampersand for "&&x").
  size_t pos = 0;
  return DecodeUTF8(label, &pos);
}

// A single match is executed if enabled, otherwise only selected. Several matches cycle: the first
// one after `current`, wrapping to the first. Hits 1, 4, 6 with current 4 give 6, and with current
// 6 give 1. A key of 0 or no match gives the default answer.
MenuCharAnswer MatchMenuChar(const std::vector<MenuCharItem>& items, char32_t key, int current) {
  if (key == 0) return {};
  std::vector<int> hits;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].key == key) hits.push_back(static_cast<int>(i));
  if (hits.empty()) return {};
  if (hits.size() == 1) {
    int pos = hits.front();
    return {items[static_cast<size_t>(pos)].enabled ? MenuCharAction::kExecute : MenuCharAction::kSelect, pos};
  }
  for (int pos : hits)
    if (pos > current) return {MenuCharAction::kSelect, pos};
  return {MenuCharAction::kSelect, hits.front()};
}

}  // namespace wisp::windows
