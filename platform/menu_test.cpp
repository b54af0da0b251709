#include "platform/menu.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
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

// A tree written as text: a letter per item (its number: 1 for 'A', 2 for 'B',
// ...), its submenu in brackets after it: "A[BC[D]]E".
std::shared_ptr<const Menu> TreeOf(const std::string& text, size_t& at) {
  auto menu = std::make_shared<Menu>();
  while (at < text.size() && text[at] != ']') {
    auto item = std::make_shared<MenuItem>();
    item->Label = std::string(1, text[at]);
    item->ID = std::toupper(static_cast<unsigned char>(text[at])) - 'A' + 1;
    ++at;
    if (at < text.size() && text[at] == '[') {
      item->Submenu = TreeOf(text, ++at);
      ++at;  // ']'
    }
    menu->Items.push_back(std::move(item));
  }
  return menu;
}
std::shared_ptr<const Menu> TreeOf(const std::string& text) {
  size_t at = 0;
  return TreeOf(text, at);
}
std::string TreeText(const Menu& menu) {
  std::string text;
  for (const auto& item : menu.Items) {
    text += item->Label;
    if (item->Submenu) text += "[" + TreeText(*item->Submenu) + "]";
  }
  return text;
}
// A refresh written as a tree of one item: "c" relabels item C, "a[Bd]" gives
// item A the label "a" and the submenu [B, d].
std::shared_ptr<const MenuItem> RefreshOf(const std::string& text) { return TreeOf(text)->Items.at(0); }

TEST(PlatformMenu, InstalledMenuGivesWhatApplyInOrderGives) {
  struct Case {
    const char* menu;
    std::vector<const char*> refreshes;
    const char* want;
  } cases[] = {
      {"A[BC]D", {"c", "d"}, "A[Bc]d"},
      // The latest refresh of an item wins.
      {"A[BC]D", {"c", "d", "D"}, "A[Bc]D"},
      // A parent's refresh carries its submenu as it then was: an earlier
      // refresh of a child is replaced by it, a later one applies inside it.
      {"A[BC]D", {"c", "A[BC]"}, "A[BC]D"},
      {"A[BC]D", {"A[bC]", "c"}, "A[bc]D"},
      {"A[B[CD]]E", {"d", "B[cD]", "A[B[CD]E]", "e"}, "A[B[CD]e]e"},
      // An item shown in two places changes in both.
      {"A[BC]C", {"c"}, "A[Bc]c"},
      // Numbers the menu does not hold are another menu's.
      {"A[BC]", {"z", "c"}, "A[Bc]"},
  };
  for (const auto& c : cases) {
    auto original = TreeOf(c.menu);
    Menu applied = *original;
    InstalledMenu installed = original;
    for (const char* r : c.refreshes) {
      applied.Apply(*RefreshOf(r));
      installed.Apply(RefreshOf(r));
    }
    EXPECT_EQ(TreeText(applied), c.want) << c.menu;
    EXPECT_EQ(TreeText(*installed.Current()), c.want) << c.menu;
    EXPECT_EQ(TreeText(*original), c.menu) << "the installed snapshot is not changed";
  }
}

TEST(PlatformMenu, InstalledMenuMatchesApplyOverLongRuns) {
  // Many refreshes in a seeded order, read now and then: each read must show
  // what applying every refresh so far in order shows.
  const std::string menu_text = "A[B[CD]EF[GH]]I[JK[LM[N]]]O";
  const std::vector<std::string> refreshes = {
      "b", "B[cD]", "B[Cd]", "a[B[CD]EF[GH]]", "e", "F[gh]", "f[GH]", "h", "K[Lm[N]]", "n", "M[n]",
      "I[JK[LM]]", "m", "N", "o", "z", "i[JKL]", "l", "A[B[CD]]",
  };
  std::mt19937 pick(7);
  Menu applied = *TreeOf(menu_text);
  InstalledMenu installed = TreeOf(menu_text);
  for (int step = 0; step < 400; ++step) {
    const std::string& r = refreshes[pick() % refreshes.size()];
    applied.Apply(*RefreshOf(r));
    installed.Apply(RefreshOf(r));
    if (pick() % 7 == 0) {
      ASSERT_EQ(TreeText(*installed.Current()), TreeText(applied)) << "step " << step;
    }
  }
  EXPECT_EQ(TreeText(*installed.Current()), TreeText(applied));
}

TEST(PlatformMenu, InstalledMenuRecordsOnlyItsOwnItemsAndSharesWhatDidNotChange) {
  auto original = TreeOf("A[BC]D[EF]");
  InstalledMenu installed = original;
  EXPECT_EQ(installed.Current(), original);
  EXPECT_FALSE(installed.Apply(RefreshOf("z")));
  EXPECT_TRUE(installed.Apply(RefreshOf("f")));
  auto current = installed.Current();
  EXPECT_EQ(installed.Current(), current) << "read twice without refreshes: the same menu";
  EXPECT_EQ(current->Items[0], original->Items[0]) << "an untouched item and its submenu stay shared";
  EXPECT_EQ(TreeText(*current), "A[BC]D[Ef]");
  // A refresh's submenu brings its own items into the menu.
  EXPECT_TRUE(installed.Apply(RefreshOf("D[EFG]")));
  EXPECT_TRUE(installed.Apply(RefreshOf("g")));
  EXPECT_EQ(TreeText(*installed.Current()), "A[BC]D[EFg]");

  InstalledMenu none;
  EXPECT_FALSE(none);
  EXPECT_FALSE(none.Apply(RefreshOf("a")));
  EXPECT_EQ(none.Current(), nullptr);
  none.Reset(TreeOf("A"));
  EXPECT_TRUE(none);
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
