// Native menus on the GTK backend, against a real X server (ctest runs this
// under Xvfb): menu bars, shortcuts, live updates, edit roles, popups and the
// engine's context menu. Menus are driven as a user would, with real X pointer
// and key events (XTest), and the menus caught open are saved as screenshots
// in "menu-shots/" of the test's working folder (the build folder).

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "gtk/backend_fixture.h"
#include "gtk/menu.h"
#include "gtk/native_window.h"
#include "platform/base_window.h"
#include "platform/menu.h"
#include "testing/null_handler.h"

#include "gtk/menu_test_widgets.h"

// Xlib last: its macros (Status, None, Bool) would rename what the headers above declare.
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace wisp::gtk {
namespace {

using test::ItemLabelled;
using test::OpenPopupMenu;

using platform::MenuItemType;

TEST(GtkMenuLabel, MnemonicsAndLiteralText) {
  struct Case {
    const char* label;
    const char* subtitle;
    const char* badge;
    const char* want;
  } cases[] = {
      {"&File", "", "", "_File"},
      {"Save &As…", "", "", "Save _As…"},
      {"Fish && Chips", "", "", "Fish & Chips"},
      {"snake_case", "", "", "snake__case"},
      {"Trailing&", "", "", "Trailing"},
      {"Label", "A & B_c", "", "Label — A & B__c"},
      {"Label", "", "3_new", "Label  3__new"},
      {"&Open", "recent", "2", "_Open — recent  2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    platform::MenuItem item;
    item.Label = c.label;
    item.Subtitle = c.subtitle;
    item.Badge = c.badge;
    EXPECT_EQ(MnemonicLabel(item), c.want);
  }
}

TEST(GtkMenuKeys, AcceleratorsAsGtkBindings) {
  const auto ctrl = GDK_CONTROL_MASK, shift = GDK_SHIFT_MASK, alt = GDK_MOD1_MASK;
  struct Case {
    const char* text;
    std::optional<KeyBinding> want;
  } cases[] = {
      {"CmdOrCtrl+C", KeyBinding{GDK_KEY_c, ctrl}},
      {"Shift+Alt+CmdOrCtrl+V", KeyBinding{GDK_KEY_v, static_cast<GdkModifierType>(ctrl | alt | shift)}},
      {"CmdOrCtrl+Plus", KeyBinding{GDK_KEY_plus, ctrl}},
      {"F11", KeyBinding{GDK_KEY_F11, static_cast<GdkModifierType>(0)}},
      {"Alt+Num7", KeyBinding{GDK_KEY_KP_7, alt}},
      {"Ctrl+PageDown", KeyBinding{GDK_KEY_Page_Down, ctrl}},
      {"Ctrl+-", KeyBinding{GDK_KEY_minus, ctrl}},
      {"", std::nullopt},
      {"Ctrl+Foo", std::nullopt},
      {"Hyper+A", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(KeyOfAccelerator(c.text), c.want);
  }
}

// Records what the window reports; answers context menus through `respond`.
class MenuRecorder final : public platform::BaseWindowHandler {
 public:
  std::vector<int64_t> clicks;
  std::vector<std::string> messages;
  std::vector<platform::ContextMenu> requests;
  bool handles_context_menu = false;
  std::function<platform::ContextMenuResponse(const platform::ContextMenu&)> respond;

  void MenuItemClicked(int64_t id) override { clicks.push_back(id); }
  void Message(const std::string& text) override { messages.push_back(text); }
  bool HandlesContextMenu() override { return handles_context_menu; }
  platform::ContextMenuResponse ContextMenu(const platform::ContextMenu& menu) override {
    requests.push_back(menu);
    return respond(menu);
  }
};

class AppRecorder final : public wisp::testing::NullHandler {
 public:
  std::vector<int64_t> clicks;
  void MenuItemClicked(int64_t id) override { clicks.push_back(id); }
};

std::shared_ptr<platform::MenuItem> Item(int64_t id, const std::string& label, MenuItemType type = MenuItemType::Normal,
                                         const std::string& accelerator = "") {
  auto item = std::make_shared<platform::MenuItem>();
  item->ID = id;
  item->Label = label;
  item->Type = type;
  item->Accelerator = accelerator;
  return item;
}

std::shared_ptr<platform::MenuItem> Sub(int64_t id, const std::string& label,
                                        std::vector<std::shared_ptr<platform::MenuItem>> items) {
  auto item = Item(id, label, MenuItemType::Submenu);
  auto menu = std::make_shared<platform::Menu>();
  menu->Items.assign(items.begin(), items.end());
  item->Submenu = menu;
  return item;
}

std::shared_ptr<const platform::Menu> MenuOf(std::vector<std::shared_ptr<platform::MenuItem>> items) {
  auto menu = std::make_shared<platform::Menu>();
  menu->Items.assign(items.begin(), items.end());
  return menu;
}

// The labels of a menu shell's items, in order (separators as "-").
std::vector<std::string> Labels(GtkWidget* shell) {
  std::vector<std::string> out;
  GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
  for (GList* l = children; l; l = l->next) {
    if (!gtk_widget_get_visible(GTK_WIDGET(l->data))) continue;
    if (GTK_IS_SEPARATOR_MENU_ITEM(l->data)) {
      out.push_back("-");
    } else if (GTK_IS_MENU_ITEM(l->data)) {
      const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(l->data));
      out.push_back(label ? label : "");
    }
  }
  g_list_free(children);
  return out;
}



class GtkMenuTest : public BackendFixture {
 protected:
  platform::AppHandler& AppHandler() override { return app_; }

  void SetUp() override {
    BackendFixture::SetUp();
    x_ = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  }

  // A shown window with a page that reports "ready", its selection and keys.
  std::shared_ptr<NativeWindow> Open(const std::string& body = "", bool auto_hide_menu = false) {
    platform::WindowOptions options;
    options.AutoHideMenu = auto_hide_menu;
    options.Title = "menus";
    options.X = 40;
    options.Y = 40;
    options.Width = 480;
    options.Height = 320;
    options.Frameless = true;
    options.Focusable = true;
    options.Zoom = 1;
    auto made = backend_->NewWindow(options, recorder_);
    EXPECT_TRUE(made.ok());
    auto window = std::dynamic_pointer_cast<NativeWindow>(made.Value());
    window->LoadHTML(
        "<!doctype html><body style='margin:0;width:100vw;height:100vh'>" + body +
            "<script>"
            "const post = t => window.webkit.messageHandlers.wisp.postMessage(t);"
            "addEventListener('load', () => post('ready'));"
            "</script>",
        "about:blank");
    window->SetBounds({40, 40, 480, 320});
    window->Show();
    EXPECT_TRUE(StepUntil([&] { return Saw("ready"); }));
    Settle(200);
    return window;
  }

  bool Saw(const std::string& message) const {
    for (const auto& m : recorder_->messages) {
      if (m == message) return true;
    }
    return false;
  }

  // Handles events for `ms` (a Step could sleep past it waiting for more).
  void Settle(int ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
      if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
    }
  }

  // Real pointer input at the centre of `widget`.
  void Click(GtkWidget* widget, unsigned button = 1) {
    GtkAllocation a;
    gtk_widget_get_allocation(widget, &a);
    gint ox = 0, oy = 0;
    gdk_window_get_origin(gtk_widget_get_window(widget), &ox, &oy);
    ClickAt(ox + a.x + a.width / 2, oy + a.y + a.height / 2, button);
  }
  void ClickAt(int x, int y, unsigned button = 1) {
    XTestFakeMotionEvent(x_, -1, x, y, CurrentTime);
    XFlush(x_);
    Settle(60);
    XTestFakeButtonEvent(x_, button, True, CurrentTime);
    XFlush(x_);
    Settle(60);
    XTestFakeButtonEvent(x_, button, False, CurrentTime);
    XFlush(x_);
    Settle(150);
  }
  void Keys(std::vector<KeySym> held, KeySym key) {
    for (KeySym k : held) XTestFakeKeyEvent(x_, XKeysymToKeycode(x_, k), True, CurrentTime);
    XTestFakeKeyEvent(x_, XKeysymToKeycode(x_, key), True, CurrentTime);
    XTestFakeKeyEvent(x_, XKeysymToKeycode(x_, key), False, CurrentTime);
    for (auto k = held.rbegin(); k != held.rend(); ++k) XTestFakeKeyEvent(x_, XKeysymToKeycode(x_, *k), False, CurrentTime);
    XFlush(x_);
    Settle(200);
  }

  // The whole screen, as a user would have seen it, into menu-shots/NAME.png.
  static void Screenshot(const std::string& name) {
    g_mkdir_with_parents("menu-shots", 0755);
    std::string command = "import -window root menu-shots/" + name + ".png";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  }

  AppRecorder app_;
  std::shared_ptr<MenuRecorder> recorder_ = std::make_shared<MenuRecorder>();
  Display* x_ = nullptr;
};

TEST_F(GtkMenuTest, MenuBarItemClickedThroughTheToolkit) {
  auto window = Open();
  window->SetMenu(MenuOf({Sub(1, "&File", {Item(2, "&Open", MenuItemType::Normal, "CmdOrCtrl+O"),
                                           Item(3, "-", MenuItemType::Separator), Item(4, "&Quit")}),
                          Sub(5, "&Edit", {Item(6, "Copy")})}));
  Settle(200);
  GtkWidget* bar = window->MenuBarWidget();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(Labels(bar), (std::vector<std::string>{"_File", "_Edit"}));

  Click(ItemLabelled(bar, "_File"));
  GtkWidget* file = gtk_menu_item_get_submenu(GTK_MENU_ITEM(ItemLabelled(bar, "_File")));
  ASSERT_TRUE(StepUntil([&] { return gtk_widget_get_mapped(file); }, std::chrono::seconds(10)));
  EXPECT_EQ(Labels(file), (std::vector<std::string>{"_Open", "-", "_Quit"}));
  Screenshot("menu-bar");
  Click(ItemLabelled(file, "_Open"));
  ASSERT_TRUE(StepUntil([&] { return !recorder_->clicks.empty(); }, std::chrono::seconds(10)));
  EXPECT_EQ(recorder_->clicks, (std::vector<int64_t>{2}));
  EXPECT_TRUE(app_.clicks.empty());
}

TEST_F(GtkMenuTest, ShortcutChoosesItsItem) {
  auto window = Open();
  window->SetMenu(MenuOf({Sub(1, "File", {Item(2, "Open", MenuItemType::Normal, "CmdOrCtrl+O"),
                                          Item(3, "Save As", MenuItemType::Normal, "Ctrl+Shift+S")})}));
  Settle(100);
  // The pointer over the window gives it the keyboard (no window manager).
  ClickAt(300, 250);
  Keys({XK_Control_L}, XK_o);
  Keys({XK_Control_L, XK_Shift_L}, XK_s);
  ASSERT_TRUE(StepUntil([&] { return recorder_->clicks.size() >= 2; }, std::chrono::seconds(10)));
  EXPECT_EQ(recorder_->clicks, (std::vector<int64_t>{2, 3}));
}

TEST_F(GtkMenuTest, UpdateChangesTheLiveItem) {
  auto window = Open();
  auto open = Item(2, "Open");
  auto check = Item(3, "Wrap", MenuItemType::Checkbox);
  window->SetMenu(MenuOf({Sub(1, "File", {open, check, Item(4, "Quit")})}));
  Settle(200);
  GtkWidget* bar = window->MenuBarWidget();
  GtkWidget* file = gtk_menu_item_get_submenu(GTK_MENU_ITEM(ItemLabelled(bar, "File")));
  GtkWidget* open_widget = ItemLabelled(file, "Open");
  GtkWidget* check_widget = ItemLabelled(file, "Wrap");
  ASSERT_TRUE(open_widget && check_widget);

  struct Case {
    const char* what;
    std::function<void(platform::MenuItem&)> change;
    std::function<bool()> shows;
  } cases[] = {
      {"label", [](auto& i) { i.Label = "&Load"; },
       [&] { return std::string(gtk_menu_item_get_label(GTK_MENU_ITEM(open_widget))) == "_Load"; }},
      {"disabled", [](auto& i) { i.Enabled = false; }, [&] { return !gtk_widget_get_sensitive(open_widget); }},
      {"hidden", [](auto& i) { i.Visible = false; }, [&] { return !gtk_widget_get_visible(open_widget); }},
      {"shown again", [](auto& i) { i.Visible = true; }, [&] { return gtk_widget_get_visible(open_widget); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.change(*open);
    backend_->UpdateMenuItem(std::make_shared<const platform::MenuItem>(*open));
    EXPECT_TRUE(c.shows());
  }
  check->Checked = true;
  backend_->UpdateMenuItem(std::make_shared<const platform::MenuItem>(*check));
  EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(check_widget)));
  // Changed in place: the same widgets, no new menu bar.
  EXPECT_EQ(window->MenuBarWidget(), bar);
  EXPECT_EQ(ItemLabelled(file, "_Load"), open_widget);

  // A disabled item cannot be chosen; the check item reports its click and
  // shows the model's state until the model changes it.
  Click(ItemLabelled(bar, "File"));
  ASSERT_TRUE(StepUntil([&] { return gtk_widget_get_mapped(file); }, std::chrono::seconds(10)));
  Click(open_widget);
  Click(check_widget);
  ASSERT_TRUE(StepUntil([&] { return !recorder_->clicks.empty(); }, std::chrono::seconds(10)));
  EXPECT_EQ(recorder_->clicks, (std::vector<int64_t>{3}));
  EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(check_widget)));
}

TEST_F(GtkMenuTest, ApplicationMenuUntilTheWindowHasItsOwn) {
  backend_->SetApplicationMenu(MenuOf({Sub(1, "App", {Item(2, "About")})}));
  auto window = Open();
  ASSERT_NE(window->MenuBarWidget(), nullptr);
  EXPECT_EQ(Labels(window->MenuBarWidget()), (std::vector<std::string>{"App"}));
  window->SetMenu(MenuOf({Sub(3, "Own", {Item(4, "Thing")})}));
  EXPECT_EQ(Labels(window->MenuBarWidget()), (std::vector<std::string>{"Own"}));
  // A later application menu leaves a window with its own menu alone.
  backend_->SetApplicationMenu(MenuOf({Sub(5, "App2", {})}));
  EXPECT_EQ(Labels(window->MenuBarWidget()), (std::vector<std::string>{"Own"}));
  window->SetMenu(nullptr);
  EXPECT_EQ(Labels(window->MenuBarWidget()), (std::vector<std::string>{"App2"}));
  // An update reaches the bar on screen and the backend's copy, which a bar
  // built again later shows.
  auto renamed = Item(5, "Renamed", MenuItemType::Submenu);
  renamed->Submenu = std::make_shared<platform::Menu>();
  backend_->UpdateMenuItem(renamed);
  EXPECT_EQ(Labels(window->MenuBarWidget()), (std::vector<std::string>{"Renamed"}));
  window->SetMenu(MenuOf({Sub(3, "Own", {})}));
  window->SetMenu(nullptr);
  EXPECT_EQ(Labels(window->MenuBarWidget()), (std::vector<std::string>{"Renamed"}));
  backend_->SetApplicationMenu(nullptr);
  EXPECT_EQ(window->MenuBarWidget(), nullptr);
}

TEST_F(GtkMenuTest, AutoHiddenMenuBarShownByAlt) {
  auto window = Open("", true);
  window->SetMenu(MenuOf({Sub(1, "File", {Item(2, "Open", MenuItemType::Normal, "Ctrl+O")})}));
  Settle(100);
  GtkWidget* bar = window->MenuBarWidget();
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(gtk_widget_get_visible(bar));
  ClickAt(300, 250);  // the pointer over the window gives it the keyboard
  // Its shortcuts work while it is hidden.
  Keys({XK_Control_L}, XK_o);
  ASSERT_TRUE(StepUntil([&] { return !recorder_->clicks.empty(); }, std::chrono::seconds(10)));
  EXPECT_EQ(recorder_->clicks, (std::vector<int64_t>{2}));
  EXPECT_FALSE(gtk_widget_get_visible(bar));
  // Alt alone reveals it; leaving it hides it again.
  Keys({}, XK_Alt_L);
  EXPECT_TRUE(gtk_widget_get_visible(bar));
  Screenshot("auto-hidden-bar-revealed");
  gtk_menu_shell_cancel(GTK_MENU_SHELL(bar));
  Settle(100);
  EXPECT_FALSE(gtk_widget_get_visible(bar));
  window->SetAutoHideMenu(false);
  EXPECT_TRUE(gtk_widget_get_visible(bar));
}

TEST_F(GtkMenuTest, EditRoleRunsInThePageAndReportsNoClick) {
  auto window = Open("<textarea id=t autofocus>wisp menus</textarea>");
  auto select_all = Item(2, "Select All");
  select_all->Role = "selectAll";
  window->SetMenu(MenuOf({Sub(1, "Edit", {select_all, Item(3, "Other")})}));
  Settle(200);
  // The page tells how much of its text is selected, when asked.
  const std::string report = "post('selection ' + (t.selectionEnd - t.selectionStart))";
  window->Eval("t.focus(); t.setSelectionRange(0, 0);" + report);
  ASSERT_TRUE(StepUntil([&] { return Saw("selection 0"); }));
  GtkWidget* bar = window->MenuBarWidget();
  Click(ItemLabelled(bar, "Edit"));
  GtkWidget* edit = gtk_menu_item_get_submenu(GTK_MENU_ITEM(ItemLabelled(bar, "Edit")));
  ASSERT_TRUE(StepUntil([&] { return gtk_widget_get_mapped(edit); }, std::chrono::seconds(10)));
  Click(ItemLabelled(edit, "Select All"));
  Settle(200);
  window->Eval(report);
  ASSERT_TRUE(StepUntil([&] { return recorder_->messages.back() != "selection 0"; }));
  EXPECT_EQ(recorder_->messages.back(), "selection 10") << "the page's text was not selected";
  EXPECT_TRUE(recorder_->clicks.empty());
}

TEST_F(GtkMenuTest, PopupReportsToItsWindowBeforeReturning) {
  auto window = Open();
  auto menu = MenuOf({Item(7, "First"), Item(8, "Second", MenuItemType::Normal, "Ctrl+2")});
  // PopupMenu returns only when the menu is gone: the user's click comes from
  // inside its loop.
  bool shot = false;
  auto choose = [&]() -> gboolean {
    GtkWidget* open = OpenPopupMenu();
    if (!open || !gtk_widget_get_mapped(open)) return G_SOURCE_CONTINUE;
    if (!shot) {
      shot = true;
      Screenshot("popup");
    }
    Click(ItemLabelled(open, "Second"));
    return G_SOURCE_REMOVE;
  };
  std::function<gboolean()> step = choose;
  g_timeout_add(100, [](gpointer f) -> gboolean { return (*static_cast<std::function<gboolean()>*>(f))(); }, &step);
  backend_->PopupMenu(menu, window, platform::Point{20, 20});
  EXPECT_EQ(recorder_->clicks, (std::vector<int64_t>{8}));
  EXPECT_TRUE(app_.clicks.empty());

  // Without a window: at the pointer, reported to the application.
  XTestFakeMotionEvent(x_, -1, 700, 500, CurrentTime);
  XFlush(x_);
  Settle(100);
  g_timeout_add(100, [](gpointer f) -> gboolean { return (*static_cast<std::function<gboolean()>*>(f))(); }, &step);
  backend_->PopupMenu(menu, nullptr, std::nullopt);
  EXPECT_EQ(app_.clicks, (std::vector<int64_t>{8}));
  EXPECT_EQ(recorder_->clicks, (std::vector<int64_t>{8}));
}

TEST_F(GtkMenuTest, ContextMenuShowsTheMergedMenuAndRunsAnAppItem) {
  recorder_->handles_context_menu = true;
  recorder_->respond = [](const platform::ContextMenu& request) {
    platform::ContextMenuResponse response;
    auto menu = std::make_shared<platform::Menu>();
    menu->Items = request.Items;
    menu->Items.push_back(Item(31, "Say hi"));
    response.Menu = menu;
    return response;
  };
  auto window = Open("<textarea id=t style='position:absolute;left:0;top:0;width:200px;height:80px'>"
                     "wisp menus</textarea>");
  ClickAt(40 + 240, 40 + 160, 3);
  ASSERT_TRUE(StepUntil([&] { return OpenPopupMenu() != nullptr; }, std::chrono::seconds(10)));
  ASSERT_EQ(recorder_->requests.size(), 1u);
  const platform::ContextMenu& request = recorder_->requests[0];
  EXPECT_TRUE(request.Pointer);
  EXPECT_NEAR(request.X, 240, 2);
  EXPECT_NEAR(request.Y, 160, 2);
  ASSERT_FALSE(request.Items.empty()) << "the engine offered no default items";
  // The engine's items (with their mnemonics taken out for the core) and the
  // application's, in the core's order, each as enabled as the core said.
  std::vector<std::string> offered;
  for (const auto& item : request.Items) {
    if (item->Type == MenuItemType::Separator) continue;
    EXPECT_GT(item->Native, 0) << item->Label;
    EXPECT_FALSE(item->Name.empty()) << item->Label;
    offered.push_back(item->Label + (item->Enabled ? "" : " (disabled)"));
  }
  offered.push_back("Say hi");
  GtkWidget* open = OpenPopupMenu();
  Settle(200);
  Screenshot("context-menu");
  std::vector<std::string> shown;
  GList* children = gtk_container_get_children(GTK_CONTAINER(open));
  for (GList* l = children; l; l = l->next) {
    if (GTK_IS_SEPARATOR_MENU_ITEM(l->data) || !gtk_widget_get_visible(GTK_WIDGET(l->data))) continue;
    std::string plain;
    for (const char* c = gtk_menu_item_get_label(GTK_MENU_ITEM(l->data)); c && *c; ++c) {
      if (*c != '_') plain += *c;
    }
    shown.push_back(plain + (gtk_widget_get_sensitive(GTK_WIDGET(l->data)) ? "" : " (disabled)"));
  }
  g_list_free(children);
  EXPECT_EQ(shown, offered);
  Click(ItemLabelled(open, "Say hi"));
  ASSERT_TRUE(StepUntil([&] { return !recorder_->clicks.empty(); }, std::chrono::seconds(10)));
  EXPECT_EQ(recorder_->clicks, (std::vector<int64_t>{31}));

  // An engine item kept in the merged menu runs the engine's own command.
  const std::string report = "post('selection ' + (t.selectionEnd - t.selectionStart))";
  window->Eval("t.focus(); t.setSelectionRange(0, 0);" + report);
  ASSERT_TRUE(StepUntil([&] { return recorder_->messages.back() == "selection 0"; }));
  ClickAt(40 + 60, 40 + 40, 3);
  ASSERT_TRUE(StepUntil([&] { return OpenPopupMenu() != nullptr; }, std::chrono::seconds(10)));
  Settle(200);
  GtkWidget* select_all = nullptr;
  GList* engine_items = gtk_container_get_children(GTK_CONTAINER(OpenPopupMenu()));
  for (GList* l = engine_items; l; l = l->next) {
    const char* label = GTK_IS_MENU_ITEM(l->data) ? gtk_menu_item_get_label(GTK_MENU_ITEM(l->data)) : nullptr;
    if (label && std::string(label) == "Select _All") select_all = GTK_WIDGET(l->data);
  }
  g_list_free(engine_items);
  ASSERT_NE(select_all, nullptr) << "the engine's Select All is not in the menu";
  Click(select_all);
  window->Eval(report);
  ASSERT_TRUE(StepUntil([&] { return recorder_->messages.back() != "selection 0"; }));
  EXPECT_EQ(recorder_->messages.back(), "selection 10");
  EXPECT_EQ(recorder_->clicks, (std::vector<int64_t>{31})) << "an engine item is not the core's click";
}

TEST_F(GtkMenuTest, ContextMenuAnswers) {
  // Default: the engine's own menu; none: nothing at all.
  struct Case {
    const char* what;
    bool default_menu;
    bool shown;
  } cases[] = {{"default", true, true}, {"vetoed", false, false}};
  recorder_->handles_context_menu = true;
  auto window = Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    recorder_->requests.clear();
    recorder_->respond = [&](const platform::ContextMenu&) {
      platform::ContextMenuResponse response;
      response.Default = c.default_menu;
      return response;
    };
    ClickAt(40 + 100, 40 + 100, 3);
    ASSERT_TRUE(StepUntil([&] { return !recorder_->requests.empty(); }, std::chrono::seconds(10)));
    Settle(300);
    EXPECT_EQ(OpenPopupMenu() != nullptr, c.shown);
    if (GtkWidget* open = OpenPopupMenu()) {
      // Nothing added: exactly the items the core was told about.
      size_t offered = 0;
      for (const auto& item : recorder_->requests[0].Items) offered += item->Type != MenuItemType::Separator;
      size_t shown = 0;
      for (const std::string& label : Labels(open)) shown += label != "-";
      EXPECT_EQ(shown, offered);
      gtk_menu_shell_cancel(GTK_MENU_SHELL(open));
      Settle(200);
    }
  }
  EXPECT_TRUE(recorder_->clicks.empty());
}

}  // namespace
}  // namespace wisp::gtk
