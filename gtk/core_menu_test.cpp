// The core's menus on the GTK backend, end to end under Xvfb: a core window's
// menu (`Window.SetMenu`), shown as its menu bar, clicked with real X input
// (XTest) as a user would; the click reaches the item's `Click`, and a check
// item's new state comes back from the model as a live update of its widget.
// Then a right-click on the page: a `Page.OnContextMenu` listener adds an item
// to the engine's menu, and choosing it runs its `Click`.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/random.h"
#include "core/app/app.h"
#include "core/menu/context_menu.h"
#include "core/menu/menu.h"
#include "core/window/page.h"
#include "core/window/window.h"
#include "gtk/gtk_backend.h"
#include "testing/remove_tree.h"
#include "testing/watchdog.h"

#include "gtk/menu_test_widgets.h"

// Xlib last: its macros (Status, None, Bool) would rename what the headers above declare.
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace wisp {
namespace {

using gtk::test::ItemLabelled;
using gtk::test::OpenPopupMenu;



// A 1x1 opaque black PNG.
const unsigned char kDotPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00,
    0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x60, 0x60, 0x60, 0xf8, 0x0f, 0x00, 0x01, 0x04, 0x01, 0x00,
    0x5f, 0xe5, 0xc3, 0x4b, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Steps run one per tick of the UI loop, each until it says it is done, so
// that the loop handles the X events between them.
class Script {
 public:
  using Step = std::function<bool()>;
  void Then(Step step) { steps_.push_back(std::move(step)); }
  void Start() {
    g_timeout_add(50, [](gpointer self) -> gboolean {
      auto* s = static_cast<Script*>(self);
      if (s->steps_.empty()) return G_SOURCE_REMOVE;
      if (s->steps_.front()()) s->steps_.pop_front();
      return G_SOURCE_CONTINUE;
    }, this);
  }

 private:
  std::deque<Step> steps_;
};

TEST(GtkCoreMenu, MenuBarAndContextMenuClicksReachClick) {
  testing::Watchdog watchdog("the core menus on GTK", std::chrono::seconds(90));
  auto folder = std::filesystem::temp_directory_path() / ("wisp-gtk-menu-" + RandomBase32(10).ValueOr("x"));
  std::filesystem::create_directories(folder);
  auto app = std::make_unique<Application>([] { return gtk::NewBackend(); });
  app->SetName("WispMenuTest");
  app->SetPath("userData", folder.string());
  app->SetPath("logs", folder.string());
  app->SetForceStopDelay(std::chrono::milliseconds(0));
  app->SetCrashLogEnabled(false);
  SetAppForTesting(app.get());

  std::vector<std::string> clicked;
  auto open = std::make_shared<MenuItem>();
  open->Label = "&Open";
  open->Click = [&](MenuItem&, const std::shared_ptr<Window>&) { clicked.push_back("open"); };
  auto wrap = std::make_shared<MenuItem>();
  wrap->Label = "Wrap";
  wrap->Type = "checkbox";
  wrap->Click = [&](MenuItem& item, const std::shared_ptr<Window>&) {
    clicked.push_back(item.IsChecked() ? "wrap on" : "wrap off");
  };
  // A keep-open check item with a template icon: chosen twice in one opening.
  auto pin = std::make_shared<MenuItem>();
  pin->Label = "Pin";
  pin->Type = "checkbox";
  pin->KeepOpen = true;
  pin->Icon = std::make_shared<platform::MenuIcon>(std::string(reinterpret_cast<const char*>(kDotPng), sizeof kDotPng),
                                                   true);
  pin->Click = [&](MenuItem& item, const std::shared_ptr<Window>&) {
    clicked.push_back(item.IsChecked() ? "pin on" : "pin off");
  };
  auto file = std::make_shared<MenuItem>();
  file->Label = "&File";
  file->Submenu = std::vector<MenuItemPtr>{open, wrap, pin};

  size_t engine_items = 0;
  auto on_context_menu = [&](ContextMenuEvent& event) {
    engine_items = event.Menu->Items().size();
    auto hi = std::make_shared<MenuItem>();
    hi->Label = "Say hi";
    hi->Click = [&](MenuItem&, const std::shared_ptr<Window>&) { clicked.push_back("hi"); };
    event.Menu->Append({hi});
  };

  std::shared_ptr<Window> window;
  Script script;
  Display* x = nullptr;
  GtkWidget* bar = nullptr;
  GtkWidget* submenu = nullptr;
  bool loaded = false;
  // The menu bar sits in the box above the view, the window's only child.
  auto find_bar = [&]() -> GtkWidget* {
    auto* top = reinterpret_cast<GtkWidget*>(window->NativeHandle());
    GtkWidget* box = top ? gtk_bin_get_child(GTK_BIN(top)) : nullptr;
    if (!box || !GTK_IS_CONTAINER(box)) return nullptr;
    GtkWidget* found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(box));
    for (GList* l = children; l && !found; l = l->next) {
      if (GTK_IS_MENU_BAR(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data))) found = GTK_WIDGET(l->data);
    }
    g_list_free(children);
    return found;
  };
  auto click_at = [&](int px, int py, unsigned button) {
    XTestFakeMotionEvent(x, -1, px, py, CurrentTime);
    XTestFakeButtonEvent(x, button, True, CurrentTime);
    XTestFakeButtonEvent(x, button, False, 100);
    XFlush(x);
  };
  auto click = [&](GtkWidget* widget) {
    GtkAllocation a;
    gtk_widget_get_allocation(widget, &a);
    gint ox = 0, oy = 0;
    gdk_window_get_origin(gtk_widget_get_window(widget), &ox, &oy);
    click_at(ox + a.x + a.width / 2, oy + a.y + a.height / 2, 1);
  };
  auto open_file = [&] {
    script.Then([&] {
      click(ItemLabelled(bar, "_File"));
      return true;
    });
    script.Then([&] { return gtk_widget_get_mapped(submenu); });
  };

  // The menu still open, and its keep-open item showing the model's state.
  auto pin_shows = [&](bool on) {
    GtkWidget* item = ItemLabelled(submenu, "Pin");
    return gtk_widget_get_mapped(submenu) && gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item)) == on;
  };

  app->WhenReady([&] {
    x = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    WindowOptions options;
    options.Title = "core menus";
    options.URL = "about:blank";
    options.X = 40;
    options.Y = 40;
    options.Width = 400;
    options.Height = 240;
    options.Frameless = true;
    window = NewWindow(options);
    window->Page()->OnDidNavigate([&](const std::string&) { loaded = true; });
    window->Page()->OnContextMenu(on_context_menu);
    window->SetMenu(NewMenu({file}));
    script.Then([&] {
      bar = find_bar();
      if (!bar || !loaded) return false;
      submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(ItemLabelled(bar, "_File")));
      return true;
    });
    // The check item: the model toggles it and sends the new state back.
    open_file();
    script.Then([&] {
      click(ItemLabelled(submenu, "Wrap"));
      return true;
    });
    script.Then([&] {
      return !clicked.empty() && gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(ItemLabelled(submenu, "Wrap")));
    });
    open_file();
    script.Then([&] {
      GtkWidget* item = ItemLabelled(submenu, "Pin");
      EXPECT_TRUE(GTK_IS_BOX(gtk_bin_get_child(GTK_BIN(item)))) << "the icon was not shown";
      click(item);
      return true;
    });
    // The model's state comes back while the menu is still open.
    script.Then([&] { return clicked.size() == 2 && pin_shows(true); });
    script.Then([&] {
      click(ItemLabelled(submenu, "Pin"));
      return true;
    });
    script.Then([&] { return clicked.size() == 3 && pin_shows(false); });
    script.Then([&] {
      gtk_menu_shell_cancel(GTK_MENU_SHELL(bar));
      return true;
    });
    script.Then([&] { return !gtk_widget_get_mapped(submenu); });
    open_file();
    script.Then([&] {
      click(ItemLabelled(submenu, "_Open"));
      return true;
    });
    // A right-click in the page, well below the menu bar.
    script.Then([&] {
      if (clicked.size() < 4) return false;
      gint ox = 0, oy = 0;
      gdk_window_get_origin(gtk_widget_get_window(bar), &ox, &oy);
      click_at(ox + 200, oy + 160, 3);
      return true;
    });
    script.Then([&] {
      GtkWidget* menu = OpenPopupMenu();
      GtkWidget* hi = menu ? ItemLabelled(menu, "Say hi") : nullptr;
      if (!hi || !gtk_widget_get_mapped(hi)) return false;
      click(hi);
      return true;
    });
    script.Then([&] {
      if (clicked.size() < 5) return false;
      App().Quit();
      return true;
    });
    script.Start();
  });
  ASSERT_TRUE(app->Run().ok());
  EXPECT_EQ(clicked, (std::vector<std::string>{"wrap on", "pin on", "pin off", "open", "hi"}));
  EXPECT_TRUE(wrap->IsChecked());
  EXPECT_FALSE(pin->IsChecked());
  EXPECT_GT(engine_items, 0u) << "the engine's own items did not reach the core";

  window.reset();
  SetAppForTesting(nullptr);
  app.reset();
  testing::RemoveScratchFolder(folder);
}

}  // namespace
}  // namespace wisp
