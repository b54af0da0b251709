// The native window's menu bar: installing the window's own menu or the
// application menu, showing or hiding the bar, its keyboard shortcuts, and
// the edit roles the window performs in its page.

#include "base/json.h"
#include "base/system_dlls.h"
#include "base/utf.h"
#include "windows/menus.h"
#include "windows/native_window.h"

namespace wisp::windows {

namespace {

// The clipboard's text, or "" when it holds none or another program has it open.
std::string ClipboardText() {
  const auto& user32 = User32();
  if (!user32.OpenClipboard(nullptr)) return {};
  std::string text;
  if (HANDLE data = user32.GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = FromWide(chars);
      GlobalUnlock(data);
    }
  }
  user32.CloseClipboard();
  return text;
}

}  // namespace

void NativeWindow::SetMenu(std::shared_ptr<const platform::Menu> menu) {
  if (IsClosed()) return;
  // No menu of its own: the window shows the application menu again.
  own_menu_ = menu != nullptr;
  InstallMenu(menu ? std::move(menu) : b_.ApplicationMenu());
}

void NativeWindow::SetAutoHideMenu(bool on) {
  if (IsClosed()) return;
  auto_hide_menu_ = on;
  AttachMenu();
}

void NativeWindow::InstallMenu(std::shared_ptr<const platform::Menu> menu) {
  if (IsClosed()) return;
  HMENU previous = hmenu_;
  b_.Menus().Drop(menu_owner_, nullptr);
  hmenu_ = nullptr;
  menu_owner_ = 0;
  accels_.clear();
  if (menu && !menu->Items.empty()) {
    menu_owner_ = b_.Menus().NewOwner();
    hmenu_ = b_.Menus().Build(*menu, true, menu_owner_, &accels_, Dpi());
  }
  menu_.Reset(std::move(menu));
  AttachMenu();
  if (previous) User32().DestroyMenu(previous);
}

void NativeWindow::AttachMenu() {
  if (IsClosed()) return;
  bool shown = hmenu_ && !frameless_ && !hidden_title_bar_ && !full_screen_ && !no_redirect_ && !auto_hide_menu_;
  HMENU want = shown ? hmenu_ : nullptr;
  if (User32().GetMenu(hwnd_) != want) User32().SetMenu(hwnd_, want);
}

void NativeWindow::DropMenu() {
  if (hmenu_ && User32().GetMenu(hwnd_) == hmenu_) User32().SetMenu(hwnd_, nullptr);
  b_.Menus().Drop(menu_owner_, hmenu_);
  hmenu_ = nullptr;
  menu_owner_ = 0;
  menu_.Reset(nullptr);
  accels_.clear();
}

void NativeWindow::ApplyMenuItem(const std::shared_ptr<const platform::MenuItem>& item) { menu_.Apply(item); }

void NativeWindow::RedrawMenuBar() {
  if (!IsClosed() && hmenu_ && User32().GetMenu(hwnd_) == hmenu_) User32().DrawMenuBar(hwnd_);
}

std::optional<LRESULT> NativeWindow::OnKeyMenu(WPARAM wp, LPARAM lp) {
  // Alt+Space opens the system menu, as ever.
  if (!hmenu_ || lp == ' ') return std::nullopt;
  if (frameless_ || hidden_title_bar_ || full_screen_ || no_redirect_) {
    PopupMenuBar(static_cast<wchar_t>(lp));
    return 0;
  }
  if (auto_hide_menu_) {
    // The bar shows while the menu loop runs, then hides again.
    User32().SetMenu(hwnd_, hmenu_);
    User32().DefWindowProcW(hwnd_, WM_SYSCOMMAND, wp, lp);
    if (!IsClosed()) AttachMenu();
    return 0;
  }
  return std::nullopt;
}

void NativeWindow::TakeKeyboardForMenus() {
  if (IsClosed() || menus_have_keyboard_) return;
  // Flagged first: the focus change sends WM_SETFOCUS, which must not hand
  // the keyboard straight back to the page.
  menus_have_keyboard_ = true;
  menus_have_keyboard_ = windows::TakeKeyboardForMenus(hwnd_);
}

void NativeWindow::GiveKeyboardBack() {
  if (!menus_have_keyboard_) return;
  menus_have_keyboard_ = false;
  if (!IsClosed() && User32().GetFocus() == hwnd_) host_->FocusWebView();
}

void NativeWindow::PopupMenuBar(wchar_t key) {
  if (IsClosed() || !hmenu_) return;
  const auto& user32 = User32();
  HMENU popup = user32.CreatePopupMenu();
  if (!popup) return;
  // Copies of the bar's items: their submenus stay the bar's.
  int count = user32.GetMenuItemCount(hmenu_);
  int copied = 0;
  for (int pos = 0; pos < count; ++pos) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
    if (!user32.GetMenuItemInfoW(hmenu_, static_cast<UINT>(pos), TRUE, &info)) continue;
    std::wstring text(info.cch + 1, L'\0');
    info.dwTypeData = text.data();
    info.cch += 1;
    if (!user32.GetMenuItemInfoW(hmenu_, static_cast<UINT>(pos), TRUE, &info)) continue;
    if (user32.InsertMenuItemW(popup, static_cast<UINT>(copied), TRUE, &info)) ++copied;
  }
  UINT dpi = Dpi();
  uint32_t owner = b_.Menus().NewOwner();
  b_.Menus().OwnerDrawItems(popup, owner, dpi);
  POINT pt{0, static_cast<LONG>((TitleBar().Height * dpi + 48) / 96)};
  user32.ClientToScreen(hwnd_, &pt);
  // The key reaches the menu loop first thing and opens its item.
  if (key) user32.PostMessageW(hwnd_, WM_CHAR, key, 0);
  UINT id = b_.Menus().Track(popup, hwnd_, pt.x, pt.y, 0);
  // Taken out by position before the popup goes, so that destroying it
  // leaves the bar's submenus alone.
  while (user32.GetMenuItemCount(popup) > 0) user32.RemoveMenu(popup, 0, MF_BYPOSITION);
  b_.Menus().Drop(owner, popup);
  if (id != 0 && id <= kMaxMenuCommand && !IsClosed()) b_.Menus().Command(static_cast<uint16_t>(id), this);
}

bool NativeWindow::MenuKey(uint32_t vk, uint8_t mods) {
  if (IsClosed()) return false;
  auto it = accels_.find(AccelKey{vk, mods});
  if (it == accels_.end()) return false;
  // A disabled item's shortcut does nothing, and the key goes on as if unbound.
  MenuEntry* e = b_.Menus().Table().Find(it->second);
  if (!e || e->disabled) return false;
  b_.Menus().Command(it->second, this);
  return true;
}

bool NativeWindow::PerformEditRole(const std::string& role) {
  // Native content (a surface) has an edit-command road of its own, not made here.
  if (IsClosed() || opts_.Surface) return false;
  auto command = EditCommandOf(role);
  if (!command) return false;
  auto ignore = [](std::string, std::optional<Error>) {};
  if (*command == "paste") {
    // The page's own paste, as if the key had been pressed: it reads the
    // clipboard with the user's gesture, which execCommand may not.
    host_->FocusWebView();
    auto weak = weak_from_this();
    host_->DevTools("Input.dispatchKeyEvent", R"({"type":"rawKeyDown","key":"Unidentified","commands":["paste"]})",
                    [weak](std::string, std::optional<Error> err) {
                      auto self = weak.lock();
                      if (err || !self || self->IsClosed()) return;
                      self->host_->DevTools("Input.dispatchKeyEvent", R"({"type":"keyUp","key":"Unidentified"})",
                                            [](std::string, std::optional<Error>) {});
                    });
    return true;
  }
  if (*command == "pasteAndMatchStyle") {
    host_->DevTools("Input.insertText", "{\"text\":" + json::Quote(ClipboardText()) + "}", ignore);
    return true;
  }
  std::string expression = "document.execCommand(" + json::Quote(*command) + ")";
  host_->DevTools("Runtime.evaluate", "{\"expression\":" + json::Quote(expression) + ",\"userGesture\":true}", ignore);
  return true;
}

int64_t NativeWindow::TrackContextMenu(const platform::Menu& menu, POINT screen) {
  if (IsClosed()) return 0;
  WinMenus& menus = b_.Menus();
  uint32_t owner = menus.NewOwner();
  HMENU popup = menus.Build(menu, false, owner, nullptr, Dpi());
  if (!popup) return 0;
  UINT flags = menu.RightToLeft ? TPM_LAYOUTRTL | TPM_RIGHTALIGN : 0;
  UINT id = menus.Track(popup, hwnd_, screen.x, screen.y, flags);
  int64_t native = 0;
  // The window may have closed while the menu was open.
  if (id != 0 && id <= kMaxMenuCommand && !IsClosed()) {
    // An item the application left to the engine carries the engine's
    // number; the engine runs it once its event is answered.
    MenuEntry* e = menus.Table().Find(static_cast<uint16_t>(id));
    if (e && e->native != 0) {
      native = e->native;
    } else {
      menus.Command(static_cast<uint16_t>(id), this);
    }
  }
  menus.Drop(owner, popup);
  return native;
}

void NativeWindow::ReportMenuClick(int64_t uid) {
  if (!IsClosed()) h_->MenuItemClicked(uid);
}

}  // namespace wisp::windows
