/*
 * Answers the backend's theme questions afresh on each call. It reads DWORD values under
 * HKEY_CURRENT_USER, system parameters and system metrics, then hands the raw numbers to helpers
 * that map them onto the result. Each system call goes through the system DLL tables and is
 * skipped when its function pointer is absent, so a missing function leaves the matching field at
 * its default. SetSource stores the forced appearance, then pushes the resulting dark flag to the
 * DWM frame of every window the current backend holds.
 */
#include "windows/theme.h"

#include <windows.h>

#include <cstdint>
#include <optional>

#include "base/system_dlls.h"
#include "windows/backend_impl.h"
#include "windows/theme_values.h"

namespace wisp::windows {

namespace {

constexpr wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kDwmKey[] = L"Software\\Microsoft\\Windows\\DWM";
constexpr wchar_t kAccessibilityKey[] = L"Software\\Microsoft\\Accessibility";

// Values the SDK headers of the cross compiler do not all define.
constexpr UINT kGetClientAreaAnimation = 0x1042;  // SPI_GETCLIENTAREAANIMATION
constexpr UINT kGetHighContrast = 0x42;           // SPI_GETHIGHCONTRAST
constexpr int kMousePresent = 19;                 // SM_MOUSEPRESENT
constexpr int kDigitizer = 94;                    // SM_DIGITIZER
constexpr int kConvertibleSlateMode = 0x2003;     // SM_CONVERTIBLESLATEMODE
constexpr int kTouchBits = 0x01 | 0x02;           // NID_INTEGRATED_TOUCH | NID_EXTERNAL_TOUCH
constexpr int kPenBits = 0x04 | 0x08;             // NID_INTEGRATED_PEN | NID_EXTERNAL_PEN
constexpr int kDigitizerReady = 0x80;             // NID_READY
constexpr DWORD kImmersiveDarkMode = 20;          // DWMWA_USE_IMMERSIVE_DARK_MODE

// A DWORD under HKEY_CURRENT_USER; none when the key, the value or the
// function is missing, or the value is of another type.
std::optional<uint32_t> UserDWORD(const wchar_t* key, const wchar_t* name) {
  if (!Advapi32().RegGetValueW) return std::nullopt;
  DWORD value = 0;
  DWORD size = sizeof value;
  // RRF_RT_REG_DWORD makes a value of another type fail the call, so it reads as absent.
  LONG rc = Advapi32().RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_DWORD, nullptr, &value, &size);
  if (rc != ERROR_SUCCESS) return std::nullopt;
  return value;
}

// A missing function reads as 0, which counts as no mouse and no digitizer below.
int Metric(int index) { return User32().GetSystemMetrics ? User32().GetSystemMetrics(index) : 0; }

}  // namespace

// A missing AppsUseLightTheme value reaches IsDarkTheme as nullopt, together with the forced
// source.
bool WinTheme::IsDark() { return IsDarkTheme(source_, UserDWORD(kPersonalizeKey, L"AppsUseLightTheme")); }

platform::Preferences WinTheme::Preferences() {
  platform::Preferences prefs;
  if (auto accent = UserDWORD(kDwmKey, L"AccentColor")) prefs.Accent = AccentFromDWORD(*accent);
  // A value of 0 means transparency is off; a missing value leaves the field unset.
  if (auto transparency = UserDWORD(kPersonalizeKey, L"EnableTransparency")) prefs.ReduceTransparency = *transparency == 0;
  if (auto factor = UserDWORD(kAccessibilityKey, L"TextScaleFactor")) prefs.TextScale = TextScaleFromFactor(*factor);
  // Each field is set only when its own query succeeds, so a failed query keeps the default.
  if (auto* spi = User32().SystemParametersInfoW) {
    BOOL animation = TRUE;
    if (spi(kGetClientAreaAnimation, 0, &animation, 0)) prefs.ReduceMotion = !animation;
    HIGHCONTRASTW contrast{};
    contrast.cbSize = sizeof contrast;
    if (spi(kGetHighContrast, sizeof contrast, &contrast, 0)) prefs.HighContrast = (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
  }
  int digitizer = Metric(kDigitizer);
  // Pen and touch bits count only when the digitizer reports itself ready.
  bool ready = (digitizer & kDigitizerReady) != 0;
  bool fine = Metric(kMousePresent) != 0 || (ready && (digitizer & kPenBits) != 0);
  bool touch = ready && (digitizer & kTouchBits) != 0;
  SetPointerPreferences(prefs, fine, touch, Metric(kConvertibleSlateMode) == 0);
  return prefs;
}

void WinTheme::SetSource(const std::string& source) {
  // The source is stored before IsDark is called, so the frames get the new appearance.
  source_ = source;
  // The frames follow at once; pages learn of it through the core's theme
  // change.
  WinBackend* backend = WinBackend::Current();
  // Without a backend or the DWM function, only the stored source changes.
  if (!backend || !Dwmapi().DwmSetWindowAttribute) return;
  BOOL dark = IsDark();
  for (const auto& [hwnd, target] : backend->Windows()) {
    Dwmapi().DwmSetWindowAttribute(hwnd, kImmersiveDarkMode, &dark, sizeof dark);
  }
}

}  // namespace wisp::windows
