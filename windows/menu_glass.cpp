// The system's popup-menu windows on Windows 11, dressed while a menu of this
// backend is open: rounded corners and the palette's border, no class drop
// shadow (DWM draws one), and, where the machine allows it, an acrylic
// backdrop behind owner-drawn items painted with transparency.
//
// A WH_CALLWNDPROC hook of the UI thread sees each menu window as it is
// created and subclasses it; the hook exists only while a menu is open.

#include <dxgi.h>

#include "base/system_dlls.h"
#include "windows/backend_impl.h"
#include "windows/com.h"
#include "windows/menu_metrics.h"
#include "windows/menus.h"

namespace wisp::windows {

namespace {

constexpr ATOM kMenuClassAtom = 0x8000;  // the system's popup-menu class ("#32768")

// DWM window attributes newer than the headers of the cross compiler.
constexpr DWORD kDwmUseImmersiveDarkMode = 20;
constexpr DWORD kDwmWindowCornerPreference = 33;
constexpr DWORD kDwmBorderColor = 34;
constexpr DWORD kDwmSystemBackdropType = 38;
constexpr DWORD kDwmCornerRound = 2;
constexpr DWORD kDwmBackdropAuto = 0;  // the system's default
constexpr DWORD kDwmBackdropTransient = 3;

std::optional<uint32_t> RegistryDword(HKEY root, const wchar_t* key, const wchar_t* name) {
  const auto& advapi = Advapi32();
  if (!advapi.RegGetValueW) return std::nullopt;
  DWORD value = 0, size = sizeof value;
  if (advapi.RegGetValueW(root, key, name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return value;
}

struct Adapter {
  uint32_t vendor = 0;
  bool software = false;
};

// The primary graphics adapter, asked once: making a DXGI factory on every
// menu would cost more than the menu itself.
Adapter PrimaryAdapter() {
  static const Adapter adapter = [] {
    Adapter out;
    HMODULE dxgi = LoadLibraryExW(L"dxgi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!dxgi) return out;
    using Create = HRESULT(WINAPI*)(REFIID, void**);
    auto create = reinterpret_cast<Create>(reinterpret_cast<void*>(GetProcAddress(dxgi, "CreateDXGIFactory1")));
    IDXGIFactory1* factory = nullptr;
    if (create && SUCCEEDED(create(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&factory))) && factory) {
      IDXGIAdapter1* first = nullptr;
      if (SUCCEEDED(factory->EnumAdapters1(0, &first)) && first) {
        DXGI_ADAPTER_DESC1 desc{};
        if (SUCCEEDED(first->GetDesc1(&desc))) {
          out.vendor = desc.VendorId;
          out.software = (desc.Flags & DXGI_ADAPTER_FLAG_SOFTWARE) != 0;
        }
        first->Release();
      }
      factory->Release();
    }
    // The library stays loaded: DXGI does not like to be unloaded.
    return out;
  }();
  return adapter;
}

GlassConditions GlassConditionsNow() {
  GlassConditions c;
  c.build = OsBuild();
  if (c.build < 22621) return c;  // nothing else matters; spare the questions
  c.highContrast = HighContrastOn();
  c.enableTransparency = RegistryDword(
      HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", L"EnableTransparency");
  SYSTEM_POWER_STATUS power{};
  // The fourth byte is SystemStatusFlag (named Reserved1 in older headers): 1 while energy saver is on.
  c.energySaver = GetSystemPowerStatus(&power) && reinterpret_cast<const BYTE*>(&power)[3] == 1;
  c.remoteSession = User32().GetSystemMetrics(SM_REMOTESESSION) != 0;
  Adapter adapter = PrimaryAdapter();
  c.adapterVendor = adapter.vendor;
  c.softwareAdapter = adapter.software;
  c.forceEffectMode = RegistryDword(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\Dwm", L"ForceEffectMode");
  return c;
}

void SetDwm(HWND hwnd, DWORD attribute, DWORD value) {
  if (Dwmapi().DwmSetWindowAttribute) Dwmapi().DwmSetWindowAttribute(hwnd, attribute, &value, sizeof value);
}

WinMenus* MenusOfBackend() {
  WinBackend* b = WinBackend::Current();
  return b ? &b->Menus() : nullptr;
}

}  // namespace

void WinMenus::HookOn() {
  if (hook_depth_++ > 0 || !IsWindows11Menus(OsBuild())) return;
  glass_ = UsesGlassMenus(GlassConditionsNow());
  hook_ = User32().SetWindowsHookExW(WH_CALLWNDPROC, &WinMenus::HookProc, nullptr, GetCurrentThreadId());
}

void WinMenus::HookOff() {
  if (hook_depth_ == 0 || --hook_depth_ > 0) return;
  if (hook_) User32().UnhookWindowsHookEx(hook_);
  hook_ = nullptr;
}

LRESULT CALLBACK WinMenus::HookProc(int code, WPARAM wp, LPARAM lp) {
  const auto* call = reinterpret_cast<const CWPSTRUCT*>(lp);
  if (code == HC_ACTION && call && call->message == WM_CREATE &&
      User32().GetClassLongPtrW(call->hwnd, GCW_ATOM) == kMenuClassAtom) {
    if (WinMenus* menus = MenusOfBackend()) menus->AdoptMenuWindow(call->hwnd);
  }
  return User32().CallNextHookEx(nullptr, code, wp, lp);
}

void WinMenus::AdoptMenuWindow(HWND hwnd) {
  if (menu_windows_.count(hwnd)) return;
  const auto& user32 = User32();
  const MenuPalette palette = CurrentMenuPalette(dark_);
  SetDwm(hwnd, kDwmWindowCornerPreference, kDwmCornerRound);
  SetDwm(hwnd, kDwmBorderColor, palette.border);
  // DWM draws the shadow of a rounded window; the class's own would show
  // square corners under it.
  ULONG_PTR style = user32.GetClassLongPtrW(hwnd, GCL_STYLE);
  if (style & CS_DROPSHADOW) user32.SetClassLongPtrW(hwnd, GCL_STYLE, static_cast<LONG_PTR>(style & ~CS_DROPSHADOW));
  MenuWindow mw;
  mw.popup = open_popups_ > 0;
  mw.proc = reinterpret_cast<WNDPROC>(
      user32.SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WinMenus::MenuWindowProc)));
  if (!mw.proc) return;
  menu_windows_.emplace(hwnd, mw);
}

void WinMenus::Dress(HWND hwnd, MenuWindow& mw) {
  const auto& user32 = User32();
  HMENU menu = reinterpret_cast<HMENU>(user32.SendMessageW(hwnd, MN_GETHMENU, 0, 0));
  if (menu == mw.menu) return;
  mw.menu = menu;
  const bool ours = menu && table_.Owns(reinterpret_cast<uintptr_t>(menu));
  const bool high_contrast = HighContrastOn();
  const MenuPalette palette = CurrentMenuPalette(dark_);
  const bool glass = ours && glass_;
  if (glass != mw.glass) {
    SetDwm(hwnd, kDwmUseImmersiveDarkMode, glass && dark_ ? TRUE : FALSE);
    MARGINS margins = glass ? MARGINS{-1, -1, -1, -1} : MARGINS{0, 0, 0, 0};
    if (Dwmapi().DwmExtendFrameIntoClientArea) Dwmapi().DwmExtendFrameIntoClientArea(hwnd, &margins);
    SetDwm(hwnd, kDwmSystemBackdropType, glass ? kDwmBackdropTransient : kDwmBackdropAuto);
    // DWM shows the backdrop of active windows only.
    if (glass) user32.SendMessageW(hwnd, WM_NCACTIVATE, TRUE, 0);
  }
  mw.glass = glass;
  mw.veil = palette.veil;
  mw.border = ours && !glass && !high_contrast ? Brush(palette.background) : nullptr;
  if (!ours) return;
  MENUINFO info{};
  info.cbSize = sizeof info;
  info.fMask = MIM_BACKGROUND;
  // Black is fully transparent over the backdrop.
  info.hbrBack = glass ? static_cast<HBRUSH>(Gdi32().GetStockObject(BLACK_BRUSH)) : Brush(palette.background);
  user32.SetMenuInfo(menu, &info);
}

void WinMenus::PaintMenuFrame(HWND hwnd, const MenuWindow& mw) {
  const auto& user32 = User32();
  HBRUSH brush = mw.glass ? Brush(mw.veil.color) : mw.border;
  if (!brush) return;
  RECT window{}, client{};
  if (!user32.GetWindowRect(hwnd, &window) || !user32.GetClientRect(hwnd, &client)) return;
  POINT origin{0, 0};
  user32.ClientToScreen(hwnd, &origin);
  HDC dc = user32.GetWindowDC(hwnd);
  if (!dc) return;
  // The frame is the window less its client area.
  RECT inner{origin.x - window.left, origin.y - window.top, origin.x - window.left + client.right,
             origin.y - window.top + client.bottom};
  Gdi32().ExcludeClipRect(dc, inner.left, inner.top, inner.right, inner.bottom);
  RECT all{0, 0, window.right - window.left, window.bottom - window.top};
  user32.FillRect(dc, &all, brush);
  user32.ReleaseDC(hwnd, dc);
}

bool WinMenus::GlassShown(uintptr_t menu) const {
  for (const auto& [hwnd, mw] : menu_windows_)
    if (mw.glass && reinterpret_cast<uintptr_t>(mw.menu) == menu) return true;
  return false;
}

LRESULT CALLBACK WinMenus::MenuWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  const auto& user32 = User32();
  WinMenus* menus = MenusOfBackend();
  if (!menus) return user32.DefWindowProcW(hwnd, msg, wp, lp);
  auto it = menus->menu_windows_.find(hwnd);
  if (it == menus->menu_windows_.end()) return user32.DefWindowProcW(hwnd, msg, wp, lp);
  MenuWindow& mw = it->second;
  const WNDPROC proc = mw.proc;
  switch (msg) {
    case WM_PAINT:
    case WM_ERASEBKGND:
    case WM_WINDOWPOSCHANGING:
    case WM_PRINTCLIENT:
      menus->Dress(hwnd, mw);
      break;
    case WM_NCPAINT:
      if (mw.glass || mw.border) {
        menus->PaintMenuFrame(hwnd, mw);
        return 0;
      }
      break;
    case WM_SHOWWINDOW: {
      LRESULT result = user32.CallWindowProcW(proc, hwnd, msg, wp, lp);
      if (wp && mw.glass) user32.SendMessageW(hwnd, WM_NCACTIVATE, TRUE, 0);
      return result;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      // Alt alone would close a tracked popup (the system takes it for the
      // menu bar's key) and leave the window's own menu loop half started.
      if (mw.popup && wp == VK_MENU) return 0;
      break;
    case WM_SYSCHAR:
      if (mw.popup && wp == 0) return 0;
      break;
    case WM_NCDESTROY:
      user32.SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
      menus->menu_windows_.erase(it);
      return user32.CallWindowProcW(proc, hwnd, msg, wp, lp);
    default:
      break;
  }
  return user32.CallWindowProcW(proc, hwnd, msg, wp, lp);
}

}  // namespace wisp::windows
