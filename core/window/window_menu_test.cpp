// Menus on windows: menu bars, role actions and click order, and the engine's
// context menu through the window's handler.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/menu/context_menu.h"
#include "core/menu/menu.h"
#include "core/window/window.h"
#include "core/window/window_test_fakes.h"

namespace wisp {
namespace {

using testing::FakeNativeWindow;
using testing::WindowApp;

MenuItemPtr Item(std::string label, std::string role = "", std::string type = "") {
  auto item = std::make_shared<MenuItem>();
  item->Label = std::move(label);
  item->Role = std::move(role);
  item->Type = std::move(type);
  // Builds a shared menu item with the given label, role and type; the role and type default to
  // empty strings and are stored as given.
  return item;
}

// Clicking a checkbox item with a role must first toggle the checkbox, then let the role act on
// the window, and only then call Click. The cases expect zoomIn to take 1.0 to 1.1 and leave 5 at
// 5, zoomOut to leave 0.25 at 0.25 and take 1.1004 to 1, and resetZoom to take 2 to 1.
TEST(WindowMenuTest, AClickTogglesThenPerformsTheRoleThenCallsClick) {
  struct Case {
    const char* role;
    double zoom;             // the page's zoom before the click
    double want_zoom;        // ...and after
    const char* want_script; // the last script run in the page, or empty
  } cases[] = {
      {"zoomIn", 1.0, 1.1, ""},
      {"zoomIn", 5, 5, ""},
      {"zoomOut", 0.25, 0.25, ""},
      {"zoomOut", 1.1004, 1, ""},
      {"resetZoom", 2, 1, ""},
      {"copy", 1, 1, "document.execCommand(\"copy\")"},
      {"strikethrough", 1, 1, "document.execCommand(\"strikeThrough\")"},
      {"about", 1, 1, ""},
  };
  // A fresh app for each case keeps the zoom and scripts of one role out of the next case.
  for (const auto& c : cases) {
    WindowApp app;
    std::vector<std::string> seen;
    app.RunReady([&] {
      auto w = NewWindow({});
      auto& native = *app.backend().windows.back();
      native.zoom = c.zoom;
      auto item = Item("item", c.role, "checkbox");
      // The Click handler records three things at call time: the checkbox state, the zoom the role
      // left behind, and whether it was handed this window.
      item->Click = [&](MenuItem& clicked, const std::shared_ptr<Window>& window) {
        // By now the checkbox is toggled and the role has acted on this window.
        seen.push_back(std::string(clicked.IsChecked() ? "checked" : "unchecked") + " zoom " +
                       std::to_string(native.zoom) + (window == w ? " this window" : " other window"));
      };
      w->SetMenu(NewMenu({item}));
      // The click enters through the native handler by item number, the same path a platform menu
      // click takes.
      native.handler->MenuItemClicked(item->Number());
      EXPECT_DOUBLE_EQ(native.zoom, c.want_zoom) << c.role;
      EXPECT_EQ(native.scripts.empty() ? "" : native.scripts.back(), c.want_script) << c.role;
    });
    // This is checked after RunReady returns. A single "checked" entry shows that Click ran
    // exactly once, and that it ran after the toggle and after the role.
    EXPECT_EQ(seen, std::vector<std::string>{"checked zoom " + std::to_string(c.want_zoom) + " this window"})
        << c.role;
  }
}

TEST(WindowMenuTest, TheMenuBarIsInstalledAndReinstalledAfterAChange) {
  WindowApp app;
  std::shared_ptr<FakeNativeWindow> native;
  std::shared_ptr<Menu> menu;
  app.RunReady([&] {
    auto w = NewWindow({});
    native = app.backend().windows.back();
    menu = NewMenu({Item("A")});
    w->SetMenu(menu);
    EXPECT_EQ(w->Menu(), menu);
    menu->Append({Item("B")});  // reinstalled by a task of its own
  });
  // native->menus records every menu installed on the fake window. The check runs after RunReady
  // so that the reinstall task queued by Append has already run.
  ASSERT_GE(native->menus.size(), 2u);
  ASSERT_TRUE(native->menus[0] && native->menus.back());
  EXPECT_EQ(native->menus[0]->Items.size(), 1u);
  EXPECT_EQ(native->menus.back()->Items.size(), 2u);
  EXPECT_EQ(native->menus.back()->Items[1]->Label, "B");
}

TEST(WindowMenuTest, TheEngineMenuIsInterceptedOnlyWhileThePageListens) {
  WindowApp app;
  app.RunReady([&] {
    auto w = NewWindow({});
    auto& handler = *app.backend().windows.back()->handler;
    platform::ContextMenu request;
    auto engine = std::make_shared<platform::MenuItem>();
    engine->ID = 1;
    engine->Native = 40;
    engine->Name = "copy";
    engine->Label = "Copy";
    request.Items = {engine};

    // With no listener on the page, the handler does not intercept the menu and answers Default,
    // so the engine shows its own menu.
    EXPECT_FALSE(handler.HandlesContextMenu());
    EXPECT_TRUE(handler.ContextMenu(request).Default);

    int clicks = 0;
    // The listener appends an item whose Click counts only clicks that reach this window.
    auto remove = w->Page()->OnContextMenu([&](ContextMenuEvent& e) {
      auto mine = Item("Mine");
      mine->Click = [&](MenuItem&, const std::shared_ptr<Window>& window) { clicks += window == w; };
      e.Menu->Append({mine});
    });
    EXPECT_TRUE(handler.HandlesContextMenu());
    auto response = handler.ContextMenu(request);
    EXPECT_FALSE(response.Default);
    ASSERT_TRUE(response.Menu);
    ASSERT_EQ(response.Menu->Items.size(), 2u);
    // The engine's item still runs through the engine; the new one reaches its Click.
    EXPECT_EQ(response.Menu->Items[0]->Native, 40);
    EXPECT_EQ(response.Menu->Items[0]->Name, "copy");
    // Clicking the appended item by the ID it received in the response must reach its Click.
    handler.MenuItemClicked(response.Menu->Items[1]->ID);
    EXPECT_EQ(clicks, 1);

    // Removing the only listener makes the handler stop intercepting again.
    remove();
    EXPECT_FALSE(handler.HandlesContextMenu());
  });
}

}  // namespace
}  // namespace wisp
