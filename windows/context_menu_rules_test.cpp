/*
 * Tests the context menu rules on a small link menu: how engine items are numbered and renamed in
 * the record, how the clicked element fills the target, and how the core's answer becomes the
 * shown menu. The shown-menu tests build answers from the record's own items, as the core would.
 * They check that engine labels and mnemonics come back only where the core left them alone.
 */
#include "windows/context_menu_rules.h"

#include <gtest/gtest.h>

#include <memory>

namespace wisp::windows {
namespace {

using platform::MenuItem;
using platform::MenuItemType;

// Builds an engine item with the fields every test sets; the rest keep their defaults (enabled,
// unchecked, no shortcut, no children).
EngineMenuItem Item(std::string label, std::string name, int32_t id, EngineItemKind kind = EngineItemKind::Command) {
  EngineMenuItem e;
  e.label = std::move(label);
  e.name = std::move(name);
  e.command_id = id;
  e.kind = kind;
  return e;
}

// A link's menu: two commands, a separator, a checked box, a submenu of a
// radio item, and the inspector.
std::vector<EngineMenuItem> LinkMenu() {
  std::vector<EngineMenuItem> items;
  items.push_back(Item("Save &link as", "saveLinkAs", 101));
  items.push_back(Item("Copy &link", "copyLinkLocation", 102));
  items.back().shortcut = "Ctrl+C";
  items.back().enabled = false;
  items.push_back(Item("", "", 0, EngineItemKind::Separator));
  items.push_back(Item("&Loop", "loop", 103, EngineItemKind::CheckBox));
  items.back().checked = true;
  auto sub = Item("&Spelling", "other", 104, EngineItemKind::Submenu);
  // A doubled ampersand is a literal ampersand, not a mnemonic. The record is expected to show
  // "Hello & bye", and the shown menu to keep the doubled form.
  sub.children.push_back(Item("Hello && bye", "spellcheck", 105, EngineItemKind::Radio));
  items.push_back(sub);
  items.push_back(Item("&Inspect", "inspectElement", 106));
  return items;
}

std::string AppURL(const std::string& url) {
  const std::string scheme = "app-internal://";
  return url.rfind(scheme, 0) == 0 ? "wisp://" + url.substr(scheme.size()) : url;
}

TEST(ContextMenuRules, EngineItemsBecomeNumberedContractItems) {
  // The empty target leaves the record's target fields empty; this test only looks at the items.
  auto req = BuildContextMenuRequest(LinkMenu(), {}, 10, 20, AppURL);
  const auto& items = req.record.Items;
  ASSERT_EQ(items.size(), 6u);
  // Names are the contract's, not the engine's: "saveLinkAs" is expected as "downloadLink", while
  // "other" stays "other". The native numbers skip 6, which the radio item inside the submenu
  // takes.
  struct Want {
    std::string label, name;
    MenuItemType type;
    int64_t native;
    bool enabled, checked;
  } want[] = {
      {"Save link as", "downloadLink", MenuItemType::Normal, 1, true, false},
      {"Copy link", "copyLink", MenuItemType::Normal, 2, false, false},
      {"", "", MenuItemType::Separator, 3, true, false},
      {"Loop", "mediaLoop", MenuItemType::Checkbox, 4, true, true},
      {"Spelling", "other", MenuItemType::Submenu, 5, true, false},
      {"Inspect", "inspect", MenuItemType::Normal, 7, true, false},
  };
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i]->Label, want[i].label);
    EXPECT_EQ(items[i]->Name, want[i].name);
    EXPECT_EQ(items[i]->Type, want[i].type);
    EXPECT_EQ(items[i]->Native, want[i].native);
    EXPECT_EQ(items[i]->Enabled, want[i].enabled);
    EXPECT_EQ(items[i]->Checked, want[i].checked);
  }
  EXPECT_EQ(items[1]->Accelerator, "Ctrl+C");
  ASSERT_TRUE(items[4]->Submenu);
  ASSERT_EQ(items[4]->Submenu->Items.size(), 1u);
  const MenuItem& radio = *items[4]->Submenu->Items[0];
  EXPECT_EQ(radio.Type, MenuItemType::Radio);
  EXPECT_EQ(radio.Label, "Hello & bye");
  EXPECT_EQ(radio.Name, "spellingGuess");
  EXPECT_EQ(radio.Native, 6);
  // There are seven entries for six top-level items because the submenu's child has its own entry,
  // which also puts 8 past the end.
  ASSERT_EQ(req.engine.size(), 7u);
  EXPECT_EQ(EngineCommandOf(6, req.engine), 105);
  EXPECT_EQ(EngineCommandOf(7, req.engine), 106);
  EXPECT_EQ(EngineCommandOf(0, req.engine), 0);   // an application item
  EXPECT_EQ(EngineCommandOf(8, req.engine), 0);   // not from this menu
  EXPECT_TRUE(req.record.Pointer);
  EXPECT_EQ(req.record.X, 10);
  EXPECT_EQ(req.record.Y, 20);
}

TEST(ContextMenuRules, TargetFromTheClickedElement) {
  struct Case {
    const char* what;
    EngineTarget in;
    platform::ContextMenuTarget want;
    bool complete;
  };
  // Every case shares the same URIs and flags and varies only the kind, the main-frame flag and
  // the frame URI.
  auto target = [](EngineTargetKind kind, bool main, std::string frame) {
    EngineTarget t;
    t.kind = kind;
    t.main_frame = main;
    t.page_uri = "app-internal://app/index.html";
    t.frame_uri = std::move(frame);
    t.link_uri = "app-internal://app/next.html";
    t.link_text = "Next";
    t.source_uri = "https://example.test/a.png";
    t.selection_text = "sel";
    t.editable = true;
    return t;
  };
  auto want = [](std::string image, std::string media, std::string frame) {
    platform::ContextMenuTarget w;
    w.LinkURL = "wisp://app/next.html";
    w.LinkText = "Next";
    w.ImageURL = std::move(image);
    w.MediaURL = std::move(media);
    w.SelectionText = "sel";
    w.Editable = true;
    w.FrameURL = std::move(frame);
    return w;
  };
  const std::string src = "https://example.test/a.png";
  const Case cases[] = {
      {"page", target(EngineTargetKind::Page, true, "app-internal://app/index.html"), want("", "", ""), false},
      {"image", target(EngineTargetKind::Image, true, ""), want(src, "", ""), false},
      {"video", target(EngineTargetKind::Video, true, ""), want("", src, ""), false},
      {"audio", target(EngineTargetKind::Audio, true, ""), want("", src, ""), false},
      {"subframe", target(EngineTargetKind::Page, false, "app-internal://app/frame.html"),
       want("", "", "wisp://app/frame.html"), true},
      {"subframe at the page's URL", target(EngineTargetKind::Page, false, "app-internal://app/index.html"),
       want("", "", ""), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = BuildContextMenuRequest({}, c.in, 0, 0, AppURL).record;
    EXPECT_EQ(r.Target.LinkURL, c.want.LinkURL);
    EXPECT_EQ(r.Target.LinkText, c.want.LinkText);
    EXPECT_EQ(r.Target.ImageURL, c.want.ImageURL);
    EXPECT_EQ(r.Target.MediaURL, c.want.MediaURL);
    EXPECT_EQ(r.Target.SelectionText, c.want.SelectionText);
    EXPECT_EQ(r.Target.Editable, c.want.Editable);
    EXPECT_EQ(r.Target.FrameURL, c.want.FrameURL);
    EXPECT_EQ(r.Complete, c.complete);
  }
}

TEST(ContextMenuRules, ShownMenuRestoresEngineLabelsAndTidies) {
  auto req = BuildContextMenuRequest(LinkMenu(), {}, 0, 0, AppURL);
  platform::Menu answer;
  // The application keeps "Save link as" untouched, relabels "Copy link",
  // empties the label of "Inspect", drops the checkbox and submenu (leaving
  // the separator last) and puts its own item first.
  auto own = std::make_shared<MenuItem>();
  // The application's own item is given no Native number here, and the test expects its label,
  // ampersand included, to be shown as given.
  own->ID = 900;
  own->Label = "&Mine";
  answer.Items.push_back(own);
  // This item is passed on unchanged, so its stripped label still matches the engine's and is
  // expected back as "Save &link as".
  answer.Items.push_back(req.record.Items[0]);
  auto relabelled = std::make_shared<MenuItem>(*req.record.Items[1]);
  relabelled->Label = "Copy address";
  answer.Items.push_back(relabelled);
  // Inspect with its label cleared: an engine item left without a label is hidden rather than
  // dropped, so it still counts among the four shown items.
  auto unlabelled = std::make_shared<MenuItem>(*req.record.Items[5]);
  unlabelled->Label.clear();
  answer.Items.push_back(unlabelled);
  // Placed last on purpose, so that the tidying step has a trailing separator to remove.
  answer.Items.push_back(req.record.Items[2]);

  auto shown = ShownContextMenu(answer, req.engine);
  ASSERT_EQ(shown->Items.size(), 4u);  // the trailing separator is tidied away
  EXPECT_EQ(shown->Items[0]->Label, "&Mine");
  EXPECT_EQ(shown->Items[1]->Label, "Save &link as");
  EXPECT_EQ(shown->Items[2]->Label, "Copy address");
  EXPECT_FALSE(shown->Items[3]->Visible);
  EXPECT_TRUE(shown->Items[2]->Visible);
  // The answer itself is left as it was.
  EXPECT_EQ(answer.Items[1]->Label, "Save link as");
  // Five items remain, so tidying the copy did not remove the separator from the answer either.
  EXPECT_EQ(answer.Items.size(), 5u);
}

TEST(ContextMenuRules, ShownMenuRestoresLabelsInSubmenus) {
  auto req = BuildContextMenuRequest(LinkMenu(), {}, 0, 0, AppURL);
  platform::Menu answer;
  // The answer holds only the submenu. Restore recurses into it, so the child's label is found
  // through its own number, 6.
  answer.Items.push_back(req.record.Items[4]);
  auto shown = ShownContextMenu(answer, req.engine);
  ASSERT_EQ(shown->Items.size(), 1u);
  EXPECT_EQ(shown->Items[0]->Label, "&Spelling");
  ASSERT_TRUE(shown->Items[0]->Submenu);
  EXPECT_EQ(shown->Items[0]->Submenu->Items[0]->Label, "Hello && bye");
}

}  // namespace
}  // namespace wisp::windows
