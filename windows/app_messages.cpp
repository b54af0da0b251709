/*
 * Sorts a WM_SETTINGCHANGE into the report the backend needs, and spells the string-table key of a
 * version resource.
 */
#include "windows/app_messages.h"

namespace wisp::windows {

namespace {
constexpr uint32_t kSpiSetHighContrast = 0x43;
constexpr uint32_t kSpiSetClientAreaAnimation = 0x1043;
}  // namespace

SettingChange ClassifySettingChange(uint32_t action, std::u16string_view area) {
  SettingChange c;
  c.color_set = area == u"ImmersiveColorSet";
  c.preferences = action == kSpiSetHighContrast || action == kSpiSetClientAreaAnimation || c.color_set ||
                  area == u"WindowMetrics" || area == u"TextScaleFactor" || area == u"ConvertibleSlateMode";
  // The area decides first: an SPI_ action with area "intl" reports a locale change, though
  // `preferences` stays true.
  if (c.color_set) {
    c.report = SettingChange::Report::kTheme;
  } else if (area == u"intl") {
    c.report = SettingChange::Report::kLocale;
  } else if (c.preferences) {
    c.report = SettingChange::Report::kTheme;
  }
  return c;
}

std::string VersionTableKey(uint16_t language, uint16_t code_page) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string key(8, '0');
  uint32_t both = (uint32_t{language} << 16) | code_page;
  // The language fills the high 16 bits and the code page the low, written from the last digit
  // back: 0x0409 and 0x04B0 give "040904b0".
  for (int i = 7; i >= 0; --i, both >>= 4) key[i] = kDigits[both & 0xF];
  return key;
}

}  // namespace wisp::windows
