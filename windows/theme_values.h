#pragma once
// How the theme preferences are made from the raw values Windows keeps in the
// registry and the system metrics. Pure logic (no <windows.h>), tested
// natively; windows/theme.cpp reads the values.
//
// Any thread.

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/records.h"

namespace wisp::windows {

// Dark or light for a theme source: "dark" and "light" force it; anything else
// follows the system, which is dark exactly when AppsUseLightTheme exists and
// is 0 (`apps_use_light_theme` is none when the value cannot be read).
bool IsDarkTheme(std::string_view source, std::optional<uint32_t> apps_use_light_theme);

// The DWORD AccentColor of the DWM key: red in the low byte, then green, then
// blue; the top byte is not an alpha the page can use, so the colour is opaque.
platform::Color AccentFromDWORD(uint32_t value);

// TextScaleFactor is a percentage the system lets range from 100 to 500;
// anything else is unknown (0).
double TextScaleFromFactor(uint32_t factor);

// The pointer fields from what input the machine has. `fine`: a mouse or a
// ready pen; `touch`: a ready touch digitizer; `slate`: a convertible is in
// tablet (slate) mode.
void SetPointerPreferences(platform::Preferences& prefs, bool fine, bool touch, bool slate);

}  // namespace wisp::windows
