// The core's menu model on the GTK backend, end to end under Xvfb: the
// application menu, shown as a window's menu bar, clicked with real X input
// (XTest) as a user would; the click reaches the item's `Click`, and a check
// item's new state comes back from the model as a live update of its widget.
//
// The window is the backend's own, with a handler that hands menu clicks to
// the core's `MenuItemClicked` as a core window's handler does.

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
#include "core/menu/menu.h"
#include "gtk/gtk_backend.h"
#include "gtk/native_window.h"
#include "platform/base_window.h"
#include "testing/remove_tree.h"
#include "testing/watchdog.h"

// Xlib last: its macros (Status, None, Bool) would rename what the headers above declare.
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace wisp {
namespace {

class ForwardingHandler final : public platform::BaseWindowHandler {
 public:
  std::vector<std::string> messages;
  void MenuItemClicked(int64_t id) override { wisp::MenuItemClicked(id, nullptr); }
  void Message(const std::string& text) override { messages.push_back(text); }
};

GtkWidget* ItemLabelled(GtkWidget* shell, const std::string& label) {
  GtkWidget* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
  for (GList* l = children; l && !found; l = l->next) {
    const char* text = GTK_IS_MENU_ITEM(l->data) ? gtk_menu_item_get_label(GTK_MENU_ITEM(l->data)) : nullptr;
    if (text && label == text) found = GTK_WIDGET(l->data);
  }
  g_list_free(children);
  return found;
}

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

TEST(GtkCoreMenu, MenuBarClickReachesClickAndTheModelUpdatesTheWidget) {
  testing::Watchdog watchdog("the core menu on GTK", std::chrono::seconds(60));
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
  open->Click = [&](MenuItem& item, const std::shared_ptr<Window>&) { clicked.push_back("open"); };
  auto wrap = std::make_shared<MenuItem>();
  wrap->Label = "Wrap";
  wrap->Type = "checkbox";
  wrap->Click = [&](MenuItem& item, const std::shared_ptr<Window>&) {
    clicked.push_back(item.IsChecked() ? "wrap on" : "wrap off");
  };
  auto file = std::make_shared<MenuItem>();
  file->Label = "&File";
  file->Submenu = std::vector<MenuItemPtr>{open, wrap};
  app->SetApplicationMenu(NewMenu({file}));

  auto handler = std::make_shared<ForwardingHandler>();
  std::shared_ptr<gtk::NativeWindow> window;
  Script script;
  Display* x = nullptr;
  GtkWidget* bar = nullptr;
  GtkWidget* submenu = nullptr;
  auto click = [&](GtkWidget* widget) {
    GtkAllocation a;
    gtk_widget_get_allocation(widget, &a);
    gint ox = 0, oy = 0;
    gdk_window_get_origin(gtk_widget_get_window(widget), &ox, &oy);
    XTestFakeMotionEvent(x, -1, ox + a.x + a.width / 2, oy + a.y + a.height / 2, CurrentTime);
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XTestFakeButtonEvent(x, 1, False, 100);
    XFlush(x);
  };
  auto open_file = [&] {
    script.Then([&] {
      click(ItemLabelled(bar, "_File"));
      return true;
    });
    script.Then([&] { return gtk_widget_get_mapped(submenu); });
  };

  app->WhenReady([&] {
    x = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    platform::WindowOptions options;
    options.Title = "core menus";
    options.Width = 400;
    options.Height = 240;
    options.Frameless = true;
    options.Zoom = 1;
    auto made = App().Backend().NewWindow(options, handler);
    ASSERT_TRUE(made.ok());
    window = std::dynamic_pointer_cast<gtk::NativeWindow>(made.Value());
    window->LoadHTML("<!doctype html><script>onload = () => webkit.messageHandlers.wisp.postMessage('ready')</script>",
                     "about:blank");
    window->SetBounds({40, 40, 400, 240});
    window->Show();
    script.Then([&] {
      bar = window->MenuBarWidget();
      if (!bar || handler->messages.empty()) return false;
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
      click(ItemLabelled(submenu, "_Open"));
      return true;
    });
    script.Then([&] {
      if (clicked.size() < 2) return false;
      window->Close();
      App().Quit();
      return true;
    });
    script.Start();
  });
  ASSERT_TRUE(app->Run().ok());
  EXPECT_EQ(clicked, (std::vector<std::string>{"wrap on", "open"}));
  EXPECT_TRUE(wrap->IsChecked());

  window.reset();
  SetAppForTesting(nullptr);
  app.reset();
  testing::RemoveScratchFolder(folder);
}

}  // namespace
}  // namespace wisp
