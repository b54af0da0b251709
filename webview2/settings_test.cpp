/*
 * Table tests of the settings helpers that compare whole output strings, so a change in
 * separators, spacing or case shows up as a failure. Each case is tagged with its input to name
 * the failing row.
 */
#include "webview2/settings.h"

#include <gtest/gtest.h>

namespace wisp::webview2 {
namespace {

// The cases cover a base folder ending in a backslash (still one separator) and each of the nine
// forbidden characters becoming one underscore. They also check that tab and 0x1F are replaced,
// that non-ASCII names are kept as they are, that an empty name becomes "Wisp", and that an empty
// local folder falls back to the temporary one.
TEST(SettingsTest, UserDataFolder) {
  struct {
    std::string_view local, temp, name, want;
  } cases[] = {
      {"C:\\Users\\p\\AppData\\Local", "C:\\Temp", "Pello Installer", "C:\\Users\\p\\AppData\\Local\\Pello Installer\\WebView2"},
      {"C:\\Users\\p\\AppData\\Local", "C:\\Temp", "a/b:c", "C:\\Users\\p\\AppData\\Local\\a_b_c\\WebView2"},
      {"C:\\L\\", "C:\\Temp", "<>:\"/\\|?*", "C:\\L\\_________\\WebView2"},
      {"C:\\L", "C:\\Temp", "tab\there\x1f", "C:\\L\\tab_here_\\WebView2"},
      {"C:\\L", "C:\\Temp", "汉化 Pello", "C:\\L\\汉化 Pello\\WebView2"},
      {"C:\\L", "C:\\Temp", "", "C:\\L\\Wisp\\WebView2"},
      {"", "C:\\Temp", "App", "C:\\Temp\\App\\WebView2"},
  };
  for (const auto& c : cases) EXPECT_EQ(UserDataFolder(c.local, c.temp, c.name), c.want) << c.name;
}

// A drive path and a UNC path are taken as they are, a relative one is joined to the executable's
// folder, and an empty variable keeps the default folder.
TEST(SettingsTest, VariablesOverride) {
  EXPECT_EQ(OverrideUserDataFolder("C:\\L\\App\\WebView2", "", "C:\\Games\\Pello"), "C:\\L\\App\\WebView2");
  EXPECT_EQ(OverrideUserDataFolder("C:\\L\\App\\WebView2", "D:\\data", "C:\\Games\\Pello"), "D:\\data");
  EXPECT_EQ(OverrideUserDataFolder("C:\\L\\App\\WebView2", "\\\\server\\share", "C:\\Games"), "\\\\server\\share");
  EXPECT_EQ(OverrideUserDataFolder("C:\\L\\App\\WebView2", "data\\wv", "C:\\Games\\Pello"),
            "C:\\Games\\Pello\\data\\wv");

  EXPECT_EQ(AppendArguments("", ""), "");
  EXPECT_EQ(AppendArguments("", "--lang=fr"), "--lang=fr");
  EXPECT_EQ(AppendArguments("--a", "--b"), "--a --b");
}

TEST(SettingsTest, BrowserArguments) {
  EXPECT_EQ(BrowserArguments(false, false), "");
  EXPECT_EQ(BrowserArguments(true, false),
            "--disable-background-timer-throttling --disable-renderer-backgrounding "
            "--disable-backgrounding-occluded-windows");
  EXPECT_EQ(BrowserArguments(false, true), "--autoplay-policy=no-user-gesture-required");
  EXPECT_EQ(BrowserArguments(true, true),
            "--disable-background-timer-throttling --disable-renderer-backgrounding "
            "--disable-backgrounding-occluded-windows --autoplay-policy=no-user-gesture-required");
}

// Non-Chinese tags keep their case ("pt-br"), a region beats a script ("zh-Hant-HK"), and a
// Chinese tag without a known region becomes "zh-CN".
TEST(SettingsTest, ChromiumLanguage) {
  struct {
    std::string_view tag, want;
  } cases[] = {
      {"zh-Hant", "zh-TW"}, {"zh-Hans-CN", "zh-CN"}, {"zh-HK", "zh-HK"},      {"zh-mo", "zh-MO"},
      {"zh-Hant-HK", "zh-HK"}, {"ZH-hant", "zh-TW"}, {"zh-tw", "zh-TW"},     {"zh", "zh-CN"},
      {"zh-Hans-SG", "zh-CN"}, {"en-US", "en-US"},   {"pt-br", "pt-br"},      {"zhx-HK", "zhx-HK"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ChromiumLanguage(c.tag), c.want) << c.tag;
}

}  // namespace
}  // namespace wisp::webview2
