/*
 * Turns the backend's theme preferences into what pages are told, and picks a text direction for a
 * locale, with an environment variable that can override it. AccentText formats the colour and
 * PagePreferencesOf applies the defaults. CurrentPagePreferences runs the live theme through that
 * same conversion.
 */
#include "core/window/page_settings.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "base/ascii.h"
#include "base/env.h"
#include "core/app/app.h"
#include "core/app/dev_mode.h"
#include "core/app/locale.h"
#include "platform/backend.h"

namespace wisp {
namespace {

// Ten bytes hold "#rrggbbaa" plus the terminator. The alpha pair is written only when the colour
// is not fully opaque.
std::string AccentText(platform::Color c) {
  char buf[10];
  if (c.A == 255) {
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.R, c.G, c.B);
  } else {
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", c.R, c.G, c.B, c.A);
  }
  return buf;
}

}  // namespace

Preferences PagePreferencesOf(const platform::Preferences& prefs) {
  Preferences out;
  if (prefs.Accent.A != 0) out.accent = AccentText(prefs.Accent);
  out.reduceMotion = prefs.ReduceMotion;
  out.reduceTransparency = prefs.ReduceTransparency;
  out.highContrast = prefs.HighContrast;
  out.textScale = prefs.TextScale > 0 ? prefs.TextScale : 1;
  return out;
}

Preferences CurrentPagePreferences() { return PagePreferencesOf(App().Backend().Theme().Preferences()); }

std::string AppDirection(std::string_view locale) {
  std::string forced = GetEnv("WISP_DIRECTION");
  if (forced == "ltr" || forced == "rtl") return forced;
  return IsRightToLeft(locale) ? "rtl" : "ltr";
}

}  // namespace wisp
