/*
 * Tests role preparation through the menu fixture. Each case builds a one-item menu from a role
 * item and checks the label, accelerator, visibility, type and prepared submenu that come from the
 * role table. Further tests cover a submenu or accelerator supplied by the application, the
 * document-kind flag, the completeness of the English catalog, and zoom stepping. Global state,
 * such as the document-kind flag and the locale function, is set and reset within the test that
 * uses it.
 */
#include "core/menu/roles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/menu/menu.h"
#include "core/menu/menu_test_fixture.h"
#include "i18n/catalog.h"

namespace wisp {
namespace {

using RolesTest = MenuFixture;

// Text of a prepared submenu: each item's label, "-" for a separator.
std::string SubmenuText(const MenuItem& item) {
  auto sub = item.PreparedSubmenu();
  // "(none)" keeps "no prepared submenu" apart from an empty one, which yields an empty string.
  if (!sub) return "(none)";
  std::string out;
  for (const auto& child : sub->Items()) {
    if (!out.empty()) out += ",";
    out += child->Type == "separator" ? "-" : child->CurrentLabel();
    if (!child->IsEnabled()) out += "(disabled)";
  }
  return out;
}

// An empty label lets the role supply one, while a label set by the application stays. "WispTest"
// is the application name as it appears in labels filled in from "{app}". An unknown role is
// labelled with its own text.
TEST_F(RolesTest, PreparingFillsWhatTheRoleGives) {
  struct Case {
    const char* role;
    const char* label;  // set by the application, or empty
    const char* want_label;
    const char* want_accelerator;
    bool want_hidden;
    const char* want_type;
    const char* want_submenu;
  } cases[] = {
      {"copy", "", "Copy", "CmdOrCtrl+C", false, "normal", "(none)"},
      {"copy", "Duplicate text", "Duplicate text", "CmdOrCtrl+C", false, "normal", "(none)"},
      {"pasteAndMatchStyle", "", "Paste and Match Style", "Shift+Alt+CmdOrCtrl+V", true, "normal", "(none)"},
      {"about", "", "About WispTest", "", true, "normal", "(none)"},
      {"appMenu", "", "WispTest", "", true, "submenu", "About WispTest,-,Services,-,Hide WispTest,Hide Others,Show All,-,Exit"},
      {"close", "", "Close Window", "CmdOrCtrl+W", false, "normal", "(none)"},
      {"fileMenu", "", "File", "", false, "submenu", "Exit"},
      {"editMenu", "", "Edit", "", false, "submenu", "Undo,Redo,-,Cut,Copy,Paste,Delete,-,Select All"},
      {"windowMenu", "", "Window", "", false, "submenu", "Minimize,Close Window"},
      // No recent documents: only the closing item, disabled.
      {"openRecent", "", "Open Recent", "", false, "submenu", "Clear Menu(disabled)"},
      {"sparkle", "", "sparkle", "", false, "normal", "(none)"},
  };
  for (const auto& c : cases) {
    auto item = RoleItem(c.role);
    item->Label = c.label;
    auto menu = NewMenu({item});
    EXPECT_EQ(item->CurrentLabel(), c.want_label) << c.role;
    EXPECT_EQ(item->Accelerator, c.want_accelerator) << c.role;
    EXPECT_EQ(!item->IsVisible(), c.want_hidden) << c.role;
    EXPECT_EQ(item->Type, c.want_type) << c.role;
    EXPECT_EQ(SubmenuText(*item), c.want_submenu) << c.role;
    // Every prepared item, known role or not, receives a nonzero number.
    EXPECT_NE(item->Number(), 0) << c.role;
  }
}

TEST_F(RolesTest, AnEmptySubmenuIsKeptAndAnAcceleratorSetByTheApplicationStays) {
  auto edit = RoleItem("editMenu");
  // An empty vector is still the application's own submenu, so the role adds none of its default
  // children, as the empty prepared submenu below shows.
  edit->Submenu = std::vector<MenuItemPtr>{};
  auto copy = RoleItem("copy");
  copy->Accelerator = "Ctrl+Insert";
  auto menu = NewMenu({edit, copy});
  ASSERT_TRUE(edit->PreparedSubmenu());
  EXPECT_TRUE(edit->PreparedSubmenu()->Items().empty());
  EXPECT_EQ(copy->Accelerator, "Ctrl+Insert");
}

TEST_F(RolesTest, ADeclaredDocumentKindChangesCloseAndTheFileMenu) {
  // The flag is global and read at preparation. It is cleared right after NewMenu so later tests
  // see the default, while these items keep their document forms.
  SetDocumentKindDeclared(true);
  auto close = RoleItem("close");
  auto file = RoleItem("fileMenu");
  auto menu = NewMenu({close, file});
  SetDocumentKindDeclared(false);
  EXPECT_EQ(close->CurrentLabel(), "Close");
  EXPECT_EQ(SubmenuText(*file), "New,Open\u2026,Open Recent,-,Save,Save As\u2026,Revert,-,Close,-,Exit");
}

// Every role with a catalog key has its message in the framework catalog, and
// the English catalog text is the table's English text.
TEST(RoleLabels, TheFrameworkCatalogHoldsEveryRoleLabel) {
  // Pins the locale so that the catalog lookup inside RoleLabel reads English.
  i18n::SetLocaleFunc([] { return std::string("en"); });
  for (std::string_view role : KnownRoles()) {
    const RoleInfo* info = FindRole(role);
    ASSERT_TRUE(info);
    // Roles without a key, such as "appMenu", are labelled from the table alone.
    if (info->key.empty()) continue;
    EXPECT_TRUE(i18n::FrameworkCatalog().Message("en", info->key).found) << info->key;
    std::string english(info->english);
    // Fills "{app}" the same way ReplaceApp does; 5 is the length of "{app}".
    if (auto at = english.find("{app}"); at != std::string::npos) english.replace(at, 5, "Pello");
    EXPECT_EQ(RoleLabel(role, "Pello"), english) << role;
  }
  i18n::SetLocaleFunc(nullptr);
}

TEST(ZoomSteps, FollowTheLevelsWithASmallAllowance) {
  struct Case {
    double zoom, want_in, want_out;
  } cases[] = {
      {1.0, 1.1, 0.9},   {1.1004, 1.25, 1},  {5, 5, 4},       {0.25, 0.33, 0.25},
      {7, 5, 5},         {0.1, 0.25, 0.25},  {1.2, 1.25, 1.1},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(ZoomInStep(c.zoom), c.want_in) << c.zoom;
    EXPECT_DOUBLE_EQ(ZoomOutStep(c.zoom), c.want_out) << c.zoom;
  }
}

}  // namespace
}  // namespace wisp
