/*
 * Exercises MenuTable and the text, key, role and mnemonic helpers of menu_table.h without any
 * Win32 calls, with plain integers standing for menu handles and bitmaps. Most tests are tables of
 * cases checked in a loop, with the case's label streamed into the failure message. The table
 * tests depend on call order: owners come from NewOwner, Add hands out ids one after another, and
 * DropOwner frees ids for reuse.
 */
#include "windows/menu_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "accelerator/accelerator.h"

namespace wisp::windows {
namespace {

using platform::MenuItem;
using platform::MenuItemType;

// Only owner and uid are set; the other fields keep their defaults, which the table tests never
// inspect.
MenuEntry EntryOf(uint32_t owner, int64_t uid) {
  MenuEntry e;
  e.owner = owner;
  e.uid = uid;
  return e;
}

// Fills the whole id space: ids 1 and 2 go to the kept owner and 3 through 0xEFFF to the dropped
// one.
TEST(MenuTable, IdsWrapAfter0xEFFFAndSkipIdsInUse) {
  MenuTable t;
  uint32_t kept = t.NewOwner();
  uint32_t dropped = t.NewOwner();
  EXPECT_NE(kept, dropped);
  EXPECT_EQ(t.Add(EntryOf(kept, 1)), 1);
  EXPECT_EQ(t.Add(EntryOf(kept, 2)), 2);
  uint16_t last = 0;
  // 0xEFFD adds, each expected to return i because the counter steps by one from 2, so the last
  // one returns kMaxMenuCommand.
  for (int i = 3; i <= kMaxMenuCommand; ++i) last = t.Add(EntryOf(dropped, i));
  EXPECT_EQ(last, kMaxMenuCommand);
  // Every id is taken: nothing more fits.
  EXPECT_EQ(t.Add(EntryOf(kept, 99)), 0);
  // No bitmaps were added for the dropped owner, so the list is empty, and only the kept owner's
  // two entries remain.
  EXPECT_TRUE(t.DropOwner(dropped).empty());
  EXPECT_EQ(t.Size(), 2u);
  // After 0xEFFF the counter starts at 1 again and steps over 1 and 2.
  EXPECT_EQ(t.Add(EntryOf(kept, 3)), 3);
  EXPECT_EQ(t.Add(EntryOf(kept, 4)), 4);
  // Entry 2 survived the drop with its uid; id 5 was freed by the drop and has not been handed out
  // again.
  ASSERT_NE(t.Find(2), nullptr);
  EXPECT_EQ(t.Find(2)->uid, 2);
  EXPECT_EQ(t.Find(5), nullptr);
}

// Both owners use uid 7, so IdsOf must collect ids across owners; all three looks sit on the same
// handle 0x100.
TEST(MenuTable, DroppingAnOwnerForgetsItsEntriesLooksAndBitmaps) {
  MenuTable t;
  uint32_t a = t.NewOwner(), b = t.NewOwner();
  uint16_t idA = t.Add(EntryOf(a, 7));
  uint16_t idB = t.Add(EntryOf(b, 7));
  uint16_t idC = t.Add(EntryOf(b, 8));
  MenuLook look;
  look.owner = a;
  look.menu = 0x100;
  look.pos = 1;
  uint32_t lookA1 = t.AddLook(look);
  // The looks are registered out of position order (pos 1, then pos 0), so LooksOf must sort by
  // position, not by insertion.
  look.pos = 0;
  uint32_t lookA0 = t.AddLook(look);
  look.owner = b;
  uint32_t lookB = t.AddLook(look);
  EXPECT_NE(lookA1, 0u);
  t.AddBitmap(0xB1, a);
  t.AddBitmap(0xB2, b);

  // The expectation assumes ascending id order; idA was added first.
  EXPECT_EQ(t.IdsOf(7), (std::vector<uint16_t>{idA, idB}));
  auto looks = t.LooksOf(0x100);
  ASSERT_EQ(looks.size(), 3u);
  EXPECT_EQ(looks[0]->pos, 0);

  // Dropping a returns only a's bitmap 0xB1 and removes a's entry and both of a's looks; b's look
  // and entries stay.
  EXPECT_EQ(t.DropOwner(a), (std::vector<uintptr_t>{0xB1}));
  EXPECT_EQ(t.Find(idA), nullptr);
  EXPECT_EQ(t.Look(lookA0), nullptr);
  EXPECT_EQ(t.Look(lookA1), nullptr);
  ASSERT_NE(t.Look(lookB), nullptr);
  EXPECT_EQ(t.IdsOf(7), (std::vector<uint16_t>{idB}));
  EXPECT_EQ(t.Find(idC)->uid, 8);
}

// For example, "&Save" keeps its mnemonic, "new & hot" becomes "new && hot" after two spaces, and
// "CmdOrCtrl+Shift+s" shows as "Ctrl+Shift+S". "Hyper+K" does not parse, so no tab is added. A
// nonzero Native passes its text through unchanged.
TEST(MenuTable, ItemTexts) {
  struct Case {
    std::string label, subtitle, badge, accel;
    int64_t native;
    std::string want;
  } cases[] = {
      {"Cut", "", "", "CmdOrCtrl+X", 0, "Cut\tCtrl+X"},
      {"Label", "A & B", "", "", 0, "Label — A && B"},
      {"&Save", "", "new & hot", "CmdOrCtrl+Shift+s", 0, "&Save  new && hot\tCtrl+Shift+S"},
      {"Both", "sub", "3", "Alt+F4", 0, "Both — sub  3\tAlt+F4"},
      {"Broken", "", "", "Hyper+K", 0, "Broken"},
      {"Engine", "", "", "Ctrl+Shift+Whatever", 12, "Engine\tCtrl+Shift+Whatever"},
  };
  for (const auto& c : cases) {
    MenuItem item;
    item.Label = c.label;
    item.Subtitle = c.subtitle;
    item.Badge = c.badge;
    item.Accelerator = c.accel;
    item.Native = c.native;
    EXPECT_EQ(CommandText(item), c.want) << c.label;
  }
}

// F11 maps to key 0x7A and "Plus" to 0xBB, and modifiers combine into accelerator bits whatever
// order they are written in. Unparsable, empty or non-virtual-key accelerators give no key, and so
// does an engine item with a nonzero Native.
TEST(MenuTable, AcceleratorKeys) {
  struct Case {
    std::string accel;
    int64_t native;
    std::optional<AccelKey> want;
  } cases[] = {
      {"CmdOrCtrl+C", 0, AccelKey{'C', accelerator::kCtrl}},
      {"Shift+Alt+CmdOrCtrl+V", 0, AccelKey{'V', uint8_t(accelerator::kCtrl | accelerator::kAlt | accelerator::kShift)}},
      {"F11", 0, AccelKey{0x7A, 0}},
      {"CmdOrCtrl+Plus", 0, AccelKey{0xBB, accelerator::kCtrl}},
      {"Ctrl+ä", 0, std::nullopt},  // no virtual-key code
      {"Ctrl+Foo", 0, std::nullopt},
      {"", 0, std::nullopt},
      {"Ctrl+C", 5, std::nullopt},  // the engine binds its own items
  };
  for (const auto& c : cases) {
    MenuItem item;
    item.Accelerator = c.accel;
    item.Native = c.native;
    EXPECT_EQ(AccelKeyOf(item), c.want) << c.accel;
  }
}

// Roles map to their execCommand names and are renamed where these differ (alignCenter becomes
// justifyCenter); non-edit and empty roles map to nothing.
TEST(MenuTable, EditRoles) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"copy", "copy"},           {"paste", "paste"},
      {"strikethrough", "strikeThrough"}, {"alignCenter", "justifyCenter"},
      {"selectAll", "selectAll"}, {"reload", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [role, want] : cases) EXPECT_EQ(EditCommandOf(role), want) << role;
  EXPECT_TRUE(IsContentEditRole("pasteAndMatchStyle"));
  EXPECT_FALSE(IsContentEditRole("bold"));
}

// The menu starts with a hidden checkbox and a visible separator with an icon; neither may create
// a column. Then a visible checked item adds the check column, and a visible radio item with an
// icon adds the icon column.
TEST(MenuTable, ColumnsCountVisibleItemsOnly) {
  auto item = [](MenuItemType type, bool visible, bool checked, bool icon) {
    auto i = std::make_shared<MenuItem>();
    i->Type = type;
    i->Visible = visible;
    i->Checked = checked;
    // Only whether Icon is set matters here, not the icon's contents.
    if (icon) i->Icon = std::make_shared<platform::MenuIcon>("png", false);
    return i;
  };
  platform::Menu m;
  m.Items = {item(MenuItemType::Normal, true, false, false), item(MenuItemType::Checkbox, false, false, false),
             item(MenuItemType::Separator, true, false, true)};
  EXPECT_FALSE(HasCheckColumn(m));
  EXPECT_FALSE(HasIconColumn(m));
  m.Items.push_back(item(MenuItemType::Normal, true, true, false));
  EXPECT_TRUE(HasCheckColumn(m));
  m.Items.push_back(item(MenuItemType::Radio, true, false, true));
  EXPECT_TRUE(HasIconColumn(m));
}

// "Trailing&" shows that a lone ampersand at the end is dropped; the two location names are
// renamed and "reload" passes through.
TEST(MenuTable, EngineLabelsAndNames) {
  EXPECT_EQ(StripMnemonics("&Copy"), "Copy");
  EXPECT_EQ(StripMnemonics("Save && &Quit"), "Save & Quit");
  EXPECT_EQ(StripMnemonics("Trailing&"), "Trailing");
  EXPECT_EQ(ContextItemName("copyLinkLocation"), "copyLink");
  EXPECT_EQ(ContextItemName("copyAudioLocation"), "copyMediaURL");
  EXPECT_EQ(ContextItemName("reload"), "reload");
}

// Labels are UTF-8 and the key is a whole code point: "Über &ß" gives U+00DF, "Ärger" with no
// marker gives its first character U+00C4, and "x&" with nothing after the marker falls back to
// 'x'.
TEST(MenuTable, MnemonicsOfLabels) {
  struct Case {
    const char* label;
    char32_t want;
  } cases[] = {
      {"&File", U'F'},   {"Save &As", U'A'},          {"Tom && Jerry", U'T'}, {"&&x", U'&'},
      {"", 0},           {"x&", U'x'},                {"A && &B", U'B'},      {"\xC3\x9C" "ber &\xC3\x9F", U'\u00DF'},
      {"\xC3\x84rger", U'\u00C4'},
  };
  for (const auto& c : cases) EXPECT_EQ(MnemonicOf(c.label), c.want) << c.label;
}

// S sits at positions 3 and 5 (enabled) and 6 (disabled), and position 4 has key 0 like a
// separator. So cycling from 6 wraps to 3, while the single enabled E executes from any current
// position.
TEST(MenuTable, MenuCharChoosesSelectsOrCycles) {
  const std::vector<MenuCharItem> items = {
      {U'F', true}, {U'E', true}, {U'V', false}, {U'S', true}, {0, true}, {U'S', true}, {U'S', false},
  };
  struct Case {
    char32_t key;
    int current;
    MenuCharAnswer want;
  } cases[] = {
      {U'E', -1, {MenuCharAction::kExecute, 1}},
      {U'E', 3, {MenuCharAction::kExecute, 1}},
      {U'V', -1, {MenuCharAction::kSelect, 2}},  // disabled: shown, not chosen
      {U'S', -1, {MenuCharAction::kSelect, 3}},
      {U'S', 3, {MenuCharAction::kSelect, 5}},
      {U'S', 5, {MenuCharAction::kSelect, 6}},
      {U'S', 6, {MenuCharAction::kSelect, 3}},  // wraps around
      {U'X', 0, {}},
      {0, 0, {}},  // separators have no key and never match
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchMenuChar(items, c.key, c.current), c.want) << static_cast<uint32_t>(c.key) << " from " << c.current;
}

}  // namespace
}  // namespace wisp::windows
