#pragma once
// The decisions of the WebView2 host that need no system: when a failed
// controller creation is tried again, what the core is told about a
// navigation and its result, which process failures it hears of, how local
// files and HTML at a base URL are loaded, and which keys never reach the
// browser's own handling.
//
// Numbers are WebView2's published enum values and Win32 virtual-key codes,
// written out here so that this file builds without <windows.h>.
//
// Any thread; pure.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/window_records.h"

namespace wisp::windows {

// ---- Controller creation ---------------------------------------------------

// HRESULT_FROM_WIN32(ERROR_INVALID_STATE): the runtime will not make a
// controller for this window at all (for example a user data folder in use by
// another browser process with other options); retrying cannot help.
inline constexpr uint32_t kHresultInvalidState = 0x8007139F;
inline constexpr int kMaxControllerFailures = 3;

// min(1 s x 2^(failures - 1), 60 s): the back-off shared by every retry.
uint32_t RetryDelayMs(int failures);

struct CreationVerdict {
  bool final = false;     // fail the web view for good
  uint32_t delay_ms = 0;  // else try again after this long
};
// After `failures` failed creations (counting this one), the last with `hr`.
CreationVerdict AfterCreationFailure(uint32_t hr, int failures);

// ---- Navigation --------------------------------------------------------------

// COREWEBVIEW2_NAVIGATION_KIND.
inline constexpr int kNavigationReload = 0;
inline constexpr int kNavigationBackOrForward = 1;
inline constexpr int kNavigationNewDocument = 2;

// The record the core decides a top-level navigation on. `kind` is none when
// the runtime is too old to say. A navigation the application started, a
// reload or a history move is Unasked: the core only hears of it.
platform::Navigation NavigationRecord(std::string url, bool user_initiated, std::optional<int> kind,
                                      bool programmatic);

// COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED: the navigation was
// replaced or refused; nothing failed.
inline constexpr int kWebErrorOperationCanceled = 14;

// The description LoadFailed carries for a failed navigation, or none when the
// failure is not reported.
std::optional<std::string> LoadFailureText(int web_error_status);

// The reason RenderProcessGone carries for a COREWEBVIEW2_PROCESS_FAILED_KIND,
// or none for the kinds the page does not depend on (GPU, utility, ...).
std::optional<std::string> RenderProcessGoneReason(int kind);

// The "file" URL LoadFile navigates to: backslashes become slashes, the path
// is rooted with "/" and escaped as a URL path.
std::string FileURL(std::string_view path);

// True when LoadHTML navigates to `base_url` (and answers that document with
// the HTML); false when it hands the HTML over directly (no base URL, or an
// "about" one).
bool LoadsAtBaseURL(std::string_view base_url);

// The developer-protocol parameters of a cache-bypassing reload.
inline constexpr const char* kReloadIgnoringCacheParams = "{\"ignoreCache\":true}";

// ---- Background -------------------------------------------------------------

// The colour the web view shows where the page draws nothing, or none for the
// engine's default (white). The engine takes only opaque or fully clear
// colours: a see-through window (transparent, or with a backdrop material)
// and a colour with alpha 0 give clear; any other colour is used opaque.
std::optional<platform::Color> WebViewBackground(std::optional<platform::Color> window_background,
                                                 bool see_through);

// ---- Keys --------------------------------------------------------------------

// Modifier bits of a key press.
inline constexpr unsigned kModWin = 1, kModCtrl = 2, kModAlt = 4, kModShift = 8;

// True for the keys that would reload the page or leave it (F5, Ctrl+R and
// their Shift forms, Alt+Left/Right, the browser back/forward/refresh keys).
// An application page is not a document the user browses: these keys are
// taken before the browser sees them, even with developer tools on. Text
// editing keys (Ctrl+C/X/V/A/Z/Y, Backspace, Ctrl+Alt combinations that
// type characters on AltGr layouts) are never taken.
bool KeepsPageKey(uint32_t virtual_key, unsigned modifiers);

}  // namespace wisp::windows
