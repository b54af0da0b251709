/*
 * Carries out app-wide requests on Windows: activation, language and region queries, hiding,
 * taskbar flashing and reading the executable's version resource. Window requests go through the
 * backend's routes, pairs of a window handle and its target, so only windows the backend still
 * routes are touched. Hide and Unhide share `hidden_`: Unhide shows again only what the last Hide
 * hid. Version functions are loaded at run time and may be missing, so Package checks them before
 * use.
 */
#include "windows/app_controller.h"

#include <string>
#include <vector>

#include "base/system_dlls.h"
#include "base/utf.h"
#include "windows/app_messages.h"
#include "windows/backend_impl.h"
#include "windows/locale_values.h"
#include "windows/com.h"

namespace wisp::windows {

// Returns early when one of our windows already has the foreground. Otherwise it walks top-level
// windows from the top of the z-order and brings forward the first visible one that the backend
// routes and that is activatable.
void WinAppController::Activate() {
  const auto& user32 = User32();
  if (backend_.IsBackendWindow(user32.GetForegroundWindow())) return;
  // The topmost of our windows in z-order is the one the user saw last.
  for (HWND hwnd = user32.GetTopWindow(nullptr); hwnd; hwnd = user32.GetWindow(hwnd, GW_HWNDNEXT)) {
    if (!user32.IsWindowVisible(hwnd)) continue;
    for (auto& [window, target] : backend_.Windows()) {
      if (window == hwnd && target->Activatable()) {
        user32.SetForegroundWindow(hwnd);
        return;
      }
    }
  }
}

// kernel32 functions: imported at link time like the rest of kernel32.
std::vector<std::string> WinAppController::PreferredLanguages() {
  ULONG count = 0, size = 0;
  // The first call, with no buffer, gets the size in characters; the second fills a
  // double-null-terminated list. If that yields no tags, the user's default UI language is
  // converted to a name (85 is LOCALE_NAME_MAX_LENGTH).
  if (GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) && size > 0) {
    std::u16string list(size, u'\0');
    if (GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, reinterpret_cast<PZZWSTR>(list.data()), &size)) {
      list.resize(size);
      auto tags = SplitLanguageList(list);
      if (!tags.empty()) return tags;
    }
  }
  wchar_t name[85] = {};
  if (LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), name, 85, 0) > 0 && name[0]) {
    return {FromWide(name)};
  }
  return {};
}

namespace {

// One LOCALE_* value of the user default locale; empty when unreadable.
std::u16string UserLocaleInfo(LCTYPE type) {
  wchar_t buffer[128] = {};
  int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buffer, 128);
  // `n` counts the terminating null, so 0 (failure) and 1 (an empty value) both give an empty
  // string, and the null is dropped.
  if (n <= 1) return {};
  return std::u16string(reinterpret_cast<const char16_t*>(buffer), static_cast<size_t>(n - 1));
}

}  // namespace

platform::Region WinAppController::Region() {
  platform::Region region;
  region.Locale = FromUTF16(UserLocaleInfo(LOCALE_SNAME));
  region.FirstWeekday = WeekdayFromLocaleInfo(UserLocaleInfo(LOCALE_IFIRSTDAYOFWEEK));
  region.HourCycle = HourCycleFromTimeFormat(UserLocaleInfo(LOCALE_STIMEFORMAT));
  return region;
}

void WinAppController::SetLanguages(const std::vector<std::string>& tags, bool) {
  // Repeating the same list is skipped, but the first call always applies, even with an empty
  // list. The second parameter is ignored.
  if (languages_applied_ && tags == languages_) return;
  languages_ = tags;
  languages_applied_ = true;
  std::u16string list = JoinLanguageList(tags);
  ULONG count = 0;
  for (const auto& tag : tags) count += tag.empty() ? 0 : 1;
  SetProcessPreferredUILanguages(MUI_LANGUAGE_NAME, reinterpret_cast<PCZZWSTR>(list.c_str()), &count);
}

bool WinAppController::IsActive() { return backend_.IsBackendWindow(User32().GetForegroundWindow()); }

void WinAppController::AllowForeground() { User32().AllowSetForegroundWindow(ASFW_ANY); }

void WinAppController::WithActivationToken(const std::string&, std::function<void()> fn) {
  // Windows hands the foreground by AllowSetForegroundWindow, not by tokens.
  if (fn) fn();
}

// Only windows visible at this moment are recorded, replacing any earlier list, so Unhide never
// shows a window that was already hidden.
void WinAppController::Hide() {
  hidden_.clear();
  const auto& user32 = User32();
  for (auto& [hwnd, target] : backend_.Windows()) {
    if (!user32.IsWindowVisible(hwnd)) continue;
    user32.ShowWindow(hwnd, SW_HIDE);
    hidden_.push_back(hwnd);
  }
}

void WinAppController::Unhide() {
  std::vector<HWND> hidden;
  // Taking the list out first makes a second Unhide do nothing. ShowInactive shows the windows
  // again without taking the foreground.
  hidden.swap(hidden_);
  for (HWND hwnd : hidden) {
    // A window closed while hidden has left the backend's routes.
    for (auto& [window, target] : backend_.Windows()) {
      if (window == hwnd) {
        target->ShowInactive(hwnd);
        break;
      }
    }
  }
}

namespace {
void FlashAll(WinBackend& backend, DWORD flags) {
  const auto& user32 = User32();
  for (auto& [hwnd, target] : backend.Windows()) {
    FLASHWINFO info{};
    info.cbSize = sizeof info;
    info.hwnd = hwnd;
    info.dwFlags = flags;
    user32.FlashWindowEx(&info);
  }
}
}  // namespace

// FLASHW_TIMERNOFG keeps flashing until the window comes to the foreground. The returned 1 is not
// tracked: CancelBounce ignores its argument and stops flashing on every routed window.
int64_t WinAppController::Bounce(bool critical) {
  // Until the window comes to the foreground; a critical request flashes the caption too.
  FlashAll(backend_, (critical ? FLASHW_ALL : FLASHW_TRAY) | FLASHW_TIMERNOFG);
  return 1;
}

void WinAppController::CancelBounce(int64_t) { FlashAll(backend_, FLASHW_STOP); }

std::optional<platform::PackageInfo> WinAppController::Package() {
  const auto& version = Version();
  // Any of the three version functions may be null, and then no package is reported.
  if (!version.GetFileVersionInfoSizeW || !version.GetFileVersionInfoW || !version.VerQueryValueW) {
    return std::nullopt;
  }
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  // A result of MAX_PATH means the path was cut short, so it is treated as a failure.
  if (n == 0 || n >= MAX_PATH) return std::nullopt;
  DWORD ignored = 0;
  DWORD size = version.GetFileVersionInfoSizeW(path, &ignored);
  if (size == 0) return std::nullopt;
  std::vector<unsigned char> data(size);
  if (!version.GetFileVersionInfoW(path, 0, size, data.data())) return std::nullopt;

  std::string key = "040904b0";  // US English, Unicode: what resource compilers write by default
  void* pairs = nullptr;
  UINT pairs_size = 0;
  // The translation data holds WORD pairs of language and code page; `pairs_size` is in bytes, so
  // 4 means one full pair, and the first pair chooses the string table.
  if (version.VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &pairs, &pairs_size) && pairs &&
      pairs_size >= 4) {
    const auto* words = static_cast<const WORD*>(pairs);
    key = VersionTableKey(words[0], words[1]);
  }
  auto value = [&](const char* name) -> std::string {
    std::wstring query = U16("\\StringFileInfo\\" + key + "\\" + name);
    void* text = nullptr;
    UINT length = 0;
    if (!version.VerQueryValueW(data.data(), query.c_str(), &text, &length) || !text || length == 0) return {};
    return Wstr(static_cast<const wchar_t*>(text));
  };
  // A missing value reads as empty, and an empty identifier returns no package even when the name
  // and version are present.
  platform::PackageInfo info{value("ProductName"), value("ProductVersion"), value("WispIdentifier")};
  if (info.Identifier.empty()) return std::nullopt;
  return info;
}

}  // namespace wisp::windows
