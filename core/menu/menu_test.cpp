#include "core/menu/menu.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/menu/menu_test_fixture.h"
#include "core/menu/roles.h"
#include "i18n/catalog.h"

namespace wisp {
namespace {

using MenuTest = MenuFixture;

std::string Labels(const Menu& menu) {
  std::string out;
  for (const auto& item : menu.Items()) out += item->CurrentLabel();
  return out;
}

TEST_F(MenuTest, InsertClampsItsIndex) {
  struct Case {
    int64_t index;
    const char* want;
  } cases[] = {{-3, "XAB"}, {0, "XAB"}, {1, "AXB"}, {2, "ABX"}, {99, "ABX"}};
  for (const auto& c : cases) {
    auto menu = NewMenu({Item("A"), Item("B")});
    menu->Insert(c.index, Item("X"));
    EXPECT_EQ(Labels(*menu), c.want) << c.index;
  }
}

TEST_F(MenuTest, RemoveAndItemByIDReachSubmenus) {
  auto make = [](std::string id, std::string label) {
    auto item = Item(std::move(label));
    item->ID = std::move(id);
    return item;
  };
  auto parent = make("p", "P");
  parent->Submenu = std::vector<MenuItemPtr>{make("a", "A1"), make("b", "B")};
  auto menu = NewMenu({parent, make("a", "A2"), make("c", "C")});

  // Depth first: the submenu's "a" comes before the top-level one.
  ASSERT_TRUE(menu->ItemByID("a"));
  EXPECT_EQ(menu->ItemByID("a")->CurrentLabel(), "A1");
  EXPECT_FALSE(menu->ItemByID("zz"));

  menu->Remove({"a", "zz"});
  EXPECT_EQ(Labels(*menu), "PC");
  EXPECT_EQ(Labels(*parent->PreparedSubmenu()), "B");
  EXPECT_EQ(parent->Submenu->size(), 1u);
}

TEST_F(MenuTest, CheckingTheThirdOfFiveRadioItemsUpdatesTheGroupChangedItemFirst) {
  std::vector<MenuItemPtr> radios;
  for (int i = 0; i < 5; ++i) radios.push_back(Item("R" + std::to_string(i), "radio"));
  radios[0]->Checked = true;
  radios[4]->Checked = true;
  // A normal item ends the group: it is neither cleared nor updated.
  auto outside = Item("O", "radio");
  outside->Checked = true;
  std::vector<MenuItemPtr> items = radios;
  items.push_back(Item("N"));
  items.push_back(outside);
  auto menu = NewMenu(items);

  std::vector<std::string> want = {"UpdateMenuItem:" + std::to_string(radios[2]->Number())};
  for (int i : {0, 1, 3, 4}) want.push_back("UpdateMenuItem:" + std::to_string(radios[i]->Number()));

  size_t from = 0;
  OnUI([&] {
    from = Fake().menu_calls.size();
    MenuItemClicked(radios[2]->Number(), nullptr);
  });
  EXPECT_EQ(CallsFrom(from), want);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(radios[i]->IsChecked(), i == 2) << i;
  EXPECT_TRUE(outside->IsChecked());
  // The pushed snapshots carry the new states.
  for (size_t i = from; i < Fake().menu_calls.size(); ++i) {
    const auto& item = *Fake().menu_calls[i].item;
    EXPECT_EQ(item.Checked, item.ID == radios[2]->Number()) << item.Label;
  }
}

TEST_F(MenuTest, ClickTogglesACheckboxThenCallsClickAndIgnoresUnknownNumbers) {
  std::vector<std::string> seen;
  auto box = Item("B", "checkbox");
  box->Click = [&](MenuItem& item, const std::shared_ptr<Window>& window) {
    seen.push_back(std::string(item.IsChecked() ? "checked" : "unchecked") + (window ? "+window" : ""));
  };
  auto menu = NewMenu({box});
  OnUI([&] {
    MenuItemClicked(box->Number(), nullptr);
    MenuItemClicked(box->Number(), nullptr);
    MenuItemClicked(0, nullptr);
    MenuItemClicked(box->Number() + 1000000, nullptr);
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"checked", "unchecked"}));
}

TEST_F(MenuTest, SettersPushTheItemAndItsSnapshotCarriesTheFields) {
  auto item = Item("A");
  item->ID = "a";
  auto menu = NewMenu({item});
  size_t from = 0;
  OnUI([&] {
    from = Fake().menu_calls.size();
    item->SetLabel("B");
    item->SetBadge("3");
    item->SetBadgeColor("#f00");
    item->SetBadgeTextColor("not a colour");
    item->SetEnabled(false);
    item->SetVisible(false);
  });
  // Six setters in a row on one item: one push carrying all of them.
  ASSERT_EQ(Fake().menu_calls.size() - from, 1u);
  const auto& last = *Fake().menu_calls.back().item;
  EXPECT_EQ(last.ID, item->Number());
  EXPECT_EQ(last.Label, "B");
  EXPECT_EQ(last.Badge, "3");
  EXPECT_EQ(last.BadgeColor, (platform::Color{255, 0, 0, 255}));
  EXPECT_FALSE(last.BadgeTextColor);
  EXPECT_FALSE(last.Enabled);
  EXPECT_FALSE(last.Visible);
  // Only engine items carry a name for the backend.
  EXPECT_EQ(last.Name, "");
}

TEST_F(MenuTest, RoleLabelFollowsTheLocaleWhileAnApplicationLabelStays) {
  std::string locale = "en";
  SetRoleLabelSource([&](std::string_view key, const std::string&) -> std::string {
    if (locale == "fr" && key == "menuCopy") return "Copier";
    return "";
  });
  auto by_role = RoleItem("copy");
  auto by_app = RoleItem("copy");
  by_app->Label = "Copy";  // equal to the English text, but the application's own
  auto menu = NewMenu({by_role, by_app});

  size_t from = 0;
  OnUI([&] {
    app_->SetApplicationMenu(menu);
    from = Fake().menu_calls.size();
    locale = "fr";
    RelabelRoleItems();
  });
  SetRoleLabelSource(nullptr);

  EXPECT_EQ(by_role->CurrentLabel(), "Copier");
  EXPECT_EQ(by_app->CurrentLabel(), "Copy");
  // The setter's reinstall, then the relabel: the menu again, then the one changed item.
  auto calls = CallsFrom(from);
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 2], "SetApplicationMenu");
  EXPECT_EQ(calls.back(), "UpdateMenuItem:" + std::to_string(by_role->Number()));
  EXPECT_EQ(Fake().menu_calls.back().item->Label, "Copier");
}

TEST_F(MenuTest, ASystemLanguageChangeRelabelsRoleItems) {
  // A French label for the role, in the shown locale, as a translation would give.
  SetRoleLabelSource([](std::string_view key, const std::string&) -> std::string {
    return i18n::CurrentLocale() == "fr" && key == "menuCopy" ? "Copier" : "";
  });
  app_->SetLanguages({"en", "fr"});
  Fake().Controller().languages = {"en-US"};
  auto by_role = RoleItem("copy");
  auto menu = NewMenu({by_role});

  OnUI([&] {
    app_->SetApplicationMenu(menu);
    EXPECT_NE(by_role->CurrentLabel(), "Copier");
    Fake().Controller().languages = {"fr-FR"};
    Fake().Handler()->LocaleChanged();
  });
  SetRoleLabelSource(nullptr);

  EXPECT_EQ(by_role->CurrentLabel(), "Copier");
  ASSERT_FALSE(Fake().menu_calls.empty());
  EXPECT_EQ(Fake().menu_calls.back().op, "UpdateMenuItem");
  EXPECT_EQ(Fake().menu_calls.back().item->Label, "Copier");
}

TEST_F(MenuTest, TheApplicationMenuIsInstalledAtReadinessAndAfterChanges) {
  auto menu = NewMenu({Item("A")});
  app_->SetApplicationMenu(menu);
  OnUI([&] { menu->Append({Item("B")}); });
  ASSERT_GE(Fake().menu_calls.size(), 2u);
  EXPECT_EQ(Fake().menu_calls[0].op, "SetApplicationMenu");
  ASSERT_TRUE(Fake().menu_calls[0].menu);
  EXPECT_EQ(Fake().menu_calls[0].menu->Items.size(), 1u);
  EXPECT_EQ(Fake().menu_calls.back().op, "SetApplicationMenu");
  EXPECT_EQ(Fake().menu_calls.back().menu->Items.size(), 2u);
}

TEST_F(MenuTest, ATransientMenuNeverReinstalls) {
  auto installed = NewMenu({Item("A")});
  app_->SetApplicationMenu(installed);
  auto transient = NewTransientMenu({Item("T")});
  size_t from = 0;
  OnUI([&] {
    from = Fake().menu_calls.size();
    transient->Append({Item("U")});
    transient->Remove({"x"});
  });
  EXPECT_EQ(CallsFrom(from), std::vector<std::string>{});
}

TEST_F(MenuTest, PopupHandsTheSnapshotToTheBackendAndTheChosenItemIsClicked) {
  int clicks = 0;
  auto item = Item("A");
  item->Click = [&](MenuItem&, const std::shared_ptr<Window>&) { ++clicks; };
  auto menu = NewMenu({item});
  Fake().on_popup = [&](const platform::Menu& shown) {
    // The backend reports the choice to the application handler before returning.
    Fake().Handler()->MenuItemClicked(shown.Items.at(0)->ID);
  };
  OnUI([&] { menu->PopupAt(nullptr, 10, 20); });
  ASSERT_FALSE(Fake().menu_calls.empty());
  const auto& call = Fake().menu_calls.back();
  EXPECT_EQ(call.op, "PopupMenu");
  EXPECT_EQ(call.at, (platform::Point{10, 20}));
  EXPECT_FALSE(call.window);
  EXPECT_EQ(clicks, 1);
}

TEST_F(MenuTest, PopupBeforeRunStopsTheProgram) {
  auto menu = NewMenu({Item("A")});
  EXPECT_DEATH(menu->Popup(nullptr),
               "wisp: Menu.Popup called before App.Run; call it once the application is ready \\(App.WhenReady\\)");
  EXPECT_DEATH(menu->PopupAt(nullptr, 1, 2), "wisp: Menu.PopupAt called before App.Run");
}

// Setters from many threads at once: a radio group is cleared and set under one
// lock, so however the threads interleave exactly one member ends up checked,
// and the backend ends with every member as the model has it.
TEST_F(MenuTest, RadioChecksFromManyThreadsLeaveExactlyOneChecked) {
  std::vector<MenuItemPtr> radios;
  for (int i = 0; i < 4; ++i) radios.push_back(Item("R" + std::to_string(i), "radio"));
  auto menu = NewMenu(radios);
  constexpr int kRounds = 50;
  size_t from = 0;
  OnUI([&] {
    from = Fake().menu_calls.size();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&, t] {
        for (int r = 0; r < kRounds; ++r) radios[t]->SetChecked(true);
      });
    }
    for (auto& thread : threads) thread.join();
  });
  int checked = 0;
  for (const auto& radio : radios) checked += radio->IsChecked();
  EXPECT_EQ(checked, 1);
  // Each SetChecked pushes its item and the three others of its group; only a
  // push directly followed by one of the same item may be left out.
  const auto& calls = Fake().menu_calls;
  EXPECT_GE(calls.size() - from, size_t(kRounds * 4));
  EXPECT_LE(calls.size() - from, size_t(4 * kRounds * 4));
  std::map<int64_t, bool> last_pushed;
  for (size_t i = from; i < calls.size(); ++i) last_pushed[calls[i].item->ID] = calls[i].item->Checked;
  for (const auto& radio : radios) EXPECT_EQ(last_pushed.at(radio->Number()), radio->IsChecked());
}

// Several setters of one item in a row reach the backend as one update that
// carries all of them; changes of other items keep their places between.
TEST_F(MenuTest, ABurstOfSettersOnOneItemIsOneUpdate) {
  auto a = Item("A");
  auto b = Item("B");
  auto menu = NewMenu({a, b});
  size_t from = 0;
  OnUI([&] {
    from = Fake().menu_calls.size();
    a->SetLabel("A1");
    a->SetEnabled(false);
    b->SetLabel("B1");
    a->SetChecked(true);
    a->SetLabel("A2");
  });
  const std::string na = std::to_string(a->Number()), nb = std::to_string(b->Number());
  EXPECT_EQ(CallsFrom(from),
            (std::vector<std::string>{"UpdateMenuItem:" + na, "UpdateMenuItem:" + nb, "UpdateMenuItem:" + na}));
  const auto& calls = Fake().menu_calls;
  EXPECT_EQ(calls[from].item->Label, "A1");
  EXPECT_FALSE(calls[from].item->Enabled);
  EXPECT_FALSE(calls[from].item->Checked);
  EXPECT_EQ(calls.back().item->Label, "A2");
  EXPECT_TRUE(calls.back().item->Checked);
  EXPECT_FALSE(calls.back().item->Enabled);
}

// A burst of setters reaches the backend change by change, in order, and a
// task posted between two changes still runs between their pushes.
TEST_F(MenuTest, PushesKeepTheirOrderAroundOtherPostedTasks) {
  auto a = Item("A");
  auto b = Item("B");
  auto menu = NewMenu({a, b});
  size_t from = 0;
  std::vector<std::string> seen_by_task;
  OnUI([&] {
    from = Fake().menu_calls.size();
    a->SetLabel("A1");
    b->SetLabel("B1");
    (void)App().Loop().Post([&] { seen_by_task = CallsFrom(from); });
    a->SetLabel("A2");
  });
  const std::string na = std::to_string(a->Number()), nb = std::to_string(b->Number());
  EXPECT_EQ(seen_by_task, (std::vector<std::string>{"UpdateMenuItem:" + na, "UpdateMenuItem:" + nb}));
  EXPECT_EQ(CallsFrom(from),
            (std::vector<std::string>{"UpdateMenuItem:" + na, "UpdateMenuItem:" + nb, "UpdateMenuItem:" + na}));
  EXPECT_EQ(Fake().menu_calls.back().item->Label, "A2");
}

TEST(ItemNumbers, WrapSkipsNumbersInUseAndFailsWhenAllAreTaken) {
  ItemNumbers numbers(4);
  std::set<int64_t> in_use;
  auto used = [&](int64_t n) { return in_use.count(n) > 0; };
  std::vector<int64_t> got;
  for (int i = 0; i < 4; ++i) {
    auto n = numbers.Next(used);
    ASSERT_TRUE(n);
    got.push_back(*n);
  }
  EXPECT_EQ(got, (std::vector<int64_t>{1, 2, 3, 4}));
  // 1 and 3 are still held; after wrapping the counter passes over them.
  in_use = {1, 3};
  EXPECT_EQ(numbers.Next(used), 2);
  EXPECT_EQ(numbers.Next(used), 4);
  in_use = {1, 2, 3, 4};
  EXPECT_EQ(numbers.Next(used), std::nullopt);
}

TEST_F(MenuTest, ItemNumbersAreNotReusedWhileTheirItemsLive) {
  SetItemNumberLimitForTesting(3);
  auto kept = NewMenu({Item("A"), Item("B")});
  int64_t a = kept->Items()[0]->Number(), b = kept->Items()[1]->Number();
  std::set<int64_t> seen;
  for (int i = 0; i < 5; ++i) {
    auto dropped = NewMenu({Item("X")});
    seen.insert(dropped->Items()[0]->Number());
  }
  SetItemNumberLimitForTesting(INT64_MAX);
  EXPECT_EQ(seen, (std::set<int64_t>{6 - a - b}));  // the one number of 1..3 left free
}

TEST_F(MenuTest, TheRegistrySweepsReclaimedItemsAtEveryMultipleOf256) {
  std::vector<std::shared_ptr<Menu>> live;
  int sweeps = 0;
  for (int i = 0; i < 1100; ++i) {
    size_t before = RegistrySizeForTesting();
    auto menu = NewMenu({Item("X")});
    if (i % 7 == 0) live.push_back(menu);
    size_t after = RegistrySizeForTesting();
    size_t grown = before + 1;
    if (grown > 256 && grown % 256 == 0) {
      ++sweeps;
      EXPECT_EQ(after, live.size() + (i % 7 == 0 ? 0 : 1)) << i;
    } else {
      EXPECT_EQ(after, grown) << i;
    }
  }
  EXPECT_GE(sweeps, 1);
}

}  // namespace
}  // namespace wisp
