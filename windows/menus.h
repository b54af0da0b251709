#pragma once
// Native Win32 menus made from the contract's menu snapshots: menu bars of
// windows (with their keyboard accelerators), one-use popups, the commands
// their items send, and the process-wide dark or light popup menus.
//
// The table of command ids and what the ids stand for is menu_table.h; the
// numbers (sizes, colours) are menu_metrics.h. menus.cpp builds and runs
// menus; menu_paint.cpp measures and paints owner-drawn items; menu_bar.cpp
// paints the dark and Windows 11 menu bar; menu_glass.cpp dresses the
// system's popup-menu windows (rounded corners, border, acrylic backdrop).
// On Windows 11 popup items are owner-drawn in the Windows 11 style, on
// Windows 10 the system draws them (dark through the process's app mode).
//
// UI thread only.

#include "base/system_dlls.h"  // first: <windows.h>, without its clashing macros

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/menu.h"
#include "windows/menu_metrics.h"
#include "windows/menu_table.h"

namespace wisp::windows {

class WinBackend;

// What a menu command needs from a native window.
class MenuCommandTarget {
 public:
  virtual ~MenuCommandTarget() = default;
  // Performs an edit role ("copy", "paste", "bold", ...) in the window's
  // focused page or content; false when the window does not perform it.
  virtual bool PerformEditRole(const std::string& role) = 0;
  // Reports a click of contract item `uid` to the window's handler.
  virtual void ReportMenuClick(int64_t uid) = 0;
};

class WinMenus {
 public:
  explicit WinMenus(WinBackend& backend) : b_(backend) {}
  ~WinMenus();
  WinMenus(const WinMenus&) = delete;
  WinMenus& operator=(const WinMenus&) = delete;

  // A menu bar (`bar`) or popup of `menu`'s visible items, its command items
  // registered for `owner`; menu bars fill `accels` with their keys.
  HMENU Build(const platform::Menu& menu, bool bar, uint32_t owner, AccelTable* accels, UINT dpi);
  uint32_t NewOwner() { return table_.NewOwner(); }
  // Forgets `owner`'s items and destroys `menu` (and its submenus) when given.
  void Drop(uint32_t owner, HMENU menu);

  // Updates label, shortcut, enabled and checked state of every native item
  // standing for `item`.
  void UpdateItem(const platform::MenuItem& item);

  // Shows `menu` at the screen point and returns the chosen command id (0
  // for none). `owner` receives the menu's messages.
  UINT Track(HMENU menu, HWND owner, int x, int y, UINT flags);
  // The popup-menu hook (Windows 11): on for the time of a tracked popup or
  // a menu loop (WM_ENTERMENULOOP to WM_EXITMENULOOP); nested calls count.
  void HookOn();
  void HookOff();
  bool PopupOpen() const { return open_popups_ > 0; }

  // A command chosen from a menu of `window` (null: the application's).
  void Command(uint16_t id, MenuCommandTarget* window);

  // Makes every item of `popup` owner-drawn (Windows 11 only), each with its
  // own look for `owner`; for popups whose items were copied from elsewhere.
  void OwnerDrawItems(HMENU popup, uint32_t owner, UINT dpi);

  // WM_INITMENUPOPUP: edit items are enabled unless the application disabled them.
  void EnableEditItems(HMENU menu);

  // Switches the process's popup menus to dark or light where the system can,
  // and paints owner-drawn items in that theme.
  void ApplyTheme(bool dark);

  // WM_MEASUREITEM and WM_DRAWITEM of owner-drawn menu items
  // (menu_paint.cpp); false when the item is not one of this table's.
  bool Measure(MEASUREITEMSTRUCT* m);
  bool Draw(const DRAWITEMSTRUCT* d);
  // WM_MENUCHAR: a key pressed in an owner-drawn menu of this table chooses
  // or selects the item it names; none leaves the key to the system.
  std::optional<LRESULT> MenuChar(WPARAM wp, LPARAM lp);
  // The menu bar's messages (WM_UAHDRAWMENU, WM_UAHDRAWMENUITEM,
  // WM_UAHMEASUREMENUITEM, WM_NCPAINT, WM_NCACTIVATE) while the backend
  // draws the bar of `hwnd` (menu_bar.cpp); none: the system's handling.
  std::optional<LRESULT> BarMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  // The menu fonts follow the system's metrics and text scale: dropped on a
  // settings change, made again on the next use.
  void DropFonts();

  MenuTable& Table() { return table_; }

 private:
  HMENU BuildMenu(const platform::Menu& menu, bool bar, bool rtl, uint32_t owner, AccelTable* accels, UINT dpi);
  void Append(HMENU menu, const platform::MenuItem& item, bool bar, bool rtl, uint32_t owner, AccelTable* accels,
              UINT dpi);

  struct Fonts {
    HFONT text = nullptr, accel = nullptr, glyphs = nullptr;
    HFONT bar = nullptr;  // the system menu font itself (menu-bar items)
    bool fluent = false;  // the glyph font is "Segoe Fluent Icons"
  };
  const Fonts& FontsAt(UINT dpi);
  // A solid brush of a COLORREF; brushes live as long as the menus.
  HBRUSH Brush(uint32_t color);
  // The menu bar's item (menu_bar.cpp).
  void DrawBarItem(HWND hwnd, const void* uah_item, const MenuBarColors& colors, UINT dpi);

  // One subclassed popup-menu window (menu_glass.cpp).
  struct MenuWindow {
    WNDPROC proc = nullptr;  // its previous window procedure
    HMENU menu = nullptr;    // the menu it shows, as last asked
    bool glass = false;      // acrylic backdrop on
    HBRUSH border = nullptr; // the non-client border's brush, or none
    Tint veil;
    bool popup = false;      // belongs to a menu opened by Track
  };
  static LRESULT CALLBACK HookProc(int code, WPARAM wp, LPARAM lp);
  static LRESULT CALLBACK MenuWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  void AdoptMenuWindow(HWND hwnd);
  void Dress(HWND hwnd, MenuWindow& mw);
  void PaintMenuFrame(HWND hwnd, const MenuWindow& mw);
  // A menu window showing `menu` has the acrylic backdrop.
  bool GlassShown(uintptr_t menu) const;

  WinBackend& b_;
  MenuTable table_;
  int open_popups_ = 0;
  bool dark_ = false;
  std::unordered_map<UINT, Fonts> fonts_;
  std::unordered_map<uint32_t, HBRUSH> brushes_;
  MenuExtraWidth extra_;
  HHOOK hook_ = nullptr;
  int hook_depth_ = 0;
  bool glass_ = false;  // decided when the hook goes on
  std::unordered_map<HWND, MenuWindow> menu_windows_;
};

// Whether high contrast is on, and whether the system hides keyboard cues
// (underlined mnemonics) until the keyboard is used.
bool HighContrastOn();
bool KeyboardCuesHidden();
// The menu palette now: dark or light, or the system colours in high contrast.
MenuPalette CurrentMenuPalette(bool dark);

// Keyboard hand-over around menu loops. A web view's input window belongs to
// the browser's thread; while it has the focus, the menu loop of this thread
// would not see the keys. Moves the focus to the top-level `window` when a
// window of another thread inside it holds it; true when it did.
bool TakeKeyboardForMenus(HWND window);

// The system's own menu-bar painting messages, which a window may answer to
// draw its bar itself.
inline constexpr UINT kUahDrawMenu = 0x91;
inline constexpr UINT kUahDrawMenuItem = 0x92;
inline constexpr UINT kUahMeasureMenuItem = 0x94;

// The accelerator modifiers now held (accelerator::Modifier bits).
uint8_t CurrentModifiers();

}  // namespace wisp::windows
