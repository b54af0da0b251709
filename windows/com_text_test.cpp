/*
 * Tests the portable text rules against fixed tables of inputs and expected outputs: HRESULT
 * messages, UTF-8 to UTF-16 conversion, the comparable Windows build and GUID parsing. Each table
 * loop streams its input into the failure message, so a failing row names itself.
 */
#include "windows/com_text.h"

#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "windows/guid.h"

namespace wisp::windows {
namespace {

TEST(HresultTextTest, PadsToEightCharactersIncludingThePrefix) {
  struct Case {
    uint32_t result;
    const char* hex;
  };
  // The hex is padded to six digits only, so wider values keep their own width: 0x1234567 shows
  // seven digits and 0x80070005 shows all eight.
  const Case cases[] = {
      {0x5, "0x000005"},          {0x0, "0x000000"},         {0xABCDE, "0x0abcde"},
      {0x123456, "0x123456"},     {0x1234567, "0x1234567"},  {0x80070005, "0x80070005"},
      {0x8007000E, "0x8007000e"}, {0xFFFFFFFF, "0xffffffff"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HresultText("ICoreWebView2::Navigate", c.result),
              std::string("wisp: ICoreWebView2::Navigate failed (HRESULT ") + c.hex + ")")
        << c.result;
  }
}

TEST(Utf16TextTest, DropsNulAndPairsAstralCharacters) {
  struct Case {
    std::string in;
    std::u16string out;
  };
  // The last two rows expect bad UTF-8 to become U+FFFD. A lone invalid byte gives one U+FFFD, and
  // the two-byte start of a three-byte sequence gives one per byte.
  const Case cases[] = {
      {"", u""},
      {std::string("a\0b", 3), u"ab"},
      {std::string("\0\0", 2), u""},
      {"\xF0\x9F\x90\x84", u"\xD83D\xDC04"},  // U+1F404 COW
      {"\xE4\xBD\xA0", u"\x4F60"},
      {"x\xFFy", u"x\xFFFDy"},                 // invalid byte
      {"\xE4\xBD", u"\xFFFD\xFFFD"},           // truncated sequence
  };
  for (const Case& c : cases) EXPECT_EQ(Utf16Text(c.in), c.out) << c.in;
}

TEST(ComparableBuildTest, OnlyWindows10ReportsItsBuild) {
  EXPECT_EQ(ComparableBuild(6, 9600), 0u);
  EXPECT_EQ(ComparableBuild(10, 19045), 19045u);
  EXPECT_EQ(ComparableBuild(10, 22631), 22631u);  // Windows 11 still says 10
  // Any major version above 10 gives the largest value, so an "at least build N" check passes for
  // every N.
  EXPECT_EQ(ComparableBuild(11, 1), std::numeric_limits<uint32_t>::max());
}

TEST(ParseGuidTest, ReadsTheHyphenatedForm) {
  constexpr auto agile = ParseGuid("94EA2B94-E9CC-49E0-C0FF-EE64CA8F5B90");
  // If ParseGuid stops being usable in constant expressions, the static_assert makes that a
  // compile error rather than a test failure.
  static_assert(agile.has_value(), "usable in constant expressions");
  EXPECT_EQ(agile->data1, 0x94EA2B94u);
  EXPECT_EQ(agile->data2, 0xE9CCu);
  EXPECT_EQ(agile->data3, 0x49E0u);
  const uint8_t tail[8] = {0xC0, 0xFF, 0xEE, 0x64, 0xCA, 0x8F, 0x5B, 0x90};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(agile->data4[i], tail[i]) << i;

  // Hex digits are read without regard to case, so the lower-case spelling must give the same
  // fields.
  auto lower = ParseGuid("94ea2b94-e9cc-49e0-c0ff-ee64ca8f5b90");
  ASSERT_TRUE(lower.has_value());
  EXPECT_EQ(lower->data1, agile->data1);
  EXPECT_EQ(lower->data4[7], 0x90);
}

TEST(ParseGuidTest, RefusesOtherForms) {
  const char* bad[] = {
      "",
      "{94EA2B94-E9CC-49E0-C0FF-EE64CA8F5B90}",  // braces
      "94EA2B94E9CC49E0C0FFEE64CA8F5B90",        // no hyphens
      "94EA2B94-E9CC-49E0-C0FF-EE64CA8F5B9",     // short
      "94EA2B94-E9CC-49E0-C0FF-EE64CA8F5B900",   // long
      "94EA2B94-E9CC-49E0-C0FFE-E64CA8F5B90",    // hyphen moved
      "94EA2B9G-E9CC-49E0-C0FF-EE64CA8F5B90",    // not hex
      "94EA2B94-E9CC-49E0-C0FF-EE64CA8F5B9 ",
  };
  for (const char* text : bad) EXPECT_FALSE(ParseGuid(text).has_value()) << text;
}

}  // namespace
}  // namespace wisp::windows
