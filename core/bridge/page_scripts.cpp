/*
 * Builds the scripts and JSON texts the bridge puts into a page. These are the runtime, wrapped in
 * a function that receives the config; event scripts that hand preferences and title-bar metrics
 * to window.__wisp.receive; the locale object; and find calls. Every record is encoded with
 * EncodeText through MustText, so an encoding failure becomes the text null, not an error. Sizes
 * are divided by the zoom factor to give page units.
 */
#include "core/bridge/page_scripts.h"

#include "base/json.h"
#include "core/bridge/codec.h"
#include "core/bridge/runtime_types.h"

// Embedded at build time from runtime.js and unhandled_keys.js.
std::string_view WispRuntimeJS();
std::string_view WispUnhandledKeysJS();

namespace wisp {

// Maps the C++ field names to the JSON names the runtime reads. `fit` is left out when empty.
WISP_RECORD(FitLimits, (minWidth, "minWidth"), (minHeight, "minHeight"), (maxWidth, "maxWidth"), (maxHeight, "maxHeight"))
WISP_RECORD(BridgeConfig, (Platform, "platform"), (WindowID, "windowId"), (Version, "version"), (Secret, "secret"),
            (Locale, "locale"), (Dir, "dir"), (Fit, "fit,omitempty"))
WISP_RECORD(TitleBarMetrics, (height, "height"), (left, "left"), (right, "right"), (bottom, "bottom"))

namespace {
std::string MustText(Result<std::string> r) { return r.ok() ? std::move(r).TakeValue() : std::string("null"); }
}  // namespace

std::string_view PlatformName() {
#if defined(_WIN32)
  return "win32";
#else
  return "linux";
#endif
}

std::string_view RuntimeSource() { return WispRuntimeJS(); }
std::string_view UnhandledKeyScript() { return WispUnhandledKeysJS(); }

// The result reads "(function(__WISP_CONFIG__){\n<runtime>})(<config JSON>);". The runtime sees
// the config as that parameter.
std::string BridgeScript(const BridgeConfig& config) {
  std::string out = "(function(__WISP_CONFIG__){\n";
  out += WispRuntimeJS();
  out += "})(";
  out += MustText(EncodeText(config));
  out += ");";
  return out;
}

FitLimits PageFitLimits(double min_width, double min_height, double max_width, double max_height, double zoom) {
  // Written as !(zoom > 0) so that NaN, zero and negative zooms all become 1. For example, a
  // minimum width of 800 at zoom 2 gives 400.
  if (!(zoom > 0)) zoom = 1;
  return FitLimits{min_width / zoom, min_height / zoom, max_width / zoom, max_height / zoom};
}

std::string FitLimitsJSON(const FitLimits& limits) { return MustText(EncodeText(limits)); }

std::string PreferencesJSON(const Preferences& prefs) { return MustText(EncodeText(prefs)); }

std::string PreferencesScript(const Preferences& prefs) {
  // The window.__wisp&& guard makes the script do nothing when the runtime is not present in the
  // page.
  return R"(window.__wisp&&window.__wisp.receive({"t":"event","n":"wisp:preferences","p":)" + PreferencesJSON(prefs) + "});";
}

std::string TitleBarJSON(const TitleBarMetrics& metrics, double zoom) {
  // A zero or negative zoom counts as 1. Each metric is divided by the zoom, e.g. a height of 64
  // at zoom 2 is sent as 32.
  if (zoom <= 0) zoom = 1;
  TitleBarMetrics page{metrics.height / zoom, metrics.left / zoom, metrics.right / zoom, metrics.bottom / zoom};
  return MustText(EncodeText(page));
}

std::string TitleBarScript(const TitleBarMetrics& metrics, double zoom) {
  return R"(window.__wisp&&window.__wisp.receive({"t":"event","n":"wisp:title-bar","p":)" + TitleBarJSON(metrics, zoom) +
         "});";
}

std::string LocaleJSON(std::string_view locale, std::string_view dir) {
  // Any `dir` other than "rtl" is sent as "ltr", so the page only ever gets one of those two.
  return R"({"locale":)" + json::Quote(locale) + R"(,"dir":)" + json::Quote(dir == "rtl" ? "rtl" : "ltr") + "}";
}

std::vector<PageScript> PageScripts(const BridgeConfig& config, const Preferences& prefs,
                                    const std::optional<PageScript>& preload) {
  std::vector<PageScript> scripts;
  // The runtime script comes first so that the preferences script finds window.__wisp; any preload
  // comes last.
  scripts.push_back(PageScript{BridgeScript(config), false, false});
  scripts.push_back(PageScript{PreferencesScript(prefs), false, false});
  if (preload) scripts.push_back(*preload);
  return scripts;
}

std::string FindScript(std::string_view text, bool match_case, bool backward, bool next) {
  // The flags go into one options object, e.g. {"matchCase":true,"backward":false,"next":true}.
  // The search text is passed through json::Quote.
  std::string options = std::string(R"({"matchCase":)") + (match_case ? "true" : "false") + R"(,"backward":)" +
                        (backward ? "true" : "false") + R"(,"next":)" + (next ? "true" : "false") + "}";
  return "window.__wisp.find(" + json::Quote(text) + ", " + options + ")";
}

}  // namespace wisp
