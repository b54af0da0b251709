#include "windows/menus.h"

#include <vector>

#include "accelerator/accelerator.h"
#include "base/utf.h"
#include "windows/backend_impl.h"
#include "windows/com.h"
#include "windows/menu_metrics.h"

namespace wisp::windows {

namespace {

void SetRadioCheck(HMENU menu, UINT id) {
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE;
  if (!User32().GetMenuItemInfoW(menu, id, FALSE, &info)) return;
  info.fType |= MFT_RADIOCHECK;
  User32().SetMenuItemInfoW(menu, id, FALSE, &info);
}

}  // namespace

HMENU WinMenus::Build(const platform::Menu& menu, bool bar, uint32_t owner, AccelTable* accels, UINT dpi) {
  const auto& user32 = User32();
  HMENU h = bar ? user32.CreateMenu() : user32.CreatePopupMenu();
  if (!h) return nullptr;
  const bool drawn = !bar && IsWindows11Menus(OsBuild());
  const bool column = HasCheckColumn(menu), icons = !bar && HasIconColumn(menu);
  std::vector<uint32_t> looks;
  for (const auto& item : menu.Items) {
    if (!item || !item->Visible) continue;
    int pos = user32.GetMenuItemCount(h);
    Append(h, *item, bar, owner, accels, dpi);
    if (!drawn || user32.GetMenuItemCount(h) == pos) continue;
    MenuLook look;
    look.owner = owner;
    look.label = MenuLabel(*item);
    look.accel = item->Submenu ? std::string() : ShortcutText(*item);
    look.separator = item->Type == platform::MenuItemType::Separator;
    look.submenu = item->Submenu != nullptr;
    look.radio = item->Type == platform::MenuItemType::Radio;
    look.column = column;
    look.icon = item->Icon;
    look.icons = icons;
    look.menu = reinterpret_cast<uintptr_t>(h);
    look.pos = pos;
    look.dpi = dpi;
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
    UINT id = user32.GetMenuItemID(h, pos);
    if (id != static_cast<UINT>(-1) && id <= kMaxMenuCommand) {
      if (MenuEntry* e = table_.Find(static_cast<uint16_t>(id))) e->look = data;
    }
  }
  if (!looks.empty()) {
    table_.Look(looks.front())->first = true;
    table_.Look(looks.back())->last = true;
  }
  return h;
}

void WinMenus::Append(HMENU menu, const platform::MenuItem& item, bool bar, uint32_t owner, AccelTable* accels,
                      UINT dpi) {
  const auto& user32 = User32();
  if (item.Type == platform::MenuItemType::Separator) {
    user32.AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    return;
  }
  if (item.Submenu) {
    HMENU sub = Build(*item.Submenu, false, owner, accels, dpi);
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
  uint16_t id = table_.Add(std::move(entry));
  if (id == 0) return;  // every command id is in use: the item cannot be chosen, so it is left out
  UINT flags = MF_STRING | (item.Enabled ? 0 : MF_GRAYED) | (item.Checked ? MF_CHECKED : 0);
  std::wstring text = ToWide(CommandText(item));
  user32.AppendMenuW(menu, flags, id, text.c_str());
  if (item.Type == platform::MenuItemType::Radio) SetRadioCheck(menu, id);
  if (accels) {
    if (auto key = AccelKeyOf(item)) accels->emplace(*key, id);  // the first item with a key keeps it
  }
}

void WinMenus::OwnerDrawItems(HMENU popup, uint32_t owner, UINT dpi) {
  if (!IsWindows11Menus(OsBuild())) return;
  const auto& user32 = User32();
  int count = user32.GetMenuItemCount(popup);
  for (int pos = 0; pos < count; ++pos) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_SUBMENU | MIIM_STRING;
    if (!user32.GetMenuItemInfoW(popup, static_cast<UINT>(pos), TRUE, &info)) continue;
    std::wstring text(info.cch + 1, L'\0');
    info.dwTypeData = text.data();
    info.cch += 1;
    user32.GetMenuItemInfoW(popup, static_cast<UINT>(pos), TRUE, &info);
    text.resize(info.cch);
    MenuLook look;
    look.owner = owner;
    std::string label = FromWide(text);
    size_t tab = label.find('\t');
    look.label = label.substr(0, tab);
    if (tab != std::string::npos) look.accel = label.substr(tab + 1);
    look.separator = (info.fType & MFT_SEPARATOR) != 0;
    look.submenu = info.hSubMenu != nullptr;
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

void WinMenus::Drop(uint32_t owner, HMENU menu) {
  for (uintptr_t bmp : table_.DropOwner(owner)) Gdi32().DeleteObject(reinterpret_cast<HGDIOBJ>(bmp));
  if (menu) User32().DestroyMenu(menu);  // destroys its submenus too
}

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
      info.fMask = MIIM_STATE;
    }
    info.dwTypeData = text.data();
    info.fState = (item.Enabled ? MFS_ENABLED : MFS_GRAYED) | (item.Checked ? MFS_CHECKED : MFS_UNCHECKED);
    user32.SetMenuItemInfoW(menu, id, FALSE, &info);
  }
}

UINT WinMenus::Track(HMENU menu, HWND owner, int x, int y, UINT flags) {
  const auto& user32 = User32();
  // A menu owned by a background window would not close when the user clicks
  // elsewhere.
  user32.SetForegroundWindow(owner);
  ++open_popups_;
  UINT id = static_cast<UINT>(
      user32.TrackPopupMenuEx(menu, flags | TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, owner, nullptr));
  // Lets the owner's queue run once, so the next click on the window after a
  // dismissed menu is not lost.
  user32.PostMessageW(owner, WM_NULL, 0, 0);
  --open_popups_;
  return id;
}

void WinMenus::Command(uint16_t id, MenuCommandTarget* window) {
  MenuEntry* e = table_.Find(id);
  if (!e) return;
  int64_t uid = e->uid;
  std::string role = e->role;
  if (!window) {
    HWND fg = User32().GetForegroundWindow();
    for (auto& [hwnd, target] : b_.Windows()) {
      if (hwnd == fg) window = dynamic_cast<MenuCommandTarget*>(target);
    }
  }
  if (window) {
    if (EditCommandOf(role) && window->PerformEditRole(role)) return;
    window->ReportMenuClick(uid);
    return;
  }
  if (auto* h = b_.Handler()) h->MenuItemClicked(uid);
}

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
