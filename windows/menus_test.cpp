// Native menus under Wine: menu bars built from menu snapshots, read back with
// the system's own menu functions; clicks and keyboard shortcuts reported to
// the window's handler; single-item updates; the application menu.

#include "windows/menus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "accelerator/accelerator.h"
#include "base/system_dlls.h"
#include "base/utf.h"
#include "testing/null_handler.h"
#include "testing/watchdog.h"
#include "windows/backend_impl.h"
#include "windows/menu_canvas.h"
#include "windows/menu_uah.h"
#include "windows/native_window.h"

namespace wisp::windows {
namespace {

using platform::Menu;
using platform::MenuItem;
using platform::MenuItemType;

class ClickRecorder : public platform::BaseWindowHandler {
 public:
  std::vector<int64_t> clicks;
  void MenuItemClicked(int64_t id) override { clicks.push_back(id); }
};

class AppClickRecorder : public wisp::testing::NullHandler {
 public:
  std::vector<int64_t> clicks;
  void MenuItemClicked(int64_t id) override { clicks.push_back(id); }
};

std::shared_ptr<MenuItem> Item(int64_t id, std::string label, std::string accel = "",
                               MenuItemType type = MenuItemType::Normal) {
  auto item = std::make_shared<MenuItem>();
  item->ID = id;
  item->Label = std::move(label);
  item->Accelerator = std::move(accel);
  item->Type = type;
  return item;
}

std::shared_ptr<MenuItem> Sub(int64_t id, std::string label, std::vector<std::shared_ptr<const MenuItem>> items) {
  auto item = Item(id, std::move(label), "", MenuItemType::Submenu);
  auto menu = std::make_shared<Menu>();
  menu->Items = std::move(items);
  item->Submenu = menu;
  return item;
}

std::shared_ptr<const Menu> MenuOf(std::vector<std::shared_ptr<const MenuItem>> items) {
  auto menu = std::make_shared<Menu>();
  menu->Items = std::move(items);
  return menu;
}

std::string TextAt(HMENU menu, int pos) {
  wchar_t buf[256] = {};
  int n = User32().GetMenuStringW(menu, static_cast<UINT>(pos), buf, 256, MF_BYPOSITION);
  return FromWide(std::wstring_view(buf, static_cast<size_t>(n > 0 ? n : 0)));
}

class MenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::AppOptions options;
    options.Name = "wisp menus test";
    Status s = backend_.Init(&app_, options);
    ASSERT_TRUE(s.ok()) << s.Err().Text();
  }

  void TearDown() override {
    for (auto& w : made_) w->Close();
    Pump();
    backend_.SetApplicationMenu(nullptr);
  }

  static void Pump() {
    MSG msg;
    while (User32().PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      User32().TranslateMessage(&msg);
      User32().DispatchMessageW(&msg);
    }
  }

  std::shared_ptr<NativeWindow> Make(std::shared_ptr<ClickRecorder> handler, bool frameless = false) {
    platform::WindowOptions o;
    o.Title = "menus";
    o.Width = 400;
    o.Height = 300;
    o.Frameless = frameless;
    o.Resizable = o.Minimizable = o.Maximizable = o.Movable = o.Closable = o.Focusable = true;
    auto w = NativeWindow::Create(backend_, o, std::move(handler));
    EXPECT_TRUE(w.ok()) << (w.ok() ? "" : w.Err().Text());
    if (!w.ok()) return nullptr;
    made_.push_back(w.Value());
    return w.Value();
  }

  // The File menu of a small editor: ids 1..7.
  static std::shared_ptr<const Menu> EditorMenu() {
    auto toggle = Item(5, "Word Wrap", "Alt+Z", MenuItemType::Checkbox);
    toggle->Checked = true;
    auto hidden = Item(6, "Secret", "F9");
    hidden->Visible = false;
    return MenuOf({Sub(1, "&File", {Item(2, "Open", "CmdOrCtrl+O"), Item(3, "", "", MenuItemType::Separator),
                                    Item(4, "Reload", "F5"), toggle, hidden}),
                   Item(7, "Cut", "CmdOrCtrl+X")});
  }

  static void SendCommand(HWND hwnd, UINT id) { User32().SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

  wisp::testing::Watchdog watchdog_{"MenusTest"};
  AppClickRecorder app_;
  WinBackend backend_;
  std::vector<std::shared_ptr<NativeWindow>> made_;
};

TEST_F(MenusTest, MenuBarIsBuiltFromTheSnapshot) {
  auto handler = std::make_shared<ClickRecorder>();
  auto w = Make(handler);
  ASSERT_TRUE(w);
  w->SetMenu(EditorMenu());
  HWND hwnd = w->Hwnd();
  HMENU bar = User32().GetMenu(hwnd);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar, w->MenuBar());
  ASSERT_EQ(User32().GetMenuItemCount(bar), 2);
  EXPECT_EQ(TextAt(bar, 0), "&File");
  EXPECT_EQ(TextAt(bar, 1), "Cut\tCtrl+X");

  HMENU file = User32().GetSubMenu(bar, 0);
  ASSERT_NE(file, nullptr);
  // The hidden item is left out; the separator stays.
  ASSERT_EQ(User32().GetMenuItemCount(file), 4);
  EXPECT_EQ(TextAt(file, 0), "Open\tCtrl+O");
  EXPECT_NE(User32().GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR, 0u);
  EXPECT_EQ(TextAt(file, 2), "Reload\tF5");
  EXPECT_EQ(TextAt(file, 3), "Word Wrap\tAlt+Z");
  EXPECT_NE(User32().GetMenuState(file, 3, MF_BYPOSITION) & MF_CHECKED, 0u);

  // Every command item has its own id within the command range.
  std::vector<UINT> ids;
  for (int pos : {0, 2, 3}) ids.push_back(User32().GetMenuItemID(file, pos));
  ids.push_back(User32().GetMenuItemID(bar, 1));
  for (UINT id : ids) {
    EXPECT_GE(id, 1u);
    EXPECT_LE(id, kMaxMenuCommand);
  }
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
}

TEST_F(MenusTest, CommandsAndShortcutsReachTheWindowsHandler) {
  auto handler = std::make_shared<ClickRecorder>();
  auto w = Make(handler);
  ASSERT_TRUE(w);
  w->SetMenu(EditorMenu());
  HWND hwnd = w->Hwnd();
  HMENU file = User32().GetSubMenu(User32().GetMenu(hwnd), 0);

  SendCommand(hwnd, User32().GetMenuItemID(file, 0));  // Open
  // F5 bound by the menu bar: a key press in the window chooses Reload.
  User32().PostMessageW(hwnd, WM_KEYDOWN, VK_F5, 1);
  Pump();
  // F9 belongs to a hidden item: it binds nothing.
  User32().PostMessageW(hwnd, WM_KEYDOWN, VK_F9, 1);
  Pump();
  EXPECT_EQ(handler->clicks, (std::vector<int64_t>{2, 4}));
  EXPECT_TRUE(app_.clicks.empty());

  // Modifiers are part of the key: Ctrl+O is bound, O alone is not.
  handler->clicks.clear();
  EXPECT_TRUE(w->MenuKey('O', accelerator::kCtrl));
  EXPECT_FALSE(w->MenuKey('O', 0));
  EXPECT_EQ(handler->clicks, (std::vector<int64_t>{2}));
}

TEST_F(MenusTest, EditRolesArePerformedInThePageInsteadOfReported) {
  auto handler = std::make_shared<ClickRecorder>();
  auto w = Make(handler);
  ASSERT_TRUE(w);
  auto copy = Item(10, "Copy", "CmdOrCtrl+C");
  copy->Role = "copy";
  auto plain = Item(11, "Plain");
  w->SetMenu(MenuOf({copy, plain}));
  HMENU bar = User32().GetMenu(w->Hwnd());
  SendCommand(w->Hwnd(), User32().GetMenuItemID(bar, 0));
  SendCommand(w->Hwnd(), User32().GetMenuItemID(bar, 1));
  EXPECT_EQ(handler->clicks, (std::vector<int64_t>{11}));
}

TEST_F(MenusTest, UpdateMenuItemChangesLabelCheckAndEnabledInPlace) {
  auto handler = std::make_shared<ClickRecorder>();
  auto w = Make(handler);
  ASSERT_TRUE(w);
  w->SetMenu(EditorMenu());
  HMENU bar = User32().GetMenu(w->Hwnd());
  HMENU file = User32().GetSubMenu(bar, 0);

  auto reload = std::make_shared<MenuItem>(*Item(4, "Refresh", "Shift+F5"));
  reload->Enabled = false;
  reload->Checked = true;
  backend_.UpdateMenuItem(reload);
  EXPECT_EQ(User32().GetMenu(w->Hwnd()), bar) << "updated in place, not rebuilt";
  EXPECT_EQ(TextAt(file, 2), "Refresh\tShift+F5");
  UINT state = User32().GetMenuState(file, 2, MF_BYPOSITION);
  EXPECT_NE(state & MF_GRAYED, 0u);
  EXPECT_NE(state & MF_CHECKED, 0u);

  auto wrap = std::make_shared<MenuItem>(*Item(5, "Word Wrap", "Alt+Z", MenuItemType::Checkbox));
  wrap->Checked = false;
  backend_.UpdateMenuItem(wrap);
  EXPECT_EQ(User32().GetMenuState(file, 3, MF_BYPOSITION) & MF_CHECKED, 0u);

  // A disabled item's shortcut does nothing.
  User32().PostMessageW(w->Hwnd(), WM_KEYDOWN, VK_F5, 1);
  Pump();
  EXPECT_TRUE(handler->clicks.empty());
}

TEST_F(MenusTest, ApplicationMenuGoesToWindowsWithoutTheirOwn) {
  auto own = Make(std::make_shared<ClickRecorder>());
  auto plain = Make(std::make_shared<ClickRecorder>());
  auto frameless = Make(std::make_shared<ClickRecorder>(), true);
  ASSERT_TRUE(own && plain && frameless);
  own->SetMenu(MenuOf({Item(20, "Own")}));
  backend_.SetApplicationMenu(MenuOf({Item(21, "App")}));

  EXPECT_EQ(TextAt(User32().GetMenu(own->Hwnd()), 0), "Own");
  EXPECT_EQ(TextAt(User32().GetMenu(plain->Hwnd()), 0), "App");
  // A frameless window shows no bar but keeps the menu (and its shortcuts).
  EXPECT_EQ(User32().GetMenu(frameless->Hwnd()), nullptr);
  EXPECT_NE(frameless->MenuBar(), nullptr);

  // A window made afterwards gets it as well; an update reaches every copy.
  auto later = Make(std::make_shared<ClickRecorder>());
  ASSERT_TRUE(later);
  EXPECT_EQ(TextAt(User32().GetMenu(later->Hwnd()), 0), "App");
  backend_.UpdateMenuItem(Item(21, "Application"));
  EXPECT_EQ(TextAt(User32().GetMenu(plain->Hwnd()), 0), "Application");
  EXPECT_EQ(TextAt(User32().GetMenu(later->Hwnd()), 0), "Application");

  // Without a menu of its own the window falls back to the application menu.
  own->SetMenu(nullptr);
  EXPECT_EQ(TextAt(User32().GetMenu(own->Hwnd()), 0), "Application");

  // Removing the application menu removes the bars that showed it.
  backend_.SetApplicationMenu(nullptr);
  EXPECT_EQ(User32().GetMenu(plain->Hwnd()), nullptr);
}

// The menu loop reads the keys already queued: Down selects the first item,
// Down again the next, Return chooses it.
void QueueKeys(HWND hwnd, std::initializer_list<UINT> keys) {
  for (UINT vk : keys) {
    User32().PostMessageW(hwnd, WM_KEYDOWN, vk, 1);
    User32().PostMessageW(hwnd, WM_KEYUP, vk, 0xC0000001);
  }
}

TEST_F(MenusTest, PopupMenuReportsTheChosenItemAndForgetsItsIds) {
  auto handler = std::make_shared<ClickRecorder>();
  auto w = Make(handler);
  ASSERT_TRUE(w);
  w->Show();
  Pump();
  size_t before = backend_.Menus().Table().Size();
  QueueKeys(w->Hwnd(), {VK_DOWN, VK_DOWN, VK_RETURN});
  backend_.PopupMenu(MenuOf({Item(30, "First"), Item(31, "", "", MenuItemType::Separator), Item(32, "Second")}), w,
                     platform::Point{20, 20});
  EXPECT_EQ(handler->clicks, (std::vector<int64_t>{32}));
  EXPECT_EQ(backend_.Menus().Table().Size(), before);
}

TEST_F(MenusTest, FramelessWindowPopsItsMenuBarUpFromTheKeyboard) {
  auto handler = std::make_shared<ClickRecorder>();
  auto w = Make(handler, true);
  ASSERT_TRUE(w);
  w->SetMenu(EditorMenu());
  w->Show();
  Pump();
  HMENU bar = w->MenuBar();
  ASSERT_NE(bar, nullptr);
  QueueKeys(w->Hwnd(), {VK_DOWN, VK_DOWN, VK_RETURN});
  User32().SendMessageW(w->Hwnd(), WM_SYSCOMMAND, SC_KEYMENU, 0);
  EXPECT_EQ(handler->clicks, (std::vector<int64_t>{7}));  // Cut, the bar's second item
  // The bar's own items and submenu are untouched by the copy.
  EXPECT_EQ(User32().GetMenuItemCount(bar), 2);
  EXPECT_EQ(User32().GetMenuItemCount(User32().GetSubMenu(bar, 0)), 4);
}

TEST_F(MenusTest, ReplacedMenusGiveTheirIdsBack) {
  auto w = Make(std::make_shared<ClickRecorder>());
  ASSERT_TRUE(w);
  w->SetMenu(EditorMenu());
  size_t entries = backend_.Menus().Table().Size();
  EXPECT_EQ(entries, 4u);  // Open, Reload, Word Wrap, Cut
  for (int i = 0; i < 50; ++i) w->SetMenu(EditorMenu());
  EXPECT_EQ(backend_.Menus().Table().Size(), entries);
  w->Close();
  Pump();
  EXPECT_EQ(backend_.Menus().Table().Size(), 0u);
}

// A popup whose items are owner-drawn with looks of the table, as Windows 11
// builds them (the system under test reports an older build): ids 101 on.
HMENU OwnerDrawnPopup(WinMenus& menus, const std::vector<std::string>& labels) {
  HMENU popup = User32().CreatePopupMenu();
  uint32_t owner = menus.NewOwner();
  for (size_t i = 0; i < labels.size(); ++i) {
    std::wstring text = ToWide(labels[i]);
    if (labels[i].empty()) {
      User32().AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
    } else {
      User32().AppendMenuW(popup, MF_STRING, 101 + i, text.c_str());
    }
    MenuLook look;
    look.owner = owner;
    look.label = labels[i];
    look.separator = labels[i].empty();
    look.menu = reinterpret_cast<uintptr_t>(popup);
    look.pos = static_cast<int>(i);
    look.first = i == 0;
    look.last = i + 1 == labels.size();
    uint32_t data = menus.Table().AddLook(std::move(look));
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE;
    User32().GetMenuItemInfoW(popup, static_cast<UINT>(i), TRUE, &info);
    info.fMask = MIIM_FTYPE | MIIM_DATA;
    info.fType |= MFT_OWNERDRAW;
    info.dwItemData = data;
    User32().SetMenuItemInfoW(popup, static_cast<UINT>(i), TRUE, &info);
  }
  return popup;
}

TEST_F(MenusTest, TypedKeysChooseOrSelectOwnerDrawnItems) {
  auto w = Make(std::make_shared<ClickRecorder>());
  ASSERT_TRUE(w);
  w->Show();
  Pump();
  HWND hwnd = w->Hwnd();
  WinMenus& menus = backend_.Menus();
  HMENU popup = OwnerDrawnPopup(menus, {"&Open", "Save &As", "", "Print", "Print Preview", "Close"});
  User32().EnableMenuItem(popup, 105, MF_BYCOMMAND | MF_GRAYED);
  // In the menu loop: a key naming one item chooses it.
  struct Case {
    wchar_t key;
    UINT want;
  } cases[] = {
      {L'a', 102},
      {L'O', 101},  // case does not matter
      {L'c', 106},  // no mnemonic: the first letter
  };
  for (const auto& c : cases) {
    User32().PostMessageW(hwnd, WM_CHAR, c.key, 1);
    // Anything left over closes the menu.
    User32().PostMessageW(hwnd, WM_KEYDOWN, VK_ESCAPE, 1);
    UINT got = menus.Track(popup, hwnd, 40, 40, 0);
    EXPECT_EQ(got, c.want) << static_cast<char>(c.key);
    Pump();
  }
  // A key naming several items selects the first (the native rule tests
  // cover the turn-taking from a highlighted item).
  auto answer = [&](wchar_t key) { return menus.MenuChar(MAKEWPARAM(key, MF_POPUP), reinterpret_cast<LPARAM>(popup)); };
  EXPECT_EQ(answer(L'p'), std::optional<LRESULT>(MAKELRESULT(3, MNC_SELECT)));
  EXPECT_EQ(answer(L'A'), std::optional<LRESULT>(MAKELRESULT(1, MNC_EXECUTE)));
  EXPECT_EQ(answer(L'S'), std::nullopt);  // "Save &As" is named by its mnemonic only
  EXPECT_EQ(answer(L'x'), std::nullopt);  // nothing named: the system beeps
  // The table answers only for its own menus.
  HMENU plain = User32().CreatePopupMenu();
  User32().AppendMenuW(plain, MF_STRING, 1, L"Close");
  EXPECT_EQ(menus.MenuChar(MAKEWPARAM(L'c', MF_POPUP), reinterpret_cast<LPARAM>(plain)), std::nullopt);
  User32().DestroyMenu(plain);
  User32().DestroyMenu(popup);
}

// A pixel's colour without its alpha byte, which GDI's fills clear.
uint32_t Rgb(uint32_t pixel) { return pixel & 0xFFFFFF; }

TEST_F(MenusTest, DarkMenuBarIsPaintedWithTheBarColours) {
  auto w = Make(std::make_shared<ClickRecorder>());
  ASSERT_TRUE(w);
  w->SetMenu(EditorMenu());
  w->Show();
  Pump();
  HWND hwnd = w->Hwnd();
  HMENU bar = w->MenuBar();
  ASSERT_EQ(User32().GetMenu(hwnd), bar);
  RECT window{};
  User32().GetWindowRect(hwnd, &window);
  MenuCanvas canvas(nullptr, window.right - window.left, window.bottom - window.top);
  ASSERT_TRUE(canvas.Ok());
  MENUBARINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(User32().GetMenuBarInfo(hwnd, OBJID_MENU, 0, &info));
  const int bar_x = (info.rcBar.left + info.rcBar.right) / 2 - window.left;
  const int bar_y = (info.rcBar.top + info.rcBar.bottom) / 2 - window.top;

  auto draw_item = [&](UINT state) {
    UahDrawMenuItem item{};
    item.dis.CtlType = ODT_MENU;
    item.dis.itemState = state;
    item.dis.hDC = canvas.Dc();
    item.dis.rcItem = RECT{0, 0, 60, 20};
    item.menu = UahMenu{bar, canvas.Dc(), 0};
    item.item.position = 0;
    canvas.Fill(0x123456);
    return User32().SendMessageW(hwnd, kUahDrawMenuItem, 0, reinterpret_cast<LPARAM>(&item));
  };

  // Light on Windows 10: the system's own bar.
  backend_.Menus().ApplyTheme(false);
  canvas.Fill(0x123456);
  UahMenu whole{bar, canvas.Dc(), 0};
  User32().SendMessageW(hwnd, kUahDrawMenu, 0, reinterpret_cast<LPARAM>(&whole));
  EXPECT_EQ(Rgb(canvas.Raw(bar_x, bar_y)), Rgb(OpaquePixel(0x123456)));

  backend_.Menus().ApplyTheme(true);
  EXPECT_EQ(User32().SendMessageW(hwnd, kUahDrawMenu, 0, reinterpret_cast<LPARAM>(&whole)), TRUE);
  EXPECT_EQ(Rgb(canvas.Raw(bar_x, bar_y)), Rgb(OpaquePixel(0x202020)));
  struct Case {
    UINT state;
    uint32_t fill;
  } cases[] = {{0, 0x202020}, {ODS_HOTLIGHT, 0x363636}, {ODS_SELECTED, 0x4D4D4D}, {ODS_SELECTED | ODS_GRAYED, 0x202020}};
  for (const auto& c : cases) {
    EXPECT_EQ(draw_item(c.state), TRUE);
    EXPECT_EQ(Rgb(canvas.Raw(1, 1)), Rgb(OpaquePixel(c.fill))) << "state " << c.state;
    EXPECT_EQ(Rgb(canvas.Raw(70, 1)), Rgb(OpaquePixel(0x123456))) << "outside the item";
  }
  backend_.Menus().ApplyTheme(false);
}

TEST_F(MenusTest, MenuLoopTakesTheKeyboardFromAnotherThreadsChildAndGivesItBack) {
  auto w = Make(std::make_shared<ClickRecorder>());
  ASSERT_TRUE(w);
  w->Show();
  Pump();
  HWND hwnd = w->Hwnd();
  User32().SetForegroundWindow(hwnd);
  User32().SetFocus(hwnd);
  Pump();
  // The browser's input window: a child made by another thread that shares
  // this thread's input state.
  std::atomic<HWND> child{nullptr};
  std::atomic<bool> done{false};
  const DWORD ui_thread = GetCurrentThreadId();
  std::thread browser([&] {
    User32().AttachThreadInput(GetCurrentThreadId(), ui_thread, TRUE);
    HWND c = User32().CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, hwnd, nullptr,
                                      nullptr, nullptr);
    User32().SetFocus(c);
    child = c;
    MSG msg;
    while (!done) {
      while (User32().PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) User32().DispatchMessageW(&msg);
      Sleep(1);
    }
    User32().DestroyWindow(c);
  });
  while (!child) {
    Pump();
    Sleep(1);
  }
  EXPECT_EQ(User32().GetFocus(), child.load());

  User32().SendMessageW(hwnd, WM_ENTERMENULOOP, FALSE, 0);
  EXPECT_EQ(User32().GetFocus(), hwnd);
  // Focus on the window itself (same thread): nothing to take.
  EXPECT_FALSE(TakeKeyboardForMenus(hwnd));
  User32().SendMessageW(hwnd, WM_EXITMENULOOP, FALSE, 0);
  // The page gets the keyboard back through its controller; there is none
  // here, so the focus stays with the window.
  EXPECT_EQ(User32().GetFocus(), hwnd);
  done = true;
  // The child's destruction notifies the window: keep its messages flowing.
  while (User32().IsWindow(child)) {
    Pump();
    Sleep(1);
  }
  browser.join();
}

TEST_F(MenusTest, RightToLeftMenusAreLaidOutFromTheRight) {
  auto w = Make(std::make_shared<ClickRecorder>());
  ASSERT_TRUE(w);
  auto rtl = std::make_shared<Menu>(*EditorMenu());
  rtl->RightToLeft = true;
  w->SetMenu(rtl);
  HMENU bar = w->MenuBar();
  ASSERT_NE(bar, nullptr);
  auto type_of = [](HMENU menu, UINT pos) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE;
    User32().GetMenuItemInfoW(menu, pos, TRUE, &info);
    return info.fType;
  };
  HMENU file = User32().GetSubMenu(bar, 0);
  ASSERT_NE(file, nullptr);
  // The bar, and the submenu that inherits the direction, separators included.
  for (auto [menu, count] : {std::pair{bar, 2}, std::pair{file, 4}}) {
    ASSERT_EQ(User32().GetMenuItemCount(menu), count);
    for (int pos = 0; pos < count; ++pos)
      EXPECT_NE(type_of(menu, static_cast<UINT>(pos)) & MFT_RIGHTORDER, 0u) << "item " << pos;
  }
  w->SetMenu(EditorMenu());
  EXPECT_EQ(type_of(w->MenuBar(), 0) & MFT_RIGHTORDER, 0u);
}

}  // namespace
}  // namespace wisp::windows
