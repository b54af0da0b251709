/*
 * Pure conversions from registry and system values to preference fields. The functions keep no
 * state between calls and share only the three pointer accuracy constants.
 */
#include "windows/theme_values.h"

namespace wisp::windows {

namespace {
constexpr platform::PointerAccuracy kFine = 0;
constexpr platform::PointerAccuracy kCoarse = 1;
constexpr platform::PointerAccuracy kNone = 2;
}  // namespace

bool IsDarkTheme(std::string_view source, std::optional<uint32_t> apps_use_light_theme) {
  if (source == "dark") return true;
  if (source == "light") return false;
  // Any other source, including an empty one, follows the system. An unreadable value counts as
  // light.
  return apps_use_light_theme.has_value() && *apps_use_light_theme == 0;
}

platform::Color AccentFromDWORD(uint32_t value) {
  return {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>((value >> 8) & 0xFF),
          static_cast<uint8_t>((value >> 16) & 0xFF), 255};
}

double TextScaleFromFactor(uint32_t factor) {
  return factor >= 100 && factor <= 500 ? factor / 100.0 : 0;
}

void SetPointerPreferences(platform::Preferences& prefs, bool fine, bool touch, bool slate) {
  if (fine && touch && slate) {
    // A convertible folded into a tablet: the finger is the main pointer, the
    // pen or pad remains available.
    prefs.Pointer = kCoarse;
    prefs.AnyPointer = kFine;
    prefs.NoHover = true;
    prefs.NoAnyHover = false;
    return;
  }
  // Fine wins over touch, so a mouse plus a touch screen outside slate mode reports fine pointers
  // with hover. Having neither gives kNone and no hover.
  platform::PointerAccuracy accuracy = fine ? kFine : touch ? kCoarse : kNone;
  prefs.Pointer = prefs.AnyPointer = accuracy;
  prefs.NoHover = prefs.NoAnyHover = !fine;
}

}  // namespace wisp::windows
