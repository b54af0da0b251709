#include "platform/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wisp::platform {
namespace {

// A menu written as a compact string: one letter per item, "-" a separator, a
// lower-case letter or "_" an item (or separator) that is hidden.
std::shared_ptr<const MenuItem> ItemOf(char c, int64_t id) {
  auto item = std::make_shared<MenuItem>();
  item->ID = id;
  item->Visible = !(c == '_' || (c >= 'a' && c <= 'z'));
  item->Type = (c == '-' || c == '_') ? MenuItemType::Separator : MenuItemType::Normal;
  item->Label = std::string(1, c);
  return item;
}

Menu MenuOf(const std::string& text) {
  Menu menu;
  for (size_t i = 0; i < text.size(); ++i) menu.Items.push_back(ItemOf(text[i], int64_t(i + 1)));
  return menu;
}

std::string TextOf(const Menu& menu) {
  std::string text;
  for (const auto& item : menu.Items) text += item->Label;
  return text;
}

TEST(PlatformMenu, TidySeparators) {
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {
      {"-A--B-", "A-B"},
      {"", ""},
      {"---", ""},
      {"A-B", "A-B"},
      // Hidden items stay where they are and do not separate two separators.
      {"A-b-C", "A-bC"},
      {"a-B", "aB"},
      {"A-b", "Ab"},
      {"A_-B", "A_-B"},
      {"A-_", "A_"},
  };
  for (const auto& c : cases) {
    Menu menu = MenuOf(c.in);
    menu.TidySeparators();
    EXPECT_EQ(TextOf(menu), c.want) << c.in;
  }
}

TEST(PlatformMenu, TidySeparatorsReachesSubmenusWithoutChangingTheOriginal) {
  auto sub = std::make_shared<const Menu>(MenuOf("-X-"));
  auto parent = std::make_shared<MenuItem>();
  parent->ID = 100;
  parent->Type = MenuItemType::Submenu;
  parent->Submenu = sub;
  Menu menu;
  menu.Items.push_back(parent);
  menu.TidySeparators();
  EXPECT_EQ(TextOf(*menu.Items[0]->Submenu), "X");
  EXPECT_EQ(TextOf(*sub), "-X-");
}

TEST(PlatformMenu, ApplyReplacesEveryMatchAndCopiesSubmenusOnTheWay) {
  auto sub = std::make_shared<const Menu>(MenuOf("XY"));  // ids 1, 2
  auto parent = std::make_shared<MenuItem>();
  parent->ID = 10;
  parent->Submenu = sub;
  Menu menu = MenuOf("A");  // id 1 too: both places change
  menu.Items.push_back(parent);
  Menu shared = menu;

  MenuItem changed = *ItemOf('Z', 1);
  EXPECT_TRUE(menu.Apply(changed));
  EXPECT_EQ(TextOf(menu), "Z");
  EXPECT_EQ(TextOf(*menu.Items[1]->Submenu), "ZY");
  // The earlier snapshot sharing the submenu is untouched.
  EXPECT_EQ(TextOf(shared), "A");
  EXPECT_EQ(TextOf(*sub), "XY");

  EXPECT_FALSE(menu.Apply(*ItemOf('Q', 99)));
}

TEST(PlatformMenu, LabelHelpers) {
  struct Case {
    const char* subtitle;
    const char* badge;
    std::string (*fn)(const MenuItem&);
    const char* want;
  } cases[] = {
      {"", "", LabelWithSubtitle, "Open"},
      {"x.txt", "", LabelWithSubtitle, "Open \u2014 x.txt"},
      {"", "3", LabelWithBadge, "Open  3"},
      {"x.txt", "3", LabelWithBadge, "Open  3"},
      {"x.txt", "3", LabelWithSubtitleAndBadge, "Open \u2014 x.txt  3"},
      {"", "", LabelWithSubtitleAndBadge, "Open"},
  };
  for (const auto& c : cases) {
    MenuItem item;
    item.Label = "Open";
    item.Subtitle = c.subtitle;
    item.Badge = c.badge;
    EXPECT_EQ(c.fn(item), c.want) << c.subtitle << "/" << c.badge;
  }
}

TEST(PlatformMenu, IconMakesItsNativeObjectOnce) {
  MenuIcon icon("png", false);
  int made = 0;
  auto make = [&] {
    ++made;
    return std::make_shared<int>(made);
  };
  auto first = icon.Native(make);
  auto second = icon.Native(make);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace wisp::platform
