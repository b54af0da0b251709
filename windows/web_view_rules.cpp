/*
 * Pure decision functions for the WebView2 host: creation retry and back-off, the navigation
 * record the core is asked about, failure and process-loss texts, file and base URLs, the
 * background colour and which keys the page keeps. Each maps plain values to a result with no
 * shared state, so the host can call them from any handler in any order.
 */
#include "windows/web_view_rules.h"

#include <algorithm>

#include "base/url.h"

namespace wisp::windows {

// Failures below 1 count as 1. 1 gives 1000, 2 gives 2000, 6 gives 32000 and 7 gives 64000, capped
// to 60000. Returning early above 7 keeps the shift from overflowing.
uint32_t RetryDelayMs(int failures) {
  constexpr uint32_t kFirstMs = 1000, kMaxMs = 60000;
  if (failures < 1) failures = 1;
  if (failures > 7) return kMaxMs;  // 2^6 s already passes the bound
  return std::min(kFirstMs << (failures - 1), kMaxMs);
}

CreationVerdict AfterCreationFailure(uint32_t hr, int failures) {
  // E_FAIL with failures 2 gives {false, 2000}; with failures 3 it gives {true, 0}.
  if (hr == kHresultInvalidState || failures >= kMaxControllerFailures) return {true, 0};
  return {false, RetryDelayMs(failures)};
}

platform::Navigation NavigationRecord(std::string url, bool user_initiated, std::optional<int> kind,
                                      bool programmatic) {
  bool reload = kind == kNavigationReload;
  bool history = kind == kNavigationBackOrForward;
  // An absent kind compares unequal to both constants, so it counts as neither reload nor history.
  // The last two fields are Unasked and whether it is a reload.
  return platform::Navigation{std::move(url), true, user_initiated, programmatic || reload || history, reload};
}

std::optional<std::string> LoadFailureText(int web_error_status) {
  // 14 gives none; 7 gives "navigation failed (COREWEBVIEW2_WEB_ERROR_STATUS 7)".
  if (web_error_status == kWebErrorOperationCanceled) return std::nullopt;
  return "navigation failed (COREWEBVIEW2_WEB_ERROR_STATUS " + std::to_string(web_error_status) + ")";
}

std::optional<std::string> RenderProcessGoneReason(int kind) {
  switch (kind) {
    case 0:  // BROWSER_PROCESS_EXITED
      return "browser-exited";
    case 1:  // RENDER_PROCESS_EXITED
    case 3:  // FRAME_RENDER_PROCESS_EXITED
      return "crashed";
    case 2:  // RENDER_PROCESS_UNRESPONSIVE
      return "unresponsive";
    default:
      return std::nullopt;
  }
}

std::string FileURL(std::string_view path) {
  URL u;
  u.scheme = "file";
  // "C:\a\b.txt" becomes the path "/C:/a/b.txt" before String() builds the URL.
  u.path = "/" + std::string(path);
  std::replace(u.path.begin(), u.path.end(), '\\', '/');
  return u.String();
}

bool LoadsAtBaseURL(std::string_view base_url) {
  if (base_url.empty()) return false;
  auto u = ParseURL(base_url);  // lower-cases the scheme
  // A base URL that fails to parse still counts as one to load at; only an about URL, in any case
  // of letters, does not.
  return !u.ok() || u->scheme != "about";
}

std::optional<platform::Color> WebViewBackground(std::optional<platform::Color> window_background,
                                                 bool see_through) {
  // {10, 20, 30, 128} gives {10, 20, 30, 255}; alpha 0 or a see-through window gives fully clear.
  if (see_through || (window_background && window_background->A == 0)) return platform::Color{0, 0, 0, 0};
  if (!window_background) return std::nullopt;
  platform::Color c = *window_background;
  c.A = 255;
  return c;
}

bool KeepsPageKey(uint32_t virtual_key, unsigned modifiers) {
  constexpr uint32_t kVkLeft = 0x25, kVkRight = 0x27, kVkR = 0x52, kVkF5 = 0x74;
  constexpr uint32_t kVkBrowserBack = 0xA6, kVkBrowserForward = 0xA7, kVkBrowserRefresh = 0xA8;
  // Win and Shift bits are not examined, so Shift forms give the same answer: Ctrl+R and
  // Ctrl+Shift+R are kept, Ctrl+Alt+R and Ctrl+Alt+Left are not.
  bool ctrl = modifiers & kModCtrl, alt = modifiers & kModAlt;
  switch (virtual_key) {
    case kVkF5:
    case kVkBrowserBack:
    case kVkBrowserForward:
    case kVkBrowserRefresh:
      return true;
    case kVkR:
      return ctrl && !alt;  // Ctrl+Alt is AltGr, which types characters
    case kVkLeft:
    case kVkRight:
      return alt && !ctrl;
    default:
      return false;
  }
}

}  // namespace wisp::windows
