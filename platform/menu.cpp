/*
 * Keeps menu snapshots current without mutating them: items are replaced by ID copy-on-write,
 * InstalledMenu records refreshes and folds them in when read, separators are tidied, and labels
 * are composed. A change always yields new MenuItem and Menu objects along the path from the root,
 * while unchanged branches stay shared with other snapshots.
 */
#include "platform/menu.h"

namespace wisp::platform {

std::shared_ptr<void> MenuIcon::Native(const std::function<std::shared_ptr<void>()>& make) const {
  // call_once runs make once even under concurrent calls and caches a null result too; if make
  // throws, the flag stays unset and the next call tries again.
  std::call_once(once_, [&] { native_ = make(); });
  return native_;
}

bool Menu::Apply(const MenuItem& item) {
  bool replaced = false;
  for (auto& slot : Items) {
    if (!slot) continue;
    if (slot->ID == item.ID) {
      slot = std::make_shared<const MenuItem>(item);
      replaced = true;
      continue;
    }
    if (!slot->Submenu) continue;
    // The submenu is copied by value and reinstalled only when something inside it changed, so an
    // unchanged branch keeps its shared pointer.
    Menu sub = *slot->Submenu;
    if (!sub.Apply(item)) continue;
    auto copy = std::make_shared<MenuItem>(*slot);
    copy->Submenu = std::make_shared<const Menu>(std::move(sub));
    slot = std::move(copy);
    replaced = true;
  }
  return replaced;
}

void InstalledMenu::Reset(std::shared_ptr<const Menu> menu) {
  menu_ = std::move(menu);
  refreshes_.clear();
  order_ = 0;
  if (menu_) Index(*menu_);
}

void InstalledMenu::Index(const Menu& menu) const {
  for (const auto& slot : menu.Items) {
    if (!slot) continue;
    // try_emplace leaves an existing entry alone, so indexing a new submenu keeps refreshes
    // already recorded for its items.
    refreshes_.try_emplace(slot->ID);
    if (slot->Submenu) Index(*slot->Submenu);
  }
}

bool InstalledMenu::Apply(std::shared_ptr<const MenuItem> item) {
  if (!item || !menu_) return false;
  auto it = refreshes_.find(item->ID);
  if (it == refreshes_.end()) return false;
  std::shared_ptr<const Menu> sub = item->Submenu;
  // Pre-incrementing from 0 makes the first order 1, keeping 0 free to mean that nothing is
  // recorded.
  it->second = Refresh{std::move(item), ++order_};
  // Items inside the new submenu may be refreshed next.
  if (sub) Index(*sub);
  return true;
}

std::shared_ptr<const Menu> InstalledMenu::Rebuilt(const std::shared_ptr<const Menu>& menu,
                                                   uint64_t newer_than) const {
  std::shared_ptr<Menu> copy;  // made at the first change: an untouched menu stays shared
  for (size_t i = 0; i < menu->Items.size(); ++i) {
    const auto& slot = menu->Items[i];
    if (!slot) continue;
    std::shared_ptr<const MenuItem> item = slot;
    uint64_t floor = newer_than;
    // A refresh older than one of an enclosing item is already in that one's submenu.
    if (auto it = refreshes_.find(slot->ID); it != refreshes_.end() && it->second.order > newer_than) {
      item = it->second.item;
      floor = it->second.order;
    }
    if (item->Submenu) {
      auto sub = Rebuilt(item->Submenu, floor);
      if (sub != item->Submenu) {
        auto changed = std::make_shared<MenuItem>(*item);
        changed->Submenu = std::move(sub);
        item = std::move(changed);
      }
    }
    // Pointer equality: the slot is unchanged unless a refresh or a rebuilt submenu produced a new
    // item.
    if (item == slot) continue;
    if (!copy) copy = std::make_shared<Menu>(*menu);
    copy->Items[i] = std::move(item);
  }
  if (!copy) return menu;
  return copy;
}

std::shared_ptr<const Menu> InstalledMenu::Current() const {
  if (order_ == 0) return menu_;
  menu_ = Rebuilt(menu_, 0);
  // Start over from the result: numbers of submenus replaced since are gone.
  refreshes_.clear();
  order_ = 0;
  Index(*menu_);
  return menu_;
}

void Menu::TidySeparators() {
  std::vector<std::shared_ptr<const MenuItem>> kept;
  kept.reserve(Items.size());
  // Whether the last kept visible item is a separator; true at the start so a
  // leading separator goes.
  bool after_separator = true;
  for (auto& slot : Items) {
    if (!slot) continue;
    if (!slot->Visible) {
      kept.push_back(slot);
      continue;
    }
    if (slot->Type == MenuItemType::Separator) {
      if (after_separator) continue;
      after_separator = true;
      kept.push_back(slot);
      continue;
    }
    after_separator = false;
    if (slot->Submenu) {
      Menu sub = *slot->Submenu;
      sub.TidySeparators();
      auto copy = std::make_shared<MenuItem>(*slot);
      copy->Submenu = std::make_shared<const Menu>(std::move(sub));
      kept.push_back(std::move(copy));
    } else {
      kept.push_back(slot);
    }
  }
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
    if (!(*it)->Visible) continue;
    // std::next(it).base() is the forward iterator to the same element as it, the last visible
    // item.
    if ((*it)->Type == MenuItemType::Separator) kept.erase(std::next(it).base());
    break;
  }
  Items = std::move(kept);
}

std::string LabelWithSubtitle(const MenuItem& item) {
  if (item.Subtitle.empty()) return item.Label;
  // The subtitle is joined with a space, an em dash and a space.
  return item.Label + " \u2014 " + item.Subtitle;
}

std::string LabelWithBadge(const MenuItem& item) {
  if (item.Badge.empty()) return item.Label;
  return item.Label + "  " + item.Badge;
}

std::string LabelWithSubtitleAndBadge(const MenuItem& item) {
  std::string text = LabelWithSubtitle(item);
  if (!item.Badge.empty()) text += "  " + item.Badge;
  return text;
}

}  // namespace wisp::platform
