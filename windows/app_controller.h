#pragma once
// The application controller of the Windows backend: activation, hiding every
// window at once, the badge text, flashing the taskbar buttons, and the
// program's package identity from its version resource, the user's languages
// and regional settings. What belongs to other services (URL schemes,
// cookies, jump lists) answers the base
// controller's unsupported values. The locale settings are read and applied
// here (the pure rules in windows/locale_values.h).
//
// UI thread.

#include "base/system_dlls.h"  // first: <windows.h>, without its clashing macros

#include <optional>
#include <string>
#include <vector>

#include "platform/base_backend.h"

namespace wisp::windows {

class WinBackend;

class WinAppController final : public platform::BaseAppController {
 public:
  explicit WinAppController(WinBackend& backend) : backend_(backend) {}

  void Activate() override;
  void AllowForeground() override;
  std::string Badge() override { return badge_; }
  int64_t Bounce(bool critical) override;
  void CancelBounce(int64_t request) override;
  void Hide() override;
  bool IsActive() override;
  bool IsHidden() override { return !hidden_.empty(); }
  std::optional<platform::PackageInfo> Package() override;
  void SetBadge(const std::string& label) override { badge_ = label; }
  // GetUserPreferredUILanguages, else the user's default UI language.
  std::vector<std::string> PreferredLanguages() override;
  // The user default locale's name, first day of the week and time format.
  platform::Region Region() override;
  // The application's languages (UI thread): applied to the process's own UI
  // languages (SetProcessPreferredUILanguages) when they differ from the last
  // list; the first is the browser's UI language when the WebView2 environment
  // is made. The direction is not used on Windows.
  void SetLanguages(const std::vector<std::string>& tags, bool) override;
  const std::vector<std::string>& Languages() const { return languages_; }
  void Unhide() override;
  void WithActivationToken(const std::string& token, std::function<void()> fn) override;

 private:
  WinBackend& backend_;
  std::vector<HWND> hidden_;  // windows Hide hid, for Unhide
  std::string badge_;
  std::vector<std::string> languages_;
  bool languages_applied_ = false;
};

}  // namespace wisp::windows
