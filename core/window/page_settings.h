#pragma once
// What every page is told about the desktop besides its own window: the theme
// preferences (the preferences script and "wisp:preferences") and the text
// direction of the application's locale (the runtime's "dir" and
// "wisp:locale"). UI thread, except the pure functions.

#include <string>
#include <string_view>

#include "core/bridge/page_scripts.h"
#include "platform/records.h"

namespace wisp {

// The backend's preferences as pages see them: no accent when its alpha is 0,
// "#rrggbb" when opaque, "#rrggbbaa" otherwise; a text scale of 0 or less is 1.
Preferences PagePreferencesOf(const platform::Preferences& prefs);

// The current theme preferences, read from the backend's theme service.
Preferences CurrentPagePreferences();

// "rtl" or "ltr" for the application's locale; WISP_DIRECTION decides when it
// is exactly "ltr" or "rtl". Any thread.
std::string AppDirection(std::string_view locale);

}  // namespace wisp
