#pragma once
// How the application window reads the system's broadcasts; kept free of
// <windows.h> so that the rules are tested on every platform.
//
// Portable; any thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace wisp::windows {

// What a WM_SETTINGCHANGE asks of the backend. `preferences`: the change
// concerns the theme and accessibility preferences pages read (the cached menu
// fonts go stale too).
struct SettingChange {
  enum class Report { kNone, kTheme, kLocale };
  bool preferences = false;
  bool color_set = false;  // the light/dark colour set changed: the theme is applied again
  Report report = Report::kNone;
};

// `action` is the message's first parameter (an SPI_ value or 0); `area` the
// section name its second parameter points at (empty when none).
SettingChange ClassifySettingChange(uint32_t action, std::u16string_view area);

// "\StringFileInfo\<key>\" names the string table of one language and code
// page of a version resource: both as four lower-case hex digits ("040904b0").
std::string VersionTableKey(uint16_t language, uint16_t code_page);

}  // namespace wisp::windows
