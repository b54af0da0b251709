/*
 * Checks the accelerator library against fixed tables: Parse results and exact error texts per
 * platform, the cause kept for an unknown key, the round trip through CanonicalText, Windows menu
 * text, virtual-key codes, hot-key flags and GTK keys. Most tests loop over a table of cases and
 * tag each failure with its input through SCOPED_TRACE or a streamed message, so one failing entry
 * does not hide the rest. Results of Parse are dereferenced after ok() is asserted, except in a
 * few checks on texts that parse.
 */
#include "accelerator/accelerator.h"

#include <gtest/gtest.h>

#include <string>

namespace wisp::accelerator {
namespace {

// One row of the parse table: on success the modifiers and key are compared, on failure only the
// exact error text.
struct ParseCase {
  std::string text;
  std::string platform;
  uint8_t modifiers;
  std::string key;    // empty when the text fails
  std::string error;  // the exact error text
};

// The same text can differ by platform: CmdOrCtrl becomes kCtrl on windows and linux and kSuper on
// darwin and ios. The "Ctrl+\tab" row holds a real tab character, which is trimmed away and leaves
// the unknown key "ab".
const ParseCase kParseCases[] = {
    {"CmdOrCtrl+Plus", "windows", kCtrl, "+", ""},
    {"CmdOrCtrl+Plus", "darwin", kSuper, "+", ""},
    {"CommandOrControl+Q", "ios", kSuper, "q", ""},
    {"CmdOrCtrl+Q", "linux", kCtrl, "q", ""},
    {"ctrl+shift+A", "windows", kCtrl | kShift, "a", ""},
    {"Shift++", "windows", kShift, "+", ""},
    {"+", "windows", 0, "+", ""},
    {"Ctrl+Ctrl+Control+x", "windows", kCtrl, "x", ""},
    {" Alt + Option + AltGr + F4 ", "windows", kAlt, "F4", ""},
    {"Cmd+Command+Win+Meta+Super+Shift+End", "windows", kSuper | kShift, "End", ""},
    {"Ctrl+f12", "windows", kCtrl, "F12", ""},
    {"F24", "windows", 0, "F24", ""},
    {"Alt+Num7", "windows", kAlt, "Num7", ""},
    {"NUMDIV", "windows", 0, "NumDiv", ""},
    {"Ctrl+del", "windows", kCtrl, "Delete", ""},
    {"Ctrl+Ins", "windows", kCtrl, "Insert", ""},
    {"return", "windows", 0, "Enter", ""},
    {"Esc", "windows", 0, "Escape", ""},
    {"MediaPreviousTrack", "windows", 0, "MediaPreviousTrack", ""},
    {"Ctrl+=", "windows", kCtrl, "=", ""},
    {"Ctrl+-", "windows", kCtrl, "-", ""},
    {"Ctrl+5", "windows", kCtrl, "5", ""},
    // One character in lower case, whatever the script; Unicode white space
    // around a piece is trimmed.
    {"Ctrl+Ä", "windows", kCtrl, "ä", ""},
    {"Alt+Σ", "windows", kAlt, "σ", ""},
    {"Alt+Д", "windows", kAlt, "д", ""},
    {"Ctrl+İ", "windows", kCtrl, "i", ""},
    {"Ctrl+\xF0\x90\x90\x80", "windows", kCtrl, "\xF0\x90\x90\xA8", ""},  // Deseret U+10400 → U+10428
    {"Ctrl+中", "windows", kCtrl, "中", ""},
    {"Ctrl+\xE3\x80\x80Q\xE3\x80\x80", "windows", kCtrl, "q", ""},  // ideographic spaces
    // Words match after Unicode lower-casing: the Kelvin sign lowers to "k".
    {"Ctrl+Bac\xE2\x84\xAAspace", "windows", kCtrl, "Backspace", ""},
    // Errors.
    {"", "windows", 0, "", "accelerator: empty accelerator"},
    {" \t ", "windows", 0, "", "accelerator: empty accelerator"},
    {"Ctrl+", "windows", 0, "", "accelerator: invalid accelerator \"Ctrl+\""},
    {"Ctrl+ +A", "windows", 0, "", "accelerator: invalid accelerator \"Ctrl+ +A\""},
    {"++", "windows", 0, "", "accelerator: invalid accelerator \"++\""},
    {"Ctrl+++", "windows", 0, "", "accelerator: invalid accelerator \"Ctrl+++\""},
    // A blank piece is reported before an unknown modifier that precedes it.
    {"Hyper++A", "windows", 0, "", "accelerator: invalid accelerator \"Hyper++A\""},
    {"Hyper+A", "windows", 0, "", "accelerator: unknown modifier \"Hyper\" in \"Hyper+A\""},
    {"Ctrl+Fn+A", "windows", 0, "", "accelerator: unknown modifier \"Fn\" in \"Ctrl+Fn+A\""},
    {"Ctrl+Foo", "windows", 0, "", "accelerator: unknown key \"Foo\" in \"Ctrl+Foo\""},
    {"Ctrl+F25", "windows", 0, "", "accelerator: unknown key \"F25\" in \"Ctrl+F25\""},
    {"Ctrl+F0", "windows", 0, "", "accelerator: unknown key \"F0\" in \"Ctrl+F0\""},
    {"Ctrl+F01", "windows", 0, "", "accelerator: unknown key \"F01\" in \"Ctrl+F01\""},
    {"Ctrl+Num10", "windows", 0, "", "accelerator: unknown key \"Num10\" in \"Ctrl+Num10\""},
    {"Ctrl+Shift", "windows", 0, "", "accelerator: unknown key \"Shift\" in \"Ctrl+Shift\""},
    {"Ctrl+\tab", "windows", 0, "", "accelerator: unknown key \"ab\" in \"Ctrl+\\tab\""},
};

TEST(AcceleratorTest, ParseTable) {
  for (const auto& c : kParseCases) {
    SCOPED_TRACE(c.text + " for " + c.platform);
    auto got = Parse(c.text, c.platform);
    if (c.error.empty()) {
      // On an unexpected failure the error text is printed to show why.
      ASSERT_TRUE(got.ok()) << got.Err().Text();
      EXPECT_EQ(got->modifiers, c.modifiers);
      EXPECT_EQ(got->key, c.key);
    } else {
      // On an unexpected success the parsed key is printed instead.
      ASSERT_FALSE(got.ok()) << "key " << got->key;
      EXPECT_EQ(got.Err().Text(), c.error);
    }
  }
}

// Parse wraps the plain key error, so Cause() carries the text without the "accelerator: " prefix
// or the quoted input.
TEST(AcceleratorTest, UnknownKeyWrapsTheKeyError) {
  auto got = Parse("Ctrl+Foo", "windows");
  ASSERT_FALSE(got.ok());
  ASSERT_NE(got.Err().Cause(), nullptr);
  EXPECT_EQ(got.Err().Cause()->Text(), "unknown key \"Foo\"");
}

// Every function key, keypad digit and printable ASCII character parses, and
// the canonical text of every result parses back to the same result.
TEST(AcceleratorTest, CanonicalTextRoundTrips) {
  std::vector<std::string> texts = {"Ctrl+Alt+Shift+Cmd+Plus", "CmdOrCtrl+Shift+S", "Alt+Ä", "Super+Space"};
  for (int n = 1; n <= 24; ++n) texts.push_back("Shift+F" + std::to_string(n));
  for (int d = 0; d <= 9; ++d) texts.push_back("Alt+num" + std::to_string(d));
  // Includes '+', where "Ctrl++" yields the key "+" and the canonical text "Ctrl+Plus".
  for (char c = '!'; c <= '~'; ++c) texts.push_back(std::string("Ctrl+") + c);
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    for (const char* platform : {"windows", "darwin"}) {
      auto first = Parse(text, platform);
      ASSERT_TRUE(first.ok()) << first.Err().Text();
      std::string canonical = CanonicalText(*first);
      // Reparsed for linux on purpose: canonical text never holds CmdOrCtrl, so a darwin result
      // with Super must come back unchanged on another platform.
      auto again = Parse(canonical, "linux");
      ASSERT_TRUE(again.ok()) << canonical << ": " << again.Err().Text();
      EXPECT_EQ(*again, *first) << canonical;
    }
  }
  // Modifiers written in any order come out as Ctrl, Alt, Shift, Super.
  EXPECT_EQ(CanonicalText(*Parse("shift+cmd+alt+ctrl+plus", "windows")), "Ctrl+Alt+Shift+Super+Plus");
}

TEST(AcceleratorTest, MenuText) {
  // Unlike CanonicalText, the menu text writes the "+" key as itself. The Foo and empty rows check
  // that failures show nothing.
  const std::pair<std::string, std::string> cases[] = {
      {"CmdOrCtrl+Shift+s", "Ctrl+Shift+S"},
      {"Super+Shift+Alt+Ctrl+Num7", "Ctrl+Alt+Shift+Win+Num7"},
      {"CmdOrCtrl+Plus", "Ctrl++"},
      {"Alt+é", "Alt+É"},
      {"Ctrl+ß", "Ctrl+ß"},  // its upper case is two letters: shown as written
      {"f5", "F5"},
      {"Ctrl+Foo", ""},
      {"", ""},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(MenuTextOf(text), want) << text;
}

// The Windows virtual-key table, entry by entry.
TEST(AcceleratorTest, VirtualKeys) {
  // Both "=" and "+" map to 187 (0xBB), so Ctrl+= and Ctrl+Plus give the same code, as checked at
  // the end of this test.
  const std::pair<std::string, int> table[] = {
      {"Enter", 13},          {"Tab", 9},           {"Space", 32},           {"Backspace", 8},
      {"Delete", 46},         {"Insert", 45},       {"Escape", 27},          {"Up", 38},
      {"Down", 40},           {"Left", 37},         {"Right", 39},           {"Home", 36},
      {"End", 35},            {"PageUp", 33},       {"PageDown", 34},        {"VolumeUp", 175},
      {"VolumeDown", 174},    {"VolumeMute", 173},  {"MediaNextTrack", 176}, {"MediaPreviousTrack", 177},
      {"MediaStop", 178},     {"MediaPlayPause", 179}, {"PrintScreen", 44},  {"NumDec", 110},
      {"NumAdd", 107},        {"NumSub", 109},      {"NumMult", 106},        {"NumDiv", 111},
      {"CapsLock", 20},       {"NumLock", 144},     {"ScrollLock", 145},     {",", 188},
      {"-", 189},             {".", 190},           {"=", 187},              {"+", 187},
      {";", 186},             {"/", 191},           {"`", 192},              {"[", 219},
      {"\\", 220},            {"]", 221},           {"'", 222},
  };
  for (const auto& [key, code] : table) {
    auto vk = VirtualKey(key);
    ASSERT_TRUE(vk.has_value()) << key;
    EXPECT_EQ(*vk, code) << key;
  }
  // Lower-case letters map to the code of their upper-case ASCII letter: 'a' gives 65.
  for (char c = 'a'; c <= 'z'; ++c) EXPECT_EQ(VirtualKey(std::string(1, c)), c - 'a' + 'A');
  for (char c = '0'; c <= '9'; ++c) EXPECT_EQ(VirtualKey(std::string(1, c)), c);
  // F1 is 0x70 and F24 is 0x87.
  for (int n = 1; n <= 24; ++n) EXPECT_EQ(VirtualKey("F" + std::to_string(n)), 0x6F + n);
  // Num0 is 0x60 and Num9 is 0x69.
  for (int d = 0; d <= 9; ++d) EXPECT_EQ(VirtualKey("Num" + std::to_string(d)), 0x60 + d);
  // Canonical names are case-sensitive: "A" and "enter" are not canonical and have no code;
  // neither do non-ASCII letters, punctuation outside the table, out-of-range function keys or a
  // bare "Num".
  for (const char* none : {"A", "ä", "!", "F25", "F0", "Num", "", "enter"}) EXPECT_FALSE(VirtualKey(none)) << none;

  // Num7 gives 0x60 + 7 = 103.
  EXPECT_EQ(VirtualKey(Parse("Alt+Num7", "windows")->key), 103);
  EXPECT_EQ(VirtualKey(Parse("Ctrl+=", "windows")->key), VirtualKey(Parse("Ctrl+Plus", "windows")->key));
}

TEST(AcceleratorTest, HotkeyFlagsAndErrors) {
  // Each Windows flag is added to the no-repeat bit 0x4000, so no modifiers at all still give
  // 0x4000.
  const std::pair<uint8_t, uint32_t> flags[] = {
      {0, 0x4000},       {kAlt, 0x4001},          {kCtrl, 0x4002},
      {kShift, 0x4004},  {kSuper, 0x4008},        {kCtrl | kAlt | kShift | kSuper, 0x400F},
  };
  for (const auto& [mods, want] : flags) EXPECT_EQ(HotkeyFlags(mods), want) << int(mods);

  // CmdOrCtrl means Ctrl here because HotkeyOf parses for windows: 0x4000 | 2 | 4 = 0x4006; F9 is
  // 0x6F + 9 = 0x78.
  auto hk = HotkeyOf("CmdOrCtrl+Shift+F9");
  ASSERT_TRUE(hk.ok()) << hk.Err().Text();
  EXPECT_EQ(hk->flags, 0x4006u);
  EXPECT_EQ(hk->vk, 0x78);

  // The text parses, but ä has no virtual-key code, giving the "wisp:" error instead of a parse
  // error.
  auto noCode = HotkeyOf("Ctrl+ä");
  ASSERT_FALSE(noCode.ok());
  EXPECT_EQ(noCode.Err().Text(), "wisp: unsupported key in \"Ctrl+ä\"");
  auto bad = HotkeyOf("Hyper+A");
  ASSERT_FALSE(bad.ok());
  // A parse error passes through HotkeyOf unchanged.
  EXPECT_EQ(bad.Err().Text(), Parse("Hyper+A", "windows").Err().Text());
}

TEST(AcceleratorTest, GtkKeys) {
  struct Case {
    std::string text;
    GtkKey want;
  };
  // Letters and digits get both a GDK name and a code point; punctuation found in the name table
  // gets only the name; Ä is lowered to ä and has only its code point. On linux CmdOrCtrl means
  // Ctrl.
  const Case cases[] = {
      {"CmdOrCtrl+Shift+S", {"s", U's', kGdkControlMask | kGdkShiftMask}},
      {"Alt+Super+Enter", {"Return", 0, kGdkAltMask | kGdkSuperMask}},
      {"Ctrl+Plus", {"plus", 0, kGdkControlMask}},
      {"PageDown", {"Page_Down", 0, 0}},
      {"Ctrl+F11", {"F11", 0, kGdkControlMask}},
      {"Num3", {"KP_3", 0, 0}},
      {"NumMult", {"KP_Multiply", 0, 0}},
      {"MediaPlayPause", {"XF86AudioPlay", 0, 0}},
      {"Ctrl+[", {"bracketleft", 0, kGdkControlMask}},
      {"Ctrl+7", {"7", U'7', kGdkControlMask}},
      {"Ctrl+Ä", {"", U'ä', kGdkControlMask}},
  };
  for (const auto& c : cases) {
    auto acc = Parse(c.text, "linux");
    ASSERT_TRUE(acc.ok()) << c.text;
    GtkKey got = GtkKeyOf(*acc);
    EXPECT_EQ(got.keyName, c.want.keyName) << c.text;
    EXPECT_EQ(got.codePoint, c.want.codePoint) << c.text;
    EXPECT_EQ(got.mask, c.want.mask) << c.text;
  }
}

// Every named key of the grammar has a Windows code and a GTK key name.
TEST(AcceleratorTest, EveryNamedKeyMapsOnBothBackends) {
  // The written forms of kNamedKeys, leaving out the synonyms del, ins, return and esc, which give
  // the same canonical keys.
  for (const char* written :
       {"plus", "space", "tab", "capslock", "numlock", "scrolllock", "backspace", "delete", "insert", "enter", "up",
        "down", "left", "right", "home", "end", "pageup", "pagedown", "escape", "volumeup", "volumedown",
        "volumemute", "medianexttrack", "mediaprevioustrack", "mediastop", "mediaplaypause", "printscreen", "numdec",
        "numadd", "numsub", "nummult", "numdiv"}) {
    auto acc = Parse(written, "windows");
    ASSERT_TRUE(acc.ok()) << written;
    EXPECT_TRUE(VirtualKey(acc->key).has_value()) << written;
    EXPECT_FALSE(GtkKeyOf(*acc).keyName.empty()) << written;
  }
}

}  // namespace
}  // namespace wisp::accelerator
