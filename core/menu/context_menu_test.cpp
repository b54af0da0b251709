/*
 * Drives AnswerContextMenu and MenuFromEngine with a small engine menu built from Engine items,
 * and reads the sent menu back through Text. The cases cover each listener outcome, repeated
 * engine commands, when the page's stored target is merged, and how engine item states convert.
 */
#include "core/menu/context_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/menu/menu_test_fixture.h"

namespace wisp {
namespace {

using ContextMenuTest = MenuFixture;

std::shared_ptr<const platform::MenuItem> Engine(int64_t command, std::string label,
                                                 platform::MenuItemType type = platform::MenuItemType::Normal) {
  auto item = std::make_shared<platform::MenuItem>();
  item->Native = command;
  // The item's name is "cmd" followed by its command, so listeners find engine items with
  // ItemByID("cmd1").
  item->Name = "cmd" + std::to_string(command);
  item->Label = std::move(label);
  item->Type = type;
  return item;
}

platform::ContextMenu EngineMenu() {
  platform::ContextMenu menu;
  // Opened with the mouse, so target matching compares positions.
  menu.Pointer = true;
  menu.Items = {Engine(1, "Back"), Engine(2, "", platform::MenuItemType::Separator), Engine(3, "Copy")};
  return menu;
}

// The shown menu as text: each item's label (or "-"), with its engine command when it carries one.
std::string Text(const platform::Menu& menu) {
  std::string out;
  for (const auto& item : menu.Items) {
    if (!out.empty()) out += ",";
    out += item->Type == platform::MenuItemType::Separator ? "-" : item->Label;
    // Engine items show "#command", so a missing suffix means the item no longer runs through the
    // engine.
    if (item->Native) out += "#" + std::to_string(item->Native);
    if (item->Submenu) out += "[" + Text(*item->Submenu) + "]";
  }
  return out;
}

TEST_F(ContextMenuTest, ListenersDecideBetweenTheEngineMenuNothingAndTheirOwn) {
  struct Case {
    const char* name;
    std::function<void(ContextMenuEvent&)> listener;
    bool want_default;
    const char* want_menu;  // empty: no menu sent
  } cases[] = {
      {"does nothing", [](ContextMenuEvent&) {}, true, ""},
      {"vetoes", [](ContextMenuEvent& e) { e.PreventDefault(); }, false, ""},
      {"clears the menu", [](ContextMenuEvent& e) { e.Menu = nullptr; }, false, ""},
      {"appends an item",
       [](ContextMenuEvent& e) {
         // An item of the listener's own makes the menus differ, so the full menu is sent, with
         // Mine carrying no command.
         auto mine = std::make_shared<MenuItem>();
         mine->Label = "Mine";
         e.Menu->Append({mine});
       },
       false, "Back#1,-#2,Copy#3,Mine"},
      {"hides an engine item",
       [](ContextMenuEvent& e) { e.Menu->ItemByID("cmd1")->SetVisible(false); },
       false, "Back#1,Copy#3"},
      {"gives an engine item a click of its own",
       [](ContextMenuEvent& e) { e.Menu->ItemByID("cmd3")->Click = [](MenuItem&, const std::shared_ptr<Window>&) {}; },
       false, "Back#1,-#2,Copy"},
      {"replaces the menu with its own",
       [](ContextMenuEvent& e) {
         auto mine = std::make_shared<MenuItem>();
         mine->Label = "Only";
         // The replacement holds no engine item, so only Only is sent.
         e.Menu = NewMenu({mine});
       },
       false, "Only"},
  };
  for (const auto& c : cases) {
    std::optional<PageContextTarget> stored;
    // With no stored target, only the listener decides. In the hide case Back stays in the sent
    // menu while the separator after it is dropped, and in the click case Copy loses its command.
    auto answer = AnswerContextMenu(EngineMenu(), stored, 1, c.listener);
    EXPECT_EQ(answer.response.Default, c.want_default) << c.name;
    EXPECT_EQ(answer.response.Menu ? Text(*answer.response.Menu) : "", c.want_menu) << c.name;
  }
}

TEST_F(ContextMenuTest, AnEngineCommandHeldTwiceIsShownOnceAtItsFirstPlace) {
  platform::ContextMenu menu = EngineMenu();
  auto sub = std::make_shared<platform::Menu>();
  sub->Items = {Engine(3, "Copy again"), Engine(4, "Inspect")};
  auto more = Engine(5, "More");
  // The submenu is attached through a cast because Engine returns a const item.
  std::const_pointer_cast<platform::MenuItem>(more)->Submenu = sub;
  menu.Items.push_back(more);
  menu.Items.push_back(Engine(1, "Back again"));
  std::optional<PageContextTarget> stored;
  auto answer = AnswerContextMenu(menu, stored, 1, [](ContextMenuEvent&) {});
  ASSERT_TRUE(answer.response.Menu);
  EXPECT_FALSE(answer.response.Default);
  // Copy again and Back again repeat commands 3 and 1, so both are dropped; More keeps a submenu
  // holding only Inspect.
  EXPECT_EQ(Text(*answer.response.Menu), "Back#1,-#2,Copy#3,More#5[Inspect#4]");
}

TEST_F(ContextMenuTest, TheStoredTargetIsMergedWhenItMatchesAndAlwaysCleared) {
  struct Case {
    const char* name;
    bool pointer;
    double zoom;
    double menu_x, menu_y;
    bool complete;
    bool want_merged;
  } cases[] = {
      // The page reported (100, 50) CSS pixels; at zoom 1.5 that is (150, 75), give or take 3.
      {"keyboard, anywhere", false, 1.5, 900, 900, false, true},
      {"mouse, exact", true, 1.5, 150, 75, false, true},
      {"mouse, 3 off on both axes", true, 1.5, 153, 72, false, true},
      {"mouse, 3.5 off", true, 1.5, 153.5, 75, false, false},
      {"mouse, zoom below 1 keeps 2", true, 0.5, 52, 27, false, true},
      {"mouse, zoom below 1 beyond 2", true, 0.5, 52.5, 25, false, false},
      {"mouse, no zoom counts as 1", true, 0, 102, 48, false, true},
      {"complete engine target", false, 1, 0, 0, true, false},
  };
  // At zoom 0.5 the point is (50, 25) with a tolerance of 2, so 52.5 misses. Zoom 0 counts as 1,
  // so (102, 48) lies within 2 of (100, 50). 153.5 is 3.5 from 150, which is past 3.
  for (const auto& c : cases) {
    platform::ContextMenu menu = EngineMenu();
    menu.Pointer = c.pointer;
    menu.X = c.menu_x;
    menu.Y = c.menu_y;
    menu.Complete = c.complete;
    // Because the engine's link is set, the page link never replaces it; only the selection text
    // and Editable show whether merging happened.
    menu.Target.LinkURL = "https://engine/";  // the engine's own values win
    std::optional<PageContextTarget> stored = PageContextTarget{};
    stored->LinkURL = "https://page/";
    stored->SelectionText = "picked";
    stored->Editable = true;
    stored->X = 100;
    stored->Y = 50;
    ContextMenuEvent seen;
    AnswerContextMenu(menu, stored, c.zoom, [&](ContextMenuEvent& e) {
      seen.LinkURL = e.LinkURL;
      seen.SelectionText = e.SelectionText;
      seen.Editable = e.Editable;
    });
    // The stored target is cleared in every case, merged or not.
    EXPECT_FALSE(stored) << c.name;
    EXPECT_EQ(seen.LinkURL, "https://engine/") << c.name;
    EXPECT_EQ(seen.SelectionText, c.want_merged ? "picked" : "") << c.name;
    EXPECT_EQ(seen.Editable, c.want_merged) << c.name;
  }
}

TEST_F(ContextMenuTest, EngineItemsConvertWithTheirStatesAndCommands) {
  auto disabled = std::const_pointer_cast<platform::MenuItem>(Engine(7, "Paste"));
  disabled->Enabled = false;
  disabled->Accelerator = "Ctrl+V";
  auto check = std::const_pointer_cast<platform::MenuItem>(Engine(8, "Spelling", platform::MenuItemType::Checkbox));
  check->Checked = true;
  // Type code 42 has no case and converts to "normal".
  auto menu = MenuFromEngine({disabled, check, Engine(9, "Odd", platform::MenuItemType(42))});
  auto items = menu->Items();
  ASSERT_EQ(items.size(), 3u);
  // Menus converted from the engine are transient.
  EXPECT_TRUE(menu->IsTransient());
  EXPECT_EQ(items[0]->ID, "cmd7");
  EXPECT_FALSE(items[0]->IsEnabled());
  EXPECT_EQ(items[0]->Accelerator, "Ctrl+V");
  // The converted item still carries its engine command.
  EXPECT_EQ(items[0]->NativeCommand(), 7);
  EXPECT_EQ(items[1]->Type, "checkbox");
  EXPECT_TRUE(items[1]->IsChecked());
  EXPECT_EQ(items[2]->Type, "normal");
}

}  // namespace
}  // namespace wisp
