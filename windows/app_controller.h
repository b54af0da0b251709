#pragma once
// The application controller of the Windows backend: activation, hiding every
// window at once, the badge text, flashing the taskbar buttons, and the
// program's package identity from its version resource. What belongs to other
// services (URL schemes, cookies, languages, jump lists) answers the base
// controller's unsupported values.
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
  // The application's languages (UI thread); the first is the browser's UI
  // language when the WebView2 environment is made.
  void SetLanguages(const std::vector<std::string>& tags, bool) override { languages_ = tags; }
  const std::vector<std::string>& Languages() const { return languages_; }
  void Unhide() override;
  void WithActivationToken(const std::string& token, std::function<void()> fn) override;

 private:
  WinBackend& backend_;
  std::vector<HWND> hidden_;  // windows Hide hid, for Unhide
  std::string badge_;
  std::vector<std::string> languages_;
};

}  // namespace wisp::windows
