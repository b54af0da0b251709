#include "platform/menu.h"

namespace wisp::platform {

std::shared_ptr<void> MenuIcon::Native(const std::function<std::shared_ptr<void>()>& make) const {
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
    Menu sub = *slot->Submenu;
    if (!sub.Apply(item)) continue;
    auto copy = std::make_shared<MenuItem>(*slot);
    copy->Submenu = std::make_shared<const Menu>(std::move(sub));
    slot = std::move(copy);
    replaced = true;
  }
  return replaced;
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
    if ((*it)->Type == MenuItemType::Separator) kept.erase(std::next(it).base());
    break;
  }
  Items = std::move(kept);
}

std::string LabelWithSubtitle(const MenuItem& item) {
  if (item.Subtitle.empty()) return item.Label;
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
