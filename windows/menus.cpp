/*
 * Turns platform menus into Win32 menus and serves them afterwards. WinMenus builds bars and
 * popups recursively and registers each command item in its MenuTable under a command id; on
 * Windows 11 popups each item also gets an owner-drawn look. Later calls find items by command id
 * or contract ID to update their text and state, route a chosen id to a window or to the handler,
 * answer WM_MENUCHAR for owner-drawn menus, and drop an owner's items together. Track runs a popup
 * modally between HookOn and HookOff. The free functions read system settings that menu drawing
 * and keyboard handling use.
 */
#include "windows/menus.h"

#include <vector>

#include "accelerator/accelerator.h"
#include "base/utf.h"
#include "windows/backend_impl.h"
#include "windows/com.h"
#include "windows/menu_metrics.h"

namespace wisp::windows {

namespace {

// Reads the item's current type flags and ORs `bits` into them, so flags already set, such as
// separator or radio-check, survive. When the item cannot be read, nothing is written. by_position
// chooses between a position and a command id.
void AddTypeBits(HMENU menu, UINT item, BOOL by_position, UINT bits) {
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE;
  if (!User32().GetMenuItemInfoW(menu, item, by_position, &info)) return;
  info.fType |= bits;
  User32().SetMenuItemInfoW(menu, item, by_position, &info);
}

// Folds a key or mnemonic the way the system compares them (case-insensitive,
// by the user's language); characters outside the basic plane stay as they are.
char32_t FoldKey(char32_t c) {
  // 0 stays 0, so an item without a mnemonic never matches a key; code points above 0xFFFF do not
  // fit the single UTF-16 unit CharUpperW takes.
  if (c == 0 || c > 0xFFFF) return c;
  // CharUpperW takes a single character in the low word of its argument.
  auto folded = reinterpret_cast<uintptr_t>(User32().CharUpperW(reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(c))));
  // The result comes back the same way, with the folded character in the low word.
  return static_cast<char32_t>(folded & 0xFFFF);
}

}  // namespace

// Removes a hook still installed by an open popup, then frees the fonts and every cached brush.
WinMenus::~WinMenus() {
  if (hook_) User32().UnhookWindowsHookEx(hook_);
  DropFonts();
  for (auto& [color, brush] : brushes_) Gdi32().DeleteObject(brush);
}

// The menu's own RightToLeft seeds the direction that its submenus inherit.
HMENU WinMenus::Build(const platform::Menu& menu, bool bar, uint32_t owner, AccelTable* accels, UINT dpi) {
  return BuildMenu(menu, bar, menu.RightToLeft, owner, accels, dpi);
}

HMENU WinMenus::BuildMenu(const platform::Menu& menu, bool bar, bool rtl, uint32_t owner, AccelTable* accels,
                          UINT dpi) {
  const auto& user32 = User32();
  HMENU h = bar ? user32.CreateMenu() : user32.CreatePopupMenu();
  if (!h) return nullptr;
  // A submenu follows the direction of the menu it opens from.
  rtl = rtl || menu.RightToLeft;
  // Only popups are owner-drawn, and only with Windows 11 menus. The column flags are computed
  // once, so every look of this menu shares them; a bar never gets an icon column.
  const bool drawn = !bar && IsWindows11Menus(OsBuild());
  const bool column = HasCheckColumn(menu), icons = !bar && HasIconColumn(menu);
  std::vector<uint32_t> looks;
  for (const auto& item : menu.Items) {
    if (!item || !item->Visible) continue;
    // The count is taken before Append to know the new item's position. If Append added nothing (a
    // failed submenu, no free id, a failed AppendMenuW), the count is unchanged and the item is
    // skipped.
    int pos = user32.GetMenuItemCount(h);
    Append(h, *item, bar, rtl, owner, accels, dpi);
    if (user32.GetMenuItemCount(h) == pos) continue;
    // Right-to-left menus lay their items out from the right (a menu bar too)
    // and open their submenus to the left.
    if (rtl) AddTypeBits(h, static_cast<UINT>(pos), TRUE, MFT_RIGHTORDER);
    if (!drawn) continue;
    MenuLook look;
    look.owner = owner;
    look.label = MenuLabel(*item);
    // An item that opens a submenu shows no shortcut text.
    look.accel = item->Submenu ? std::string() : ShortcutText(*item);
    look.separator = item->Type == platform::MenuItemType::Separator;
    look.submenu = item->Submenu != nullptr;
    look.radio = item->Type == platform::MenuItemType::Radio;
    look.column = column;
    look.icon = item->Icon;
    look.icons = icons;
    look.rtl = rtl;
    look.menu = reinterpret_cast<uintptr_t>(h);
    look.pos = pos;
    look.dpi = dpi;
    // The draw and measure messages bring `data` back as the item data; `looks` remembers the
    // values so the first and last drawn items can be marked.
    uint32_t data = table_.AddLook(std::move(look));
    looks.push_back(data);
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE;
    user32.GetMenuItemInfoW(h, static_cast<UINT>(pos), TRUE, &info);
    // The separator and radio-check bits stay: the system still treats the
    // items as such (keyboard navigation skips separators).
    info.fMask = MIIM_FTYPE | MIIM_DATA;
    info.fType |= MFT_OWNERDRAW;
    info.dwItemData = data;
    user32.SetMenuItemInfoW(h, static_cast<UINT>(pos), TRUE, &info);
    // GetMenuItemID gives -1 for a submenu item, so only command items link their entry to the
    // look, which UpdateItem then uses.
    UINT id = user32.GetMenuItemID(h, pos);
    if (id != static_cast<UINT>(-1) && id <= kMaxMenuCommand) {
      if (MenuEntry* e = table_.Find(static_cast<uint16_t>(id))) e->look = data;
    }
  }
  // first and last go to the first and last items actually added, not to the ends of menu.Items,
  // which may be hidden.
  if (!looks.empty()) {
    table_.Look(looks.front())->first = true;
    table_.Look(looks.back())->last = true;
  }
  return h;
}

void WinMenus::Append(HMENU menu, const platform::MenuItem& item, bool bar, bool rtl, uint32_t owner,
                      AccelTable* accels, UINT dpi) {
  const auto& user32 = User32();
  // Separators get no entry and no command id.
  if (item.Type == platform::MenuItemType::Separator) {
    user32.AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    return;
  }
  if (item.Submenu) {
    // The submenu is built first and attached by its handle; if attaching fails, it is destroyed
    // here so that it is not left without a parent.
    HMENU sub = BuildMenu(*item.Submenu, false, rtl, owner, accels, dpi);
    if (!sub) return;
    UINT flags = MF_POPUP | MF_STRING | (item.Enabled ? 0 : MF_GRAYED);
    std::wstring text = ToWide(MenuLabel(item));
    if (!user32.AppendMenuW(menu, flags, reinterpret_cast<UINT_PTR>(sub), text.c_str())) user32.DestroyMenu(sub);
    return;
  }
  MenuEntry entry;
  entry.uid = item.ID;
  entry.role = item.Role;
  entry.owner = owner;
  entry.menu = reinterpret_cast<uintptr_t>(menu);
  entry.radio = item.Type == platform::MenuItemType::Radio;
  entry.accel = ShortcutText(item);
  entry.native = item.Native;
  entry.disabled = !item.Enabled;
  entry.dpi = dpi;
  // The entry keeps role, accel, native and disabled, so Command and EnableEditItems can act from
  // the id alone.
  uint16_t id = table_.Add(std::move(entry));
  if (id == 0) return;  // every command id is in use: the item cannot be chosen, so it is left out
  UINT flags = MF_STRING | (item.Enabled ? 0 : MF_GRAYED) | (item.Checked ? MF_CHECKED : 0);
  std::wstring text = ToWide(CommandText(item));
  user32.AppendMenuW(menu, flags, id, text.c_str());
  // The item is addressed by its command id (FALSE), which is unique, rather than by position.
  if (item.Type == platform::MenuItemType::Radio) AddTypeBits(menu, id, FALSE, MFT_RADIOCHECK);
  if (accels) {
    if (auto key = AccelKeyOf(item)) accels->emplace(*key, id);  // the first item with a key keeps it
  }
}

// Makes the items of an existing popup owner-drawn by reading each item's text and type back. No
// check-column or icon information is set, and first and last go by position.
void WinMenus::OwnerDrawItems(HMENU popup, uint32_t owner, UINT dpi) {
  if (!IsWindows11Menus(OsBuild())) return;
  const auto& user32 = User32();
  int count = user32.GetMenuItemCount(popup);
  for (int pos = 0; pos < count; ++pos) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_SUBMENU | MIIM_STRING;
    // The first call, without a buffer, only reports the text length in cch, without the
    // terminator. The buffer gets room for the terminator, a second call fills it, and resize
    // trims it to the copied length.
    if (!user32.GetMenuItemInfoW(popup, static_cast<UINT>(pos), TRUE, &info)) continue;
    std::wstring text(info.cch + 1, L'\0');
    info.dwTypeData = text.data();
    info.cch += 1;
    user32.GetMenuItemInfoW(popup, static_cast<UINT>(pos), TRUE, &info);
    text.resize(info.cch);
    MenuLook look;
    look.owner = owner;
    std::string label = FromWide(text);
    // The text after the first tab becomes the shortcut column; without a tab the whole text is
    // the label.
    size_t tab = label.find('\t');
    look.label = label.substr(0, tab);
    if (tab != std::string::npos) look.accel = label.substr(tab + 1);
    look.separator = (info.fType & MFT_SEPARATOR) != 0;
    look.submenu = info.hSubMenu != nullptr;
    look.rtl = (info.fType & MFT_RIGHTORDER) != 0;
    look.menu = reinterpret_cast<uintptr_t>(popup);
    look.pos = pos;
    look.dpi = dpi;
    look.first = pos == 0;
    look.last = pos == count - 1;
    uint32_t data = table_.AddLook(std::move(look));
    info.fMask = MIIM_FTYPE | MIIM_DATA;
    info.fType |= MFT_OWNERDRAW;
    info.dwItemData = data;
    user32.SetMenuItemInfoW(popup, static_cast<UINT>(pos), TRUE, &info);
  }
}

// The table forgets the owner's entries and looks, which makes their command ids reusable, and its
// bitmaps are deleted here. menu may be null, which drops only the table side.
void WinMenus::Drop(uint32_t owner, HMENU menu) {
  for (uintptr_t bmp : table_.DropOwner(owner)) Gdi32().DeleteObject(reinterpret_cast<HGDIOBJ>(bmp));
  if (menu) User32().DestroyMenu(menu);  // destroys its submenus too
}

// A contract item can appear in several menus, so every id standing for item.ID is updated. The
// entry's fields are kept in step so that Command and EnableEditItems see the new role and
// disabled state.
void WinMenus::UpdateItem(const platform::MenuItem& item) {
  const auto& user32 = User32();
  std::wstring text = ToWide(CommandText(item));
  for (uint16_t id : table_.IdsOf(item.ID)) {
    MenuEntry* e = table_.Find(id);
    HMENU menu = reinterpret_cast<HMENU>(e->menu);
    e->accel = ShortcutText(item);
    e->disabled = !item.Enabled;
    e->role = item.Role;
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING | MIIM_STATE;
    if (MenuLook* look = e->look ? table_.Look(e->look) : nullptr) {
      // An owner-drawn item keeps its text in its look; the item's own
      // string field is not used.
      look->label = MenuLabel(item);
      look->accel = e->accel;
      // With MIIM_STRING left out of the mask, the text set below is ignored for owner-drawn items
      // and only the state changes.
      info.fMask = MIIM_STATE;
    }
    info.dwTypeData = text.data();
    info.fState = (item.Enabled ? MFS_ENABLED : MFS_GRAYED) | (item.Checked ? MFS_CHECKED : MFS_UNCHECKED);
    // The item is addressed by command id within the menu that holds the entry.
    user32.SetMenuItemInfoW(menu, id, FALSE, &info);
  }
}

// TPM_RETURNCMD makes TrackPopupMenuEx return the chosen id (0 when the menu is dismissed) instead
// of posting WM_COMMAND, so the caller dispatches it. open_popups_ counts the popups open while
// the hook is on.
UINT WinMenus::Track(HMENU menu, HWND owner, int x, int y, UINT flags) {
  const auto& user32 = User32();
  // A menu owned by a background window would not close when the user clicks
  // elsewhere.
  user32.SetForegroundWindow(owner);
  HookOn();
  ++open_popups_;
  UINT id = static_cast<UINT>(
      user32.TrackPopupMenuEx(menu, flags | TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, owner, nullptr));
  // Lets the owner's queue run once, so the next click on the window after a
  // dismissed menu is not lost.
  user32.PostMessageW(owner, WM_NULL, 0, 0);
  --open_popups_;
  HookOff();
  return id;
}

// The low word of wp carries the typed character; lp is the menu handle.
std::optional<LRESULT> WinMenus::MenuChar(WPARAM wp, LPARAM lp) {
  HMENU menu = reinterpret_cast<HMENU>(lp);
  if (!menu) return std::nullopt;
  // Only owner-drawn menus: the system matches the text of the others itself.
  std::vector<MenuLook*> looks = table_.LooksOf(reinterpret_cast<uintptr_t>(menu));
  if (looks.empty()) return std::nullopt;
  const auto& user32 = User32();
  int count = user32.GetMenuItemCount(menu);
  if (count <= 0) return std::nullopt;
  std::vector<MenuCharItem> items(static_cast<size_t>(count));
  int current = -1;
  for (int pos = 0; pos < count; ++pos) {
    UINT state = user32.GetMenuState(menu, static_cast<UINT>(pos), MF_BYPOSITION);
    // An item whose state cannot be read keeps enabled set and key 0, so it never matches.
    if (state == static_cast<UINT>(-1)) continue;
    if (state & MF_HILITE) current = pos;
    // Both grayed and disabled items count as not enabled: they can be selected but never
    // executed.
    items[static_cast<size_t>(pos)].enabled = (state & (MF_GRAYED | MF_DISABLED)) == 0;
  }
  for (MenuLook* look : looks) {
    if (look->separator || look->pos < 0 || look->pos >= count) continue;
    // Keys are folded the same way as the typed character, so "&file" gives 'f', which folds to
    // 'F' and matches both 'f' and 'F'.
    items[static_cast<size_t>(look->pos)].key = FoldKey(MnemonicOf(look->label));
  }
  MenuCharAnswer answer = MatchMenuChar(items, FoldKey(LOWORD(wp)), current);
  switch (answer.action) {
    case MenuCharAction::kExecute:
      // MAKELRESULT puts the position in the low word and the action in the high word.
      return MAKELRESULT(answer.pos, MNC_EXECUTE);
    case MenuCharAction::kSelect:
      return MAKELRESULT(answer.pos, MNC_SELECT);
    case MenuCharAction::kIgnore:
      break;
  }
  return std::nullopt;  // the system's answer: a beep
}

// Brushes are cached per COLORREF until destruction. A failed creation is not cached, so the next
// call tries again, and null is returned.
HBRUSH WinMenus::Brush(uint32_t color) {
  auto it = brushes_.find(color);
  if (it != brushes_.end()) return it->second;
  HBRUSH brush = Gdi32().CreateSolidBrush(color);
  if (brush) brushes_.emplace(color, brush);
  return brush;
}

// uid and role are copied so that they do not depend on e staying valid while window or handler
// code runs.
void WinMenus::Command(uint16_t id, MenuCommandTarget* window) {
  MenuEntry* e = table_.Find(id);
  if (!e) return;
  int64_t uid = e->uid;
  std::string role = e->role;
  // With no target given, the foreground window is used if it is one of the backend's windows and
  // a MenuCommandTarget; otherwise the click goes to the handler.
  if (!window) {
    HWND fg = User32().GetForegroundWindow();
    for (auto& [hwnd, target] : b_.Windows()) {
      if (hwnd == fg) window = dynamic_cast<MenuCommandTarget*>(target);
    }
  }
  if (window) {
    // An edit role is first offered to the window; the click is reported by uid only when the
    // window does not perform it.
    if (EditCommandOf(role) && window->PerformEditRole(role)) return;
    window->ReportMenuClick(uid);
    return;
  }
  if (auto* h = b_.Handler()) h->MenuItemClicked(uid);
}

// Sets the enabled state of edit-role items from their entries' disabled flag; submenu items (-1)
// and other roles are left as they are.
void WinMenus::EnableEditItems(HMENU menu) {
  const auto& user32 = User32();
  int count = user32.GetMenuItemCount(menu);
  for (int pos = 0; pos < count; ++pos) {
    UINT id = user32.GetMenuItemID(menu, pos);
    if (id == static_cast<UINT>(-1) || id > kMaxMenuCommand) continue;
    MenuEntry* e = table_.Find(static_cast<uint16_t>(id));
    if (!e || !EditCommandOf(e->role)) continue;
    user32.EnableMenuItem(menu, id, MF_BYCOMMAND | (e->disabled ? MF_GRAYED : MF_ENABLED));
  }
}

// dark_ is stored before the build check, so it is recorded even where popups cannot turn dark.
// The static handle is loaded once per process and kept.
void WinMenus::ApplyTheme(bool dark) {
  dark_ = dark;
  if (!HasDarkPopupMenus(OsBuild())) return;
  // uxtheme exports these by ordinal only: 135 sets the process's preferred
  // app mode, 136 makes the menus pick it up. Missing on some builds: menus
  // then stay light.
  static HMODULE uxtheme = LoadLibraryExW(L"uxtheme.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!uxtheme) return;
  using SetPreferredAppMode = int(WINAPI*)(int);
  using FlushMenuThemes = void(WINAPI*)();
  auto set = reinterpret_cast<SetPreferredAppMode>(
      reinterpret_cast<void*>(GetProcAddress(uxtheme, MAKEINTRESOURCEA(135))));
  auto flush =
      reinterpret_cast<FlushMenuThemes>(reinterpret_cast<void*>(GetProcAddress(uxtheme, MAKEINTRESOURCEA(136))));
  if (set) set(PreferredAppMode(dark));
  if (flush) flush();
}

// A failed query counts as high contrast off.
bool HighContrastOn() {
  HIGHCONTRASTW hc{};
  hc.cbSize = sizeof hc;
  return User32().SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0) && (hc.dwFlags & HCF_HIGHCONTRASTON);
}

MenuPalette CurrentMenuPalette(bool dark) {
  const auto& user32 = User32();
  MenuSysColors sys{user32.GetSysColor(COLOR_MENU), user32.GetSysColor(COLOR_HIGHLIGHT),
                    user32.GetSysColor(COLOR_MENUTEXT), user32.GetSysColor(COLOR_HIGHLIGHTTEXT),
                    user32.GetSysColor(COLOR_GRAYTEXT)};
  return MenuPaletteFor(dark, HighContrastOn(), sys);
}

// cues starts TRUE, so a failed query counts as cues shown.
bool KeyboardCuesHidden() {
  BOOL cues = TRUE;
  User32().SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &cues, 0);
  return !cues;
}

// Takes focus from a child window run by another thread so that menu keys reach `window`. It does
// nothing when nothing is focused, when `window` already has focus, when the focused window is not
// a child, or when it runs on this thread. The result says whether `window` now has focus.
bool TakeKeyboardForMenus(HWND window) {
  const auto& user32 = User32();
  HWND focus = user32.GetFocus();
  if (!focus || focus == window || !user32.IsChild(window, focus)) return false;
  if (user32.GetWindowThreadProcessId(focus, nullptr) == GetCurrentThreadId()) return false;
  user32.SetFocus(window);
  return user32.GetFocus() == window;
}

// The high bit of GetKeyState means the key is down; either Windows key sets kSuper.
uint8_t CurrentModifiers() {
  const auto& user32 = User32();
  auto down = [&](int vk) { return (user32.GetKeyState(vk) & 0x8000) != 0; };
  uint8_t mods = 0;
  if (down(VK_CONTROL)) mods |= accelerator::kCtrl;
  if (down(VK_MENU)) mods |= accelerator::kAlt;
  if (down(VK_SHIFT)) mods |= accelerator::kShift;
  if (down(VK_LWIN) || down(VK_RWIN)) mods |= accelerator::kSuper;
  return mods;
}

}  // namespace wisp::windows
