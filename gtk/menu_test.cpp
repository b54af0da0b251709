// Native menus on the GTK backend, against a real X server (ctest runs this
// under Xvfb): menu bars, shortcuts, live updates, edit roles, popups and the
// engine's context menu. Menus are driven as a user would, with real X pointer
// and key events (XTest), and the menus caught open are saved as screenshots
// in "menu-shots/" of the test's working folder (the build folder).

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "gtk/backend_fixture.h"
#include "gtk/menu.h"
#include "gtk/menu_look.h"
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

// Each case turns label, subtitle and badge into one MnemonicLabel text. The table expects "&" to
// become GTK's "_" mnemonic mark, "&&" a literal ampersand, a literal "_" doubled so GTK shows it,
// a trailing lone "&" dropped, a subtitle joined with " — " and a badge with two spaces, both with
// their underscores doubled. For example "&Open", "recent" and "2" give "_Open — recent  2".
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
    // Names the failing case by its label in the gtest output, since every case shares one EXPECT.
    SCOPED_TRACE(c.label);
    platform::MenuItem item;
    item.Label = c.label;
    item.Subtitle = c.subtitle;
    item.Badge = c.badge;
    EXPECT_EQ(MnemonicLabel(item), c.want);
  }
}

// KeyOfAccelerator parses with the "linux" platform, so CmdOrCtrl is expected as Control. Named
// keys map to GDK keyvals ("Plus" to plus, "Num7" to keypad 7, "PageDown" to Page_Down). Empty
// text, an unknown key name and an unknown modifier each expect no binding.
TEST(GtkMenuKeys, AcceleratorsAsGtkBindings) {
  // GDK reports Alt as MOD1. The expected masks are ORed in a different order from the text
  // ("Shift+Alt+CmdOrCtrl+V"), so modifier order in the text must not matter.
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
  // The IDs MenuItemClicked reported to this window, in order; tests compare the whole list to
  // catch both missing and repeated reports.
  std::vector<int64_t> clicks;
  std::vector<std::string> messages;
  // A copy of each context menu request, so a test can check the engine's offered items after the
  // menu is shown.
  std::vector<platform::ContextMenu> requests;
  // What HandlesContextMenu answers; while false, ContextMenu is not expected to be asked.
  bool handles_context_menu = false;
  // Must be set before a context menu is requested while handles_context_menu is true: ContextMenu
  // calls it unchecked, and calling an empty std::function throws std::bad_function_call.
  std::function<platform::ContextMenuResponse(const platform::ContextMenu&)> respond;

  void MenuItemClicked(int64_t id) override { clicks.push_back(id); }
  void Message(const std::string& text) override { messages.push_back(text); }
  bool HandlesContextMenu() override { return handles_context_menu; }
  platform::ContextMenuResponse ContextMenu(const platform::ContextMenu& menu) override {
    requests.push_back(menu);
    return respond(menu);
  }
};

// Records clicks that reach the application handler rather than a window, so tests can tell a
// window's popup from a window-less one.
class AppRecorder final : public wisp::testing::NullHandler {
 public:
  std::vector<int64_t> clicks;
  void MenuItemClicked(int64_t id) override { clicks.push_back(id); }
};

// An empty accelerator means no shortcut: KeyOfAccelerator returns none for empty text. Separators
// are built here too, with "-" as their label.
std::shared_ptr<platform::MenuItem> Item(int64_t id, const std::string& label, MenuItemType type = MenuItemType::Normal,
                                         const std::string& accelerator = "") {
  auto item = std::make_shared<platform::MenuItem>();
  item->ID = id;
  item->Label = label;
  item->Type = type;
  item->Accelerator = accelerator;
  return item;
}

// The item list is taken by value and copied into a fresh Menu that the item owns as its Submenu.
std::shared_ptr<platform::MenuItem> Sub(int64_t id, const std::string& label,
                                        std::vector<std::shared_ptr<platform::MenuItem>> items) {
  auto item = Item(id, label, MenuItemType::Submenu);
  auto menu = std::make_shared<platform::Menu>();
  menu->Items.assign(items.begin(), items.end());
  item->Submenu = menu;
  return item;
}

// The menu is handed out as const, so tests keep their own non-const item pointers, change them,
// and send copies through UpdateMenuItem.
std::shared_ptr<const platform::Menu> MenuOf(std::vector<std::shared_ptr<platform::MenuItem>> items) {
  auto menu = std::make_shared<platform::Menu>();
  menu->Items.assign(items.begin(), items.end());
  return menu;
}

// PNG bytes of a `size` square: transparent, with its middle half filled with
// `rgba` (0xRRGGBBAA).
std::string Png(int size, guint32 rgba) {
  // An 8-bit RGBA image, so the PNG carries alpha and the transparent border survives encoding.
  GdkPixbuf* image = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, size, size);
  // Zero fills every channel, alpha included, so the border is fully transparent.
  gdk_pixbuf_fill(image, 0);
  // The sub-pixbuf shares its parent's pixels, so filling it paints the parent's middle. For a 32
  // px image that is the square from 8 to 23 on each axis.
  GdkPixbuf* middle = gdk_pixbuf_new_subpixbuf(image, size / 4, size / 4, size / 2, size / 2);
  gdk_pixbuf_fill(middle, rgba);
  g_object_unref(middle);
  gchar* bytes = nullptr;
  gsize length = 0;
  // A failed encode is reported here, and the caller still gets whatever bytes came back.
  EXPECT_TRUE(gdk_pixbuf_save_to_buffer(image, &bytes, &length, "png", nullptr, nullptr));
  std::string out(bytes, length);
  g_free(bytes);
  g_object_unref(image);
  return out;
}

// Integer channels, so comparisons can allow a rounding step of one.
struct Rgba8 {
  int r = 0, g = 0, b = 0, a = 0;
};
std::ostream& operator<<(std::ostream& out, const Rgba8& c) {
  return out << "rgba(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}
// One unit of tolerance per channel absorbs rounding from scaling, alpha multiplication and
// un-premultiplying.
bool Near(const Rgba8& x, const Rgba8& y) {
  return std::abs(x.r - y.r) <= 1 && std::abs(x.g - y.g) <= 1 && std::abs(x.b - y.b) <= 1 && std::abs(x.a - y.a) <= 1;
}
Rgba8 Rgba8Of(const GdkRGBA& c) {
  auto byte = [](double v) { return static_cast<int>(std::lround(v * 255)); };
  return {byte(c.red), byte(c.green), byte(c.blue), byte(c.alpha)};
}

// The icon image of a dressed item, or none.
GtkWidget* IconImage(GtkWidget* menu_item) {
  // Only a dressed item has a box as its child; a plain item's label child yields none.
  GtkWidget* box = gtk_bin_get_child(GTK_BIN(menu_item));
  if (!box || !GTK_IS_BOX(box)) return nullptr;
  GtkWidget* found = nullptr;
  GList* parts = gtk_container_get_children(GTK_CONTAINER(box));
  for (GList* l = parts; l && !found; l = l->next) {
    if (GTK_IS_IMAGE(l->data)) found = GTK_WIDGET(l->data);
  }
  g_list_free(parts);
  return found;
}

// The badge label of a dressed item, or none.
GtkWidget* Badge(GtkWidget* menu_item) {
  GtkWidget* box = gtk_bin_get_child(GTK_BIN(menu_item));
  if (!box || !GTK_IS_BOX(box)) return nullptr;
  GtkWidget* found = nullptr;
  GList* parts = gtk_container_get_children(GTK_CONTAINER(box));
  for (GList* l = parts; l && !found; l = l->next) {
    // The badge is found by the style class NewBadge gives it, not by position in the box.
    if (gtk_style_context_has_class(gtk_widget_get_style_context(GTK_WIDGET(l->data)), "wisp-menu-badge")) {
      found = GTK_WIDGET(l->data);
    }
  }
  g_list_free(parts);
  return found;
}

// The middle pixel of what an icon image shows (straight alpha).
Rgba8 MiddlePixel(GtkWidget* image) {
  // Only surface storage is read. An image cleared for a missing icon is not a surface and gives
  // all zeros.
  if (gtk_image_get_storage_type(GTK_IMAGE(image)) != GTK_IMAGE_SURFACE) return {};
  cairo_surface_t* surface = nullptr;
  // g_object_get hands back its own reference to the surface, released once the pixel is read.
  g_object_get(image, "surface", &surface, nullptr);
  if (!surface) return {};
  // Makes any pending drawing reach the memory read directly below.
  cairo_surface_flush(surface);
  int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  const unsigned char* row = cairo_image_surface_get_data(surface) + (h / 2) * cairo_image_surface_get_stride(surface);
  // Cairo's ARGB32 pixel is one native-endian 32-bit word with alpha in the top byte, hence the
  // shifts that follow.
  uint32_t px = reinterpret_cast<const uint32_t*>(row)[w / 2];
  cairo_surface_destroy(surface);
  Rgba8 out{static_cast<int>(px >> 16 & 255), static_cast<int>(px >> 8 & 255), static_cast<int>(px & 255),
            static_cast<int>(px >> 24)};
  // Un-premultiplied to compare with straight colours. A faded red has alpha 0.4 × 255 = 102; its
  // red 208 is stored as about 83, and 83 × 255 / 102 gives 207, which Near accepts.
  if (out.a > 0 && out.a < 255) {  // cairo keeps colours premultiplied
    out.r = out.r * 255 / out.a, out.g = out.g * 255 / out.a, out.b = out.b * 255 / out.a;
  }
  return out;
}

// The same style query PaintIcon makes for a template without its own colour, so the expected
// pixel follows the current state (hover, disabled).
Rgba8 TextColour(GtkWidget* widget) {
  GtkStyleContext* style = gtk_widget_get_style_context(widget);
  GdkRGBA colour;
  gtk_style_context_get_color(style, gtk_style_context_get_state(style), &colour);
  return Rgba8Of(colour);
}

Rgba8 BackgroundColour(GtkWidget* widget) {
  GtkStyleContext* style = gtk_widget_get_style_context(widget);
  GdkRGBA* colour = nullptr;
  // The style context hands back a newly allocated GdkRGBA, copied and then freed.
  gtk_style_context_get(style, gtk_style_context_get_state(style), "background-color", &colour, nullptr);
  Rgba8 out = colour ? Rgba8Of(*colour) : Rgba8{};
  if (colour) gdk_rgba_free(colour);
  return out;
}

TEST(GtkMenuIcon, DecodedOncePerIconAndOnlyFromPng) {
  // A colour icon (not a template) from 32 px PNG bytes.
  platform::MenuIcon icon(Png(32, 0xff0000ff), false);
  // MenuIconPixbuf keeps each fitted size in the icon's decoded cache and returns a new reference
  // to the cached pixbuf. Two equal pointers therefore show the second call neither decoded nor
  // scaled again.
  GdkPixbuf* first = MenuIconPixbuf(icon, 16);
  GdkPixbuf* again = MenuIconPixbuf(icon, 16);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, again) << "the icon was decoded or scaled a second time";
  EXPECT_EQ(gdk_pixbuf_get_width(first), 16);
  EXPECT_EQ(gdk_pixbuf_get_height(first), 16);
  // A second size adds a second cache entry beside the first. The cache holds up to eight sizes
  // before it is emptied whole.
  GdkPixbuf* big = MenuIconPixbuf(icon, 32);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(big), 32);
  // Every call returned its own reference, so each is released, the repeated one included.
  for (GdkPixbuf* p : {first, again, big}) g_object_unref(p);

  std::string huge = Png(8, 0xff);
  // Bytes 16 to 19 are the header's big-endian width: 0x00001000 is 4096, above the 1024 limit, so
  // Decode refuses before any loader runs.
  huge[16] = 0, huge[17] = 0, huge[18] = 0x10, huge[19] = 0;  // a width of 4096 in the header
  // Fails PngSize's signature check, so no image parser ever sees it.
  std::string gif = "GIF89a\x01\x00\x01\x00\x00\x00\x00;";
  struct Case {
    const char* what;
    std::string bytes;
  } refused[] = {{"empty", ""}, {"not an image", "hello, menus"}, {"a GIF", gif}, {"too large", huge},
                 {"cut short", Png(16, 0xff).substr(0, 40)}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    platform::MenuIcon bad(c.bytes, true);
    // Asked twice, so a refused icon must give none again when its Native cache is consulted a
    // second time.
    EXPECT_EQ(MenuIconPixbuf(bad, 16), nullptr);
    EXPECT_EQ(MenuIconPixbuf(bad, 16), nullptr);
  }
}

// The labels of a menu shell's items, in order (separators as "-").
std::vector<std::string> Labels(GtkWidget* shell) {
  std::vector<std::string> out;
  GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
  for (GList* l = children; l; l = l->next) {
    // Hidden items are left out, so a test sees what the user would, and an item hidden by an
    // update disappears from the list.
    if (!gtk_widget_get_visible(GTK_WIDGET(l->data))) continue;
    if (GTK_IS_SEPARATOR_MENU_ITEM(l->data)) {
      out.push_back("-");
    } else if (GTK_IS_MENU_ITEM(l->data)) {
      // The text comes back with its mnemonic mark, for example "_File". A missing label counts as
      // empty.
      const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(l->data));
      out.push_back(label ? label : "");
    }
  }
  g_list_free(children);
  return out;
}



class GtkMenuTest : public BackendFixture {
 protected:
  // Application-level reports land in app_, apart from the window's recorder_.
  platform::AppHandler& AppHandler() override { return app_; }

  void SetUp() override {
    BackendFixture::SetUp();
    // The X connection behind GDK's default display; the XTest calls below send real input through
    // it.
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
    // Frameless, with no window manager, so the window's content starts at the requested position.
    // Clicks elsewhere are given as 40 plus an offset in the page.
    options.Frameless = true;
    options.Focusable = true;
    options.Zoom = 1;
    auto made = backend_->NewWindow(options, recorder_);
    EXPECT_TRUE(made.ok());
    auto window = std::dynamic_pointer_cast<NativeWindow>(made.Value());
    // The page posts "ready" through the wisp message handler once loaded. MenuRecorder::Message
    // records it, and Open waits for it before returning.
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

  // Searches every message ever received, so an old one still counts. Tests that wait for a new
  // answer check messages.back() instead.
  bool Saw(const std::string& message) const {
    for (const auto& m : recorder_->messages) {
      if (m == message) return true;
    }
    return false;
  }

  // Handles events for `ms` (a Step could sleep past it waiting for more).
  void Settle(int ms) {
    // Runs for the whole period even when events run out, unlike StepUntil, which stops at its
    // condition.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
      // Non-blocking: when nothing was ready it sleeps 2 ms rather than spinning.
      if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
    }
  }

  // Real pointer input at the centre of `widget`.
  void Click(GtkWidget* widget, unsigned button = 1) {
    GtkAllocation a;
    // Allocation is relative to the widget's GdkWindow, and the origin gives that window on
    // screen. An item allocated at (0, 30), 100 × 20, in a window at (200, 100) is clicked at
    // (250, 140).
    gtk_widget_get_allocation(widget, &a);
    gint ox = 0, oy = 0;
    gdk_window_get_origin(gtk_widget_get_window(widget), &ox, &oy);
    ClickAt(ox + a.x + a.width / 2, oy + a.y + a.height / 2, button);
  }
  void ClickAt(int x, int y, unsigned button = 1) {
    // Screen -1 means the pointer's current screen.
    XTestFakeMotionEvent(x_, -1, x, y, CurrentTime);
    XFlush(x_);
    // The pause lets GTK move its selection under the pointer before the press. OnShellRelease
    // only chooses a keep-open item when the selected item is the one under the pointer.
    Settle(60);
    XTestFakeButtonEvent(x_, button, True, CurrentTime);
    XFlush(x_);
    Settle(60);
    XTestFakeButtonEvent(x_, button, False, CurrentTime);
    XFlush(x_);
    Settle(150);
  }
  // Presses the held keys in order, taps `key`, then releases the held keys in reverse order, as a
  // user's chord would.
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
    // Depends on an `import` command on the path; a non-zero exit fails the case but the run goes
    // on.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  }

  AppRecorder app_;
  // The window handler given to every window Open makes.
  std::shared_ptr<MenuRecorder> recorder_ = std::make_shared<MenuRecorder>();
  Display* x_ = nullptr;
};

TEST_F(GtkMenuTest, MenuBarItemClickedThroughTheToolkit) {
  auto window = Open();
  // "&File" and "&Open" carry mnemonics and become "_File" and "_Open", the names ItemLabelled
  // finds below.
  window->SetMenu(MenuOf({Sub(1, "&File", {Item(2, "&Open", MenuItemType::Normal, "CmdOrCtrl+O"),
                                           Item(3, "-", MenuItemType::Separator), Item(4, "&Quit")}),
                          Sub(5, "&Edit", {Item(6, "Copy")})}));
  Settle(200);
  GtkWidget* bar = window->MenuBarWidget();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(Labels(bar), (std::vector<std::string>{"_File", "_Edit"}));

  Click(ItemLabelled(bar, "_File"));
  GtkWidget* file = gtk_menu_item_get_submenu(GTK_MENU_ITEM(ItemLabelled(bar, "_File")));
  // The submenu maps asynchronously after the click, hence the wait before its labels are read.
  ASSERT_TRUE(StepUntil([&] { return gtk_widget_get_mapped(file); }, std::chrono::seconds(10)));
  EXPECT_EQ(Labels(file), (std::vector<std::string>{"_Open", "-", "_Quit"}));
  Screenshot("menu-bar");
  Click(ItemLabelled(file, "_Open"));
  ASSERT_TRUE(StepUntil([&] { return !recorder_->clicks.empty(); }, std::chrono::seconds(10)));
  EXPECT_EQ(recorder_->clicks, (std::vector<int64_t>{2}));
  // A window's menu reports to that window's handler only.
  EXPECT_TRUE(app_.clicks.empty());
}

TEST_F(GtkMenuTest, ShortcutChoosesItsItem) {
  auto window = Open();
  window->SetMenu(MenuOf({Sub(1, "File", {Item(2, "Open", MenuItemType::Normal, "CmdOrCtrl+O"),
                                          Item(3, "Save As", MenuItemType::Normal, "Ctrl+Shift+S")})}));
  Settle(100);
  // The pointer over the window gives it the keyboard (no window manager).
  ClickAt(300, 250);
  // The bindings come from KeyOfAccelerator: "CmdOrCtrl+O" is Control with o.
  Keys({XK_Control_L}, XK_o);
  Keys({XK_Control_L, XK_Shift_L}, XK_s);
  ASSERT_TRUE(StepUntil([&] { return recorder_->clicks.size() >= 2; }, std::chrono::seconds(10)));
  // Both shortcuts, in the order pressed.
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

  // The cases run in order on the same item and add up. After "shown again" the item is still
  // disabled, which the clicks below depend on.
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
    // The shared model item is changed, and a const copy is sent as the update.
    c.change(*open);
    backend_->UpdateMenuItem(std::make_shared<const platform::MenuItem>(*open));
    EXPECT_TRUE(c.shows());
  }
  check->Checked = true;
  backend_->UpdateMenuItem(std::make_shared<const platform::MenuItem>(*check));
  // The update must set the check state in place on the existing widget.
  EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(check_widget)));
  // Changed in place: the same widgets, no new menu bar.
  EXPECT_EQ(window->MenuBarWidget(), bar);
  // Found again by its new mnemonic label, it is the very widget found before the updates.
  EXPECT_EQ(ItemLabelled(file, "_Load"), open_widget);

  // A disabled item cannot be chosen; the check item reports its click and
  // shows the model's state until the model changes it.
  Click(ItemLabelled(bar, "File"));
  ASSERT_TRUE(StepUntil([&] { return gtk_widget_get_mapped(file); }, std::chrono::seconds(10)));
  // Disabled by the earlier case, so this click must report nothing; only the check item's ID 3 is
  // expected.
  Click(open_widget);
  Click(check_widget);
  ASSERT_TRUE(StepUntil([&] { return !recorder_->clicks.empty(); }, std::chrono::seconds(10)));
  EXPECT_EQ(recorder_->clicks, (std::vector<int64_t>{3}));
  EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(check_widget)));
}

TEST_F(GtkMenuTest, ApplicationMenuUntilTheWindowHasItsOwn) {
  // Set before the window exists, so a new window starts with the application's bar.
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
  // Removing the window's own menu falls back to the latest application menu, "App2".
  EXPECT_EQ(Labels(window->MenuBarWidget()), (std::vector<std::string>{"App2"}));
  // An update reaches the bar on screen and the backend's copy, which a bar
  // built again later shows.
  auto renamed = Item(5, "Renamed", MenuItemType::Submenu);
  renamed->Submenu = std::make_shared<platform::Menu>();
  backend_->UpdateMenuItem(renamed);
  EXPECT_EQ(Labels(window->MenuBarWidget()), (std::vector<std::string>{"Renamed"}));
  window->SetMenu(MenuOf({Sub(3, "Own", {})}));
  window->SetMenu(nullptr);
  // A bar built afresh after the window's own menu is dropped again must show the renamed item
  // from the backend's copy.
  EXPECT_EQ(Labels(window->MenuBarWidget()), (std::vector<std::string>{"Renamed"}));
  backend_->SetApplicationMenu(nullptr);
  // With neither its own menu nor an application menu, the window has no bar widget at all.
  EXPECT_EQ(window->MenuBarWidget(), nullptr);
}

TEST_F(GtkMenuTest, AutoHiddenMenuBarShownByAlt) {
  auto window = Open("", true);
  window->SetMenu(MenuOf({Sub(1, "File", {Item(2, "Open", MenuItemType::Normal, "Ctrl+O")})}));
  Settle(100);
  GtkWidget* bar = window->MenuBarWidget();
  ASSERT_NE(bar, nullptr);
  // Auto-hidden from the start, before any key is pressed.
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
  // Leaving the bar's menu mode hides it again when auto-hide is on.
  gtk_menu_shell_cancel(GTK_MENU_SHELL(bar));
  Settle(100);
  EXPECT_FALSE(gtk_widget_get_visible(bar));
  window->SetAutoHideMenu(false);
  // Turning auto-hide off shows the bar at once.
  EXPECT_TRUE(gtk_widget_get_visible(bar));
}

TEST_F(GtkMenuTest, EditRoleRunsInThePageAndReportsNoClick) {
  auto window = Open("<textarea id=t autofocus>wisp menus</textarea>");
  auto select_all = Item(2, "Select All");
  // A role item runs the page's own command instead of reporting a click.
  select_all->Role = "selectAll";
  window->SetMenu(MenuOf({Sub(1, "Edit", {select_all, Item(3, "Other")})}));
  Settle(200);
  // The page tells how much of its text is selected, when asked.
  const std::string report = "post('selection ' + (t.selectionEnd - t.selectionStart))";
  // Collapses the selection first so that the later report of 10, the length of "wisp menus", can
  // only come from the menu item.
  window->Eval("t.focus(); t.setSelectionRange(0, 0);" + report);
  ASSERT_TRUE(StepUntil([&] { return Saw("selection 0"); }));
  GtkWidget* bar = window->MenuBarWidget();
  Click(ItemLabelled(bar, "Edit"));
  GtkWidget* edit = gtk_menu_item_get_submenu(GTK_MENU_ITEM(ItemLabelled(bar, "Edit")));
  ASSERT_TRUE(StepUntil([&] { return gtk_widget_get_mapped(edit); }, std::chrono::seconds(10)));
  Click(ItemLabelled(edit, "Select All"));
  Settle(200);
  window->Eval(report);
  // Saw would also match old messages, so the wait is on the latest one changing.
  ASSERT_TRUE(StepUntil([&] { return recorder_->messages.back() != "selection 0"; }));
  EXPECT_EQ(recorder_->messages.back(), "selection 10") << "the page's text was not selected";
  // The role item reports no click to the window.
  EXPECT_TRUE(recorder_->clicks.empty());
}

TEST_F(GtkMenuTest, PopupReportsToItsWindowBeforeReturning) {
  auto window = Open();
  auto menu = MenuOf({Item(7, "First"), Item(8, "Second", MenuItemType::Normal, "Ctrl+2")});
  // PopupMenu returns only when the menu is gone: the user's click comes from
  // inside its loop.
  bool shot = false;
  // Polled every 100 ms from inside PopupMenu's loop; it keeps polling until the popup is mapped,
  // then clicks once and removes itself.
  auto choose = [&]() -> gboolean {
    GtkWidget* open = OpenPopupMenu();
    if (!open || !gtk_widget_get_mapped(open)) return G_SOURCE_CONTINUE;
    if (!shot) {
      // Screenshot only on the first run; the same step serves the second popup below.
      shot = true;
      Screenshot("popup");
    }
    Click(ItemLabelled(open, "Second"));
    return G_SOURCE_REMOVE;
  };
  std::function<gboolean()> step = choose;
  // The capture-free lambda converts to a plain GSourceFunc. `step` is passed by address and must
  // outlive both popups.
  g_timeout_add(100, [](gpointer f) -> gboolean { return (*static_cast<std::function<gboolean()>*>(f))(); }, &step);
  backend_->PopupMenu(menu, window, platform::Point{20, 20});
  // PopupMenu has returned, so the click from inside its loop is already recorded.
  EXPECT_EQ(recorder_->clicks, (std::vector<int64_t>{8}));
  EXPECT_TRUE(app_.clicks.empty());

  // Without a window: at the pointer, reported to the application.
  XTestFakeMotionEvent(x_, -1, 700, 500, CurrentTime);
  XFlush(x_);
  Settle(100);
  g_timeout_add(100, [](gpointer f) -> gboolean { return (*static_cast<std::function<gboolean()>*>(f))(); }, &step);
  backend_->PopupMenu(menu, nullptr, std::nullopt);
  EXPECT_EQ(app_.clicks, (std::vector<int64_t>{8}));
  // The window-less popup reported only to the application; the window's list still holds only the
  // earlier 8.
  EXPECT_EQ(recorder_->clicks, (std::vector<int64_t>{8}));
}

TEST_F(GtkMenuTest, ContextMenuShowsTheMergedMenuAndRunsAnAppItem) {
  recorder_->handles_context_menu = true;
  // Keeps every item the engine offered, in order, and appends one of the application's own.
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
  // The centre of the 480 × 320 window placed at (40, 40); the request should then report (240,
  // 160) in window coordinates.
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
    // Engine items must carry their engine handle and command name, which the core needs to keep
    // them in a merged menu.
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
    // Mnemonic marks are stripped so the shown labels compare with the core's labels, which come
    // without them.
    for (const char* c = gtk_menu_item_get_label(GTK_MENU_ITEM(l->data)); c && *c; ++c) {
      if (*c != '_') plain += *c;
    }
    shown.push_back(plain + (gtk_widget_get_sensitive(GTK_WIDGET(l->data)) ? "" : " (disabled)"));
  }
  g_list_free(children);
  // The same items in the core's order, each disabled exactly when the core said.
  EXPECT_EQ(shown, offered);
  Click(ItemLabelled(open, "Say hi"));
  ASSERT_TRUE(StepUntil([&] { return !recorder_->clicks.empty(); }, std::chrono::seconds(10)));
  EXPECT_EQ(recorder_->clicks, (std::vector<int64_t>{31}));

  // An engine item kept in the merged menu runs the engine's own command.
  const std::string report = "post('selection ' + (t.selectionEnd - t.selectionStart))";
  window->Eval("t.focus(); t.setSelectionRange(0, 0);" + report);
  ASSERT_TRUE(StepUntil([&] { return recorder_->messages.back() == "selection 0"; }));
  // (60, 40) in the page falls inside the textarea (200 × 80 at the page's corner), so the engine
  // offers its text items.
  ClickAt(40 + 60, 40 + 40, 3);
  ASSERT_TRUE(StepUntil([&] { return OpenPopupMenu() != nullptr; }, std::chrono::seconds(10)));
  Settle(200);
  GtkWidget* select_all = nullptr;
  GList* engine_items = gtk_container_get_children(GTK_CONTAINER(OpenPopupMenu()));
  for (GList* l = engine_items; l; l = l->next) {
    const char* label = GTK_IS_MENU_ITEM(l->data) ? gtk_menu_item_get_label(GTK_MENU_ITEM(l->data)) : nullptr;
    // The engine's item keeps its mnemonic in the widget's label.
    if (label && std::string(label) == "Select _All") select_all = GTK_WIDGET(l->data);
  }
  g_list_free(engine_items);
  ASSERT_NE(select_all, nullptr) << "the engine's Select All is not in the menu";
  Click(select_all);
  window->Eval(report);
  ASSERT_TRUE(StepUntil([&] { return recorder_->messages.back() != "selection 0"; }));
  EXPECT_EQ(recorder_->messages.back(), "selection 10");
  // The engine item ran the page's Select All and reported no click of its own.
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
    // Waits long enough that a vetoed menu would have appeared had it been shown.
    Settle(300);
    EXPECT_EQ(OpenPopupMenu() != nullptr, c.shown);
    if (GtkWidget* open = OpenPopupMenu()) {
      // Nothing added: exactly the items the core was told about.
      size_t offered = 0;
      // The comparison adds 1 for each non-separator item.
      for (const auto& item : recorder_->requests[0].Items) offered += item->Type != MenuItemType::Separator;
      size_t shown = 0;
      for (const std::string& label : Labels(open)) shown += label != "-";
      EXPECT_EQ(shown, offered);
      // Closed so that the next case starts without an open popup.
      gtk_menu_shell_cancel(GTK_MENU_SHELL(open));
      Settle(200);
    }
  }
  EXPECT_TRUE(recorder_->clicks.empty());
}

TEST_F(GtkMenuTest, IconsInAColumnTemplatesInTheTextColour) {
  auto window = Open();
  auto red = std::make_shared<platform::MenuIcon>(Png(32, 0xd02020ff), false);
  // Opaque black in the middle: as a template only its alpha matters, since its colour is replaced
  // when drawn.
  auto mask = std::make_shared<platform::MenuIcon>(Png(32, 0x000000ff), true);
  auto colour = Item(2, "Colour");
  colour->Icon = red;
  auto mono = Item(3, "Template", MenuItemType::Normal, "Ctrl+T");
  mono->Icon = mask;
  auto tinted = Item(4, "Tinted");
  tinted->Icon = mask;
  // A template with its own colour takes that colour instead of the text colour.
  tinted->IconColor = platform::Color{0x20, 0xa0, 0x40, 0xff};
  auto plain = Item(5, "Plain");
  auto off = Item(6, "Off");
  off->Icon = red;
  off->Enabled = false;
  auto off_mono = Item(7, "Off template");
  off_mono->Icon = mask;
  off_mono->Enabled = false;
  auto view = Sub(1, "&View", {colour, mono, tinted, plain, off, off_mono});
  // The bar item gets an icon too, so that the bar's handling of a single icon is checked.
  view->Icon = red;
  window->SetMenu(MenuOf({view, Sub(8, "Help", {Item(9, "About")})}));
  Settle(200);
  GtkWidget* bar = window->MenuBarWidget();
  GtkWidget* view_item = ItemLabelled(bar, "_View");
  ASSERT_NE(view_item, nullptr);
  // In the bar only the item with an icon has one: a bar has no icon column.
  ASSERT_NE(IconImage(view_item), nullptr);
  EXPECT_EQ(IconImage(ItemLabelled(bar, "Help")), nullptr);

  Click(view_item);
  GtkWidget* menu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(view_item));
  ASSERT_TRUE(StepUntil([&] { return gtk_widget_get_mapped(menu); }, std::chrono::seconds(10)));
  Settle(200);
  Screenshot("menu-icons");
  // Every item of the View menu is expected to have an image, icons or not, because the menu has
  // an icon column.
  GtkWidget* widgets[6];
  const char* labels[] = {"Colour", "Template", "Tinted", "Plain", "Off", "Off template"};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(labels[i]);
    widgets[i] = ItemLabelled(menu, labels[i]);
    ASSERT_NE(widgets[i], nullptr);
    GtkWidget* image = IconImage(widgets[i]);
    ASSERT_NE(image, nullptr) << "no icon column";
    EXPECT_TRUE(gtk_widget_get_mapped(image));
    // The image asks for kMenuIconSize in each direction at creation, so an empty slot is as wide
    // as a filled one.
    EXPECT_EQ(gtk_widget_get_allocated_width(image), kMenuIconSize);
    EXPECT_EQ(gtk_widget_get_allocated_height(image), kMenuIconSize);
    // Every label starts after the column, with an icon or without.
    gint x = 0, y = 0, first_x = 0;
    gtk_widget_translate_coordinates(GTK_WIDGET(ItemLabel(widgets[i])), menu, 0, 0, &x, &y);
    gtk_widget_translate_coordinates(GTK_WIDGET(ItemLabel(widgets[0])), menu, 0, 0, &first_x, &y);
    // The same x for every label shows the empty slot of "Plain" keeps its place like a real icon.
    EXPECT_EQ(x, first_x);
  }
  auto [w_colour, w_mono, w_tinted, w_plain, w_off, w_off_mono] = widgets;
  // An item without an icon has its image cleared, not drawn blank.
  EXPECT_EQ(gtk_image_get_storage_type(GTK_IMAGE(IconImage(w_plain))), GTK_IMAGE_EMPTY);
  // The shortcut is still shown beside a dressed label.
  EXPECT_GT(gtk_accel_label_get_accel_width(GTK_ACCEL_LABEL(ItemLabel(w_mono))), 0u);

  struct Case {
    const char* what;
    GtkWidget* item;
    Rgba8 want;
  } cases[] = {
      {"colour icon as it is", w_colour, {0xd0, 0x20, 0x20, 255}},
      {"template in the text colour", w_mono, TextColour(IconImage(w_mono))},
      {"template in its own colour", w_tinted, {0x20, 0xa0, 0x40, 255}},
      {"disabled colour icon faded", w_off, {0xd0, 0x20, 0x20, 102}},
      {"disabled template in the disabled text colour", w_off_mono, TextColour(IconImage(w_off_mono))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_PRED2(Near, MiddlePixel(IconImage(c.item)), c.want);
  }
  // Both templates take their item's text colour, so they can only be told apart when the theme's
  // disabled text differs.
  EXPECT_FALSE(Near(TextColour(IconImage(w_mono)), TextColour(IconImage(w_off_mono))))
      << "the theme gives disabled text no colour of its own: the test shows nothing";

  // Hovered, the template follows the highlighted text colour.
  Rgba8 before = MiddlePixel(IconImage(w_mono));
  GtkAllocation a;
  gtk_widget_get_allocation(w_mono, &a);
  gint ox = 0, oy = 0;
  gdk_window_get_origin(gtk_widget_get_window(w_mono), &ox, &oy);
  // Motion only, no click: hovering selects the item without activating it.
  XTestFakeMotionEvent(x_, -1, ox + a.x + a.width / 2, oy + a.y + a.height / 2, CurrentTime);
  XFlush(x_);
  Settle(200);
  EXPECT_EQ(gtk_menu_shell_get_selected_item(GTK_MENU_SHELL(menu)), w_mono);
  // A state change repaints the template from the highlighted text colour, via the image's state
  // and style handlers.
  EXPECT_PRED2(Near, MiddlePixel(IconImage(w_mono)), TextColour(IconImage(w_mono)));
  Screenshot("menu-icons-hover");
  // A printed note, not a failure: some themes highlight without changing the text colour.
  if (Near(before, MiddlePixel(IconImage(w_mono)))) {
    std::cout << "note: the theme's highlighted text has the plain text's colour\n";
  }

  // Updates: an icon given and one taken away, in the open menu.
  plain->Icon = red;
  // "Plain" is already dressed with an empty slot, so the update only sets its icon and repaints.
  backend_->UpdateMenuItem(std::make_shared<const platform::MenuItem>(*plain));
  EXPECT_PRED2(Near, MiddlePixel(IconImage(w_plain)), (Rgba8{0xd0, 0x20, 0x20, 255}));
  mono->Icon = nullptr;
  backend_->UpdateMenuItem(std::make_shared<const platform::MenuItem>(*mono));
  // The image is cleared, but the restyle only ever shows the image and never hides it, so the
  // column stays.
  EXPECT_EQ(gtk_image_get_storage_type(GTK_IMAGE(IconImage(w_mono))), GTK_IMAGE_EMPTY);
  EXPECT_TRUE(gtk_widget_get_visible(IconImage(w_mono))) << "the column keeps its place";
  // Closes the menu so the next step starts from a closed bar.
  gtk_menu_shell_cancel(GTK_MENU_SHELL(bar));
  Settle(100);

  // A menu without icons gains its column with its first icon.
  auto about = Item(9, "About");
  about->Icon = mask;
  // The Help menu had no icons. An update giving its item an icon dresses the existing widget and
  // gives the menu its column.
  backend_->UpdateMenuItem(std::make_shared<const platform::MenuItem>(*about));
  GtkWidget* help = gtk_menu_item_get_submenu(GTK_MENU_ITEM(ItemLabelled(bar, "Help")));
  ASSERT_NE(ItemLabelled(help, "About"), nullptr);
  EXPECT_NE(IconImage(ItemLabelled(help, "About")), nullptr);

  // A dressed item keeps its mnemonic.
  ClickAt(300, 250);  // the pointer over the window gives it the keyboard
  // Dressing moves the same label into the box, so the bar item keeps its mnemonic and Alt+V still
  // opens it.
  Keys({XK_Alt_L}, XK_v);
  EXPECT_TRUE(StepUntil([&] { return gtk_widget_get_mapped(menu); }, std::chrono::seconds(10)))
      << "Alt+V did not open the dressed View item";
  gtk_menu_shell_cancel(GTK_MENU_SHELL(bar));
  Settle(100);
  EXPECT_TRUE(recorder_->clicks.empty());
}

TEST_F(GtkMenuTest, KeepOpenItemIsChosenWithoutClosingItsMenu) {
  auto window = Open();
  auto wrap = Item(41, "&Wrap", MenuItemType::Checkbox);
  wrap->KeepOpen = true;
  auto zoom = Item(42, "Zoom in");
  zoom->KeepOpen = true;
  auto menu = MenuOf({wrap, zoom, Item(43, "Done")});
  bool ran = false;
  // Runs inside PopupMenu's loop, which returns only once the menu is gone.
  std::function<gboolean()> step = [&]() -> gboolean {
    GtkWidget* open = OpenPopupMenu();
    if (!open || !gtk_widget_get_mapped(open)) return G_SOURCE_CONTINUE;
    ran = true;
    Settle(100);
    GtkWidget* wrap_widget = ItemLabelled(open, "_Wrap");
    auto active = [&] { return gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(wrap_widget)); };
    // The press inside the menu marks the shell pressed; the release over the selected item then
    // activates it in place without closing the menu.
    Click(wrap_widget);
    EXPECT_EQ(recorder_->clicks, (std::vector<int64_t>{41}));
    EXPECT_TRUE(gtk_widget_get_mapped(open)) << "a click closed the menu";
    // The item shows the model's state, which the model then sends.
    EXPECT_FALSE(active());
    auto checked = std::make_shared<platform::MenuItem>(*wrap);
    checked->Checked = true;
    backend_->UpdateMenuItem(checked);
    EXPECT_TRUE(active());
    Settle(100);
    Screenshot("keep-open");
    // Enter on the item under the pointer, then its mnemonic.
    Keys({}, XK_Return);
    EXPECT_TRUE(gtk_widget_get_mapped(open)) << "Enter closed the menu";
    // "W" is the only mnemonic in this menu, so GTK does not cycle through several items and the
    // mnemonic chooses the item in place.
    Keys({}, XK_w);
    EXPECT_TRUE(gtk_widget_get_mapped(open)) << "the mnemonic closed the menu";
    Click(ItemLabelled(open, "Zoom in"));
    EXPECT_TRUE(gtk_widget_get_mapped(open));
    // Click, Enter and mnemonic each reported Wrap once, then Zoom in once.
    EXPECT_EQ(recorder_->clicks, (std::vector<int64_t>{41, 41, 41, 42}));
    // Any other item closes it as usual.
    Click(ItemLabelled(open, "Done"));
    return G_SOURCE_REMOVE;
  };
  g_timeout_add(100, [](gpointer f) -> gboolean { return (*static_cast<std::function<gboolean()>*>(f))(); }, &step);
  backend_->PopupMenu(menu, window, platform::Point{20, 20});
  // Shows the step ran at all, so its checks were not skipped.
  EXPECT_TRUE(ran);
  EXPECT_EQ(recorder_->clicks, (std::vector<int64_t>{41, 41, 41, 42, 43}));
  EXPECT_EQ(OpenPopupMenu(), nullptr);
}

TEST_F(GtkMenuTest, BadgesArePillsInTheirColours) {
  auto window = Open();
  auto inbox = Item(51, "Inbox");
  inbox->Badge = "3";
  inbox->BadgeColor = platform::Color{0xd0, 0x20, 0x20, 0xff};
  inbox->BadgeTextColor = platform::Color{0xff, 0xff, 0xff, 0xff};
  auto drafts = Item(52, "Drafts");
  drafts->Badge = "12";
  // No text colour given, so the text is chosen for contrast. Luminance 0.2126 × 255 + 0.7152 ×
  // 224 + 0.0722 × 102 ≈ 222 is over 140, so the text is black.
  drafts->BadgeColor = platform::Color{0xff, 0xe0, 0x66, 0xff};
  auto news = Item(53, "News", MenuItemType::Normal, "Ctrl+N");
  news->Badge = "new";
  // With a badge the label shows text and subtitle only: "News — today", with the badge in its
  // pill.
  news->Subtitle = "today";
  news->ToolTip = "What came in today";
  auto plain = Item(54, "Plain");
  window->SetMenu(MenuOf({Sub(50, "Mail", {inbox, drafts, news, plain})}));
  Settle(200);
  GtkWidget* bar = window->MenuBarWidget();
  Click(ItemLabelled(bar, "Mail"));
  GtkWidget* mail = gtk_menu_item_get_submenu(GTK_MENU_ITEM(ItemLabelled(bar, "Mail")));
  ASSERT_TRUE(StepUntil([&] { return gtk_widget_get_mapped(mail); }, std::chrono::seconds(10)));
  Settle(200);
  Screenshot("menu-badges");

  GdkRGBA accent{}, accent_text{};
  GtkStyleContext* bar_style = gtk_widget_get_style_context(bar);
  // The pill's defaults are the theme's selection colours, looked up here to check the uncoloured
  // badge.
  ASSERT_TRUE(gtk_style_context_lookup_color(bar_style, "theme_selected_bg_color", &accent));
  ASSERT_TRUE(gtk_style_context_lookup_color(bar_style, "theme_selected_fg_color", &accent_text));
  struct Case {
    const char* label;  // the label shows no badge text
    const char* badge;
    Rgba8 background, text;
  } cases[] = {
      {"Inbox", "3", {0xd0, 0x20, 0x20, 255}, {255, 255, 255, 255}},
      {"Drafts", "12", {0xff, 0xe0, 0x66, 255}, {0, 0, 0, 255}},  // dark text on a light pill
      {"News — today", "new", Rgba8Of(accent), Rgba8Of(accent_text)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    GtkWidget* item = ItemLabelled(mail, c.label);
    ASSERT_NE(item, nullptr);
    GtkWidget* badge = Badge(item);
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(gtk_widget_get_mapped(badge));
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(badge)), c.badge);
    EXPECT_PRED2(Near, BackgroundColour(badge), c.background);
    EXPECT_PRED2(Near, TextColour(badge), c.text);
    // No icon in this menu: no icon column.
    EXPECT_FALSE(gtk_widget_get_visible(IconImage(item)));
  }
  GtkWidget* news_widget = ItemLabelled(mail, "News — today");
  EXPECT_STREQ(gtk_widget_get_tooltip_text(news_widget), "What came in today");
  EXPECT_GT(gtk_accel_label_get_accel_width(GTK_ACCEL_LABEL(ItemLabel(news_widget))), 0u);
  GtkWidget* plain_widget = ItemLabelled(mail, "Plain");
  // No icon and no badge: never dressed, so it has no box and no pill.
  EXPECT_EQ(Badge(plain_widget), nullptr) << "an item without badge or icon stays GTK's own";

  // Updates in place: a new colour, a badge taken away, a first badge.
  GtkWidget* inbox_widget = ItemLabelled(mail, "Inbox");
  GtkWidget* inbox_badge = Badge(inbox_widget);
  inbox->BadgeColor = platform::Color{0x20, 0x60, 0xd0, 0xff};
  backend_->UpdateMenuItem(std::make_shared<const platform::MenuItem>(*inbox));
  // A new colour pair brings another cached provider, which replaces the old one on the same pill.
  EXPECT_PRED2(Near, BackgroundColour(inbox_badge), (Rgba8{0x20, 0x60, 0xd0, 255}));
  inbox->Badge = "";
  backend_->UpdateMenuItem(std::make_shared<const platform::MenuItem>(*inbox));
  // An empty badge hides the pill but leaves the item dressed, and its label drops back to the
  // plain text.
  EXPECT_FALSE(gtk_widget_get_visible(inbox_badge));
  EXPECT_STREQ(gtk_label_get_label(ItemLabel(inbox_widget)), "Inbox");
  plain->Badge = "9";
  backend_->UpdateMenuItem(std::make_shared<const platform::MenuItem>(*plain));
  // Its first badge dresses the existing widget in place, so the same widget is found again.
  EXPECT_EQ(ItemLabelled(mail, "Plain"), plain_widget);
  ASSERT_NE(Badge(plain_widget), nullptr);
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(Badge(plain_widget))), "9");
  EXPECT_TRUE(gtk_widget_get_mapped(Badge(plain_widget)));
  gtk_menu_shell_cancel(GTK_MENU_SHELL(bar));
  Settle(100);
}

TEST_F(GtkMenuTest, ContextMenuItemsCarryIconsBadgesToolTipsAndStayOpen) {
  auto mask = std::make_shared<platform::MenuIcon>(Png(32, 0x000000ff), true);
  auto pin = Item(61, "Pin", MenuItemType::Checkbox);
  pin->KeepOpen = true;
  pin->Icon = mask;
  pin->ToolTip = "Keeps the note on top";
  auto count = Item(62, "Count");
  count->Badge = "4";
  count->BadgeColor = platform::Color{0xd0, 0x20, 0x20, 0xff};
  recorder_->handles_context_menu = true;
  recorder_->respond = [&](const platform::ContextMenu& request) {
    platform::ContextMenuResponse response;
    auto menu = std::make_shared<platform::Menu>();
    menu->Items = request.Items;
    // A separator between the engine's items and the application's.
    menu->Items.push_back(Item(60, "-", MenuItemType::Separator));
    menu->Items.push_back(pin);
    menu->Items.push_back(count);
    response.Menu = menu;
    return response;
  };
  auto window = Open();
  ClickAt(40 + 100, 40 + 100, 3);
  ASSERT_TRUE(StepUntil([&] { return OpenPopupMenu() != nullptr; }, std::chrono::seconds(10)));
  Settle(300);
  GtkWidget* open = OpenPopupMenu();
  Screenshot("context-menu-dressed");
  GtkWidget* pin_widget = ItemLabelled(open, "Pin");
  GtkWidget* count_widget = ItemLabelled(open, "Count");
  ASSERT_NE(pin_widget, nullptr);
  ASSERT_NE(count_widget, nullptr);
  EXPECT_STREQ(gtk_widget_get_tooltip_text(pin_widget), "Keeps the note on top");
  ASSERT_NE(IconImage(pin_widget), nullptr);
  // A template icon in a merged context menu still takes the item's text colour.
  EXPECT_PRED2(Near, MiddlePixel(IconImage(pin_widget)), TextColour(IconImage(pin_widget)));
  ASSERT_NE(Badge(count_widget), nullptr);
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(Badge(count_widget))), "4");
  EXPECT_PRED2(Near, BackgroundColour(Badge(count_widget)), (Rgba8{0xd0, 0x20, 0x20, 255}));
  // Measured with its pill: the badge ends inside the item, clear of its edge.
  GtkAllocation pill, row;
  gtk_widget_get_allocation(Badge(count_widget), &pill);
  gtk_widget_get_allocation(count_widget, &row);
  // Four pixels clear of the row's end; a pill that overflows means the menu was sized before its
  // items were dressed.
  EXPECT_LT(pill.x + pill.width, row.x + row.width - 4) << "the menu was measured before it was dressed";
  // The engine's own items line up with the icon column.
  GList* children = gtk_container_get_children(GTK_CONTAINER(open));
  // The first child is an engine item. It is expected to have an image because its menu has an
  // icon column.
  GtkWidget* engine_item = children ? GTK_WIDGET(children->data) : nullptr;
  g_list_free(children);
  ASSERT_NE(engine_item, nullptr);
  EXPECT_NE(IconImage(engine_item), nullptr);

  // Chosen, the keep-open item reports its click; the menu stays, and shows
  // the state the core then sends.
  Click(pin_widget);
  ASSERT_TRUE(StepUntil([&] { return !recorder_->clicks.empty(); }, std::chrono::seconds(10)));
  EXPECT_EQ(recorder_->clicks, (std::vector<int64_t>{61}));
  // The same popup is still open after the keep-open item was chosen.
  EXPECT_EQ(OpenPopupMenu(), open) << "the context menu closed";
  auto checked = std::make_shared<platform::MenuItem>(*pin);
  checked->Checked = true;
  backend_->UpdateMenuItem(checked);
  Settle(100);
  // Checked before the cast: a checkbox item must be built as a check menu item.
  ASSERT_TRUE(GTK_IS_CHECK_MENU_ITEM(pin_widget));
  EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(pin_widget)));
  // An update of its looks reaches the open menu too.
  auto recounted = std::make_shared<platform::MenuItem>(*count);
  recounted->Badge = "5";
  backend_->UpdateMenuItem(recounted);
  // A badge update reaches the pill of the open popup.
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(Badge(count_widget))), "5");
  // Any other item closes it as usual.
  Click(count_widget);
  ASSERT_TRUE(StepUntil([&] { return recorder_->clicks.size() == 2; }, std::chrono::seconds(10)));
  EXPECT_EQ(recorder_->clicks, (std::vector<int64_t>{61, 62}));
  // A normal item closes the context menu as usual once its click is reported.
  EXPECT_TRUE(StepUntil([&] { return OpenPopupMenu() == nullptr; }, std::chrono::seconds(10)));
}

}  // namespace
}  // namespace wisp::gtk
