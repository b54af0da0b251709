#pragma once
// Native Win32 menus made from the contract's menu snapshots: menu bars of
// windows (with their keyboard accelerators), one-use popups, the commands
// their items send, and the process-wide dark or light popup menus.
//
// The table of command ids and what the ids stand for is menu_table.h; the
// numbers (sizes, colours) are menu_metrics.h. menus.cpp builds and runs
// menus; menu_paint.cpp measures and paints owner-drawn items. Menu bars are
// drawn by the system; on Windows 11 popup items are owner-drawn in the
// Windows 11 style, on Windows 10 the system draws them.
//
// UI thread only.

#include "base/system_dlls.h"  // first: <windows.h>, without its clashing macros

#include <cstdint>
#include <memory>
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
  ~WinMenus() { DropFonts(); }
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
  // The menu fonts follow the system's metrics and text scale: dropped on a
  // settings change, made again on the next use.
  void DropFonts();

  MenuTable& Table() { return table_; }

 private:
  void Append(HMENU menu, const platform::MenuItem& item, bool bar, uint32_t owner, AccelTable* accels, UINT dpi);

  struct Fonts {
    HFONT text = nullptr, accel = nullptr, glyphs = nullptr;
    bool fluent = false;  // the glyph font is "Segoe Fluent Icons"
  };
  const Fonts& FontsAt(UINT dpi);

  WinBackend& b_;
  MenuTable table_;
  int open_popups_ = 0;
  bool dark_ = false;
  std::unordered_map<UINT, Fonts> fonts_;
  MenuExtraWidth extra_;
};

// The accelerator modifiers now held (accelerator::Modifier bits).
uint8_t CurrentModifiers();

}  // namespace wisp::windows
