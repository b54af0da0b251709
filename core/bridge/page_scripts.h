#pragma once
// The scripts a window installs in its pages: the page runtime with its
// configuration, the theme preferences known from the first moment, and the
// unhandled-key watcher that the Windows host consumes. Also the one-line
// scripts that deliver a built-in event directly. Any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wisp {

inline constexpr std::string_view kFrameworkVersion = "0.10.0";

// Content-fitting limits in page pixels.
struct FitLimits {
  double minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
};

// The window's limits (DIPs, 0 = none) as the page sees them: divided by the
// page zoom (<= 0 means 1).
FitLimits PageFitLimits(double min_width, double min_height, double max_width, double max_height, double zoom);
// The payload of "wisp:fit-content".
std::string FitLimitsJSON(const FitLimits& limits);

// The configuration written into the runtime (JSON keys in this order:
// "platform", "windowId", "version", "secret", "locale", "dir", "fit").
struct BridgeConfig {
  std::string Platform;  // "win32" on Windows, "linux" on Linux
  int64_t WindowID = 0;
  std::string Version = std::string(kFrameworkVersion);
  std::string Secret;
  std::string Locale;
  std::string Dir = "ltr";
  std::optional<FitLimits> Fit;
};

// "win32" or "linux", as the page sees it.
std::string_view PlatformName();

struct PageScript {
  std::string Source;
  bool AtDocumentEnd = false;
  bool AllFrames = false;
};

// The page runtime (main frame only) wrapped around its configuration.
std::string BridgeScript(const BridgeConfig& config);

// Theme preferences as pages see them ("wisp:preferences").
struct Preferences {
  std::optional<std::string> accent;  // "#rrggbb" or "#rrggbbaa", none without an accent colour
  bool reduceMotion = false;
  bool reduceTransparency = false;
  bool highContrast = false;
  double textScale = 1;

  bool operator==(const Preferences&) const = default;
};
std::string PreferencesJSON(const Preferences& prefs);
std::string PreferencesScript(const Preferences& prefs);

// Native title-bar metrics in DIPs; the page gets them divided by its zoom.
struct TitleBarMetrics {
  double height = 0, left = 0, right = 0, bottom = 0;
};
std::string TitleBarJSON(const TitleBarMetrics& metrics, double zoom);
std::string TitleBarScript(const TitleBarMetrics& metrics, double zoom);

std::string LocaleJSON(std::string_view locale, std::string_view dir);

// The scripts of one page, in installation order: runtime, preferences, and
// the window's preload script when it has one.
std::vector<PageScript> PageScripts(const BridgeConfig& config, const Preferences& prefs,
                                    const std::optional<PageScript>& preload);

// The unhandled-key watcher, which calls window.wispUnhandledKey(json).
std::string_view UnhandledKeyScript();
// The runtime's own text, unwrapped.
std::string_view RuntimeSource();

// "window.__wisp.find(<text>, <options>)", every value JSON-encoded.
std::string FindScript(std::string_view text, bool match_case, bool backward, bool next);

}  // namespace wisp
