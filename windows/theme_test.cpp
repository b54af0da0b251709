// The theme service against values written into the current user's registry
// (under Wine, the test prefix's), each put back as it was afterwards.

#include "windows/theme.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace wisp::windows {
namespace {

// These keys match the ones WinTheme reads.
constexpr wchar_t kPersonalize[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kDwm[] = L"Software\\Microsoft\\Windows\\DWM";
constexpr wchar_t kAccessibility[] = L"Software\\Microsoft\\Accessibility";

// Sets DWORD values for the test; the destructor restores each one, deleting
// those that did not exist.
class UserValues {
 public:
  // Values are restored in reverse order, so a value set twice ends at the one saved first.
  ~UserValues() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->old) {
        RegSetKeyValueW(HKEY_CURRENT_USER, it->key, it->name, REG_DWORD, &*it->old, sizeof(DWORD));
      } else {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, it->key, it->name);
      }
    }
  }
  // The prior value is recorded before writing. A failed write stops only Set, and the record
  // still restores or deletes the value.
  void Set(const wchar_t* key, const wchar_t* name, DWORD value) {
    Saved s{key, name, std::nullopt};
    DWORD old = 0, size = sizeof old;
    if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_DWORD, nullptr, &old, &size) == ERROR_SUCCESS) s.old = old;
    saved_.push_back(s);
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_DWORD, &value, sizeof value), ERROR_SUCCESS);
  }
  // A value that did not exist is not recorded, so the destructor has nothing to recreate.
  void Remove(const wchar_t* key, const wchar_t* name) {
    Saved s{key, name, std::nullopt};
    DWORD old = 0, size = sizeof old;
    if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_DWORD, nullptr, &old, &size) != ERROR_SUCCESS) return;
    s.old = old;
    saved_.push_back(s);
    RegDeleteKeyValueW(HKEY_CURRENT_USER, key, name);
  }

 private:
  struct Saved {
    const wchar_t* key;
    const wchar_t* name;
    std::optional<DWORD> old;
  };
  std::vector<Saved> saved_;
};

// The accent's low three bytes read as red 0x00, green 0x78 and blue 0xD4, and a factor of 150
// becomes a scale of 1.5.
TEST(WinTheme, ReadsDarkModeAccentTransparencyAndTextScale) {
  UserValues values;
  values.Set(kPersonalize, L"AppsUseLightTheme", 0);
  values.Set(kPersonalize, L"EnableTransparency", 0);
  values.Set(kDwm, L"AccentColor", 0xFFD47800);
  values.Set(kAccessibility, L"TextScaleFactor", 150);
  WinTheme theme;
  EXPECT_TRUE(theme.IsDark());
  platform::Preferences p = theme.Preferences();
  EXPECT_EQ(p.Accent, (platform::Color{0x00, 0x78, 0xD4, 255}));
  EXPECT_TRUE(p.ReduceTransparency);
  EXPECT_DOUBLE_EQ(p.TextScale, 1.5);

  // "light" overrides the registry's dark setting, and "system" goes back to it.
  theme.SetSource("light");
  EXPECT_FALSE(theme.IsDark());
  theme.SetSource("system");
  EXPECT_TRUE(theme.IsDark());
}

// AppsUseLightTheme = 1 means light. A text factor of 501 is out of range, so it yields 0.
TEST(WinTheme, MissingOrOutOfRangeValuesLeaveFieldsZero) {
  UserValues values;
  values.Set(kPersonalize, L"AppsUseLightTheme", 1);
  values.Remove(kPersonalize, L"EnableTransparency");
  values.Remove(kDwm, L"AccentColor");
  values.Set(kAccessibility, L"TextScaleFactor", 501);
  WinTheme theme;
  EXPECT_FALSE(theme.IsDark());
  platform::Preferences p = theme.Preferences();
  EXPECT_EQ(p.Accent, platform::Color{});
  EXPECT_FALSE(p.ReduceTransparency);
  EXPECT_EQ(p.TextScale, 0);
  // "dark" forces dark even though the registry says light.
  theme.SetSource("dark");
  EXPECT_TRUE(theme.IsDark());
}

}  // namespace
}  // namespace wisp::windows
