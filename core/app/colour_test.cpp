/*
 * Table and error-text tests for ParseColor and ParseBackground.
 */
#include "core/app/colour.h"

#include <gtest/gtest.h>

namespace wisp {
namespace {

using platform::Color;

// Worked values: "#0f08" doubles to 00ff0088, so alpha is 136; 50% is 127.5, rounded to 128; 10%
// is 25.5, rounded to 26; a bare 0.5 channel rounds to 1.
TEST(Colour, Table) {
  struct Case {
    const char* text;
    bool ok;
    Color want;
  } cases[] = {
      {"#0f08", true, {0, 255, 0, 136}},
      {"#112233", true, {17, 34, 51, 255}},
      {"#ABC", true, {0xaa, 0xbb, 0xcc, 255}},
      {"#11223344", true, {0x11, 0x22, 0x33, 0x44}},
      {"#12345", false, {}},
      {"#12g", false, {}},
      {"rgb(255 0 0 / 50%)", true, {255, 0, 0, 128}},
      {"rgba(0,0,0,0.5)", true, {0, 0, 0, 128}},
      {"rgb(300,0,0)", true, {255, 0, 0, 255}},
      {"rgb(-5, 10%, 0.5)", true, {0, 26, 1, 255}},
      {"rgb(1,2)", false, {}},
      {"rgb(1,2,x)", false, {}},
      {"rgb(1,2,3,4,5)", false, {}},
      {"  Transparent ", true, {0, 0, 0, 0}},
      {"red", false, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto got = ParseColor(c.text);
    ASSERT_EQ(got.ok(), c.ok);
    if (c.ok) {
      EXPECT_EQ(*got, c.want);
    }
  }
}

// The error quotes the text after trimming and lower-casing.
TEST(Colour, ErrorQuotesTheTrimmedLowerCasedText) {
  auto got = ParseColor("  #12345 ");
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.Err().Text(), "wisp: invalid color \"#12345\"");
  got = ParseColor("Red");
  EXPECT_EQ(got.Err().Text(), "wisp: invalid color \"red\"");
}

TEST(Background, LightDarkPairs) {
  auto bg = ParseBackground("light-dark(#fff, rgb(0, 0, 0))");
  ASSERT_TRUE(bg.ok()) << bg.Err().Text();
  EXPECT_EQ(bg->light, (Color{255, 255, 255, 255}));
  EXPECT_EQ(bg->dark, (Color{0, 0, 0, 255}));
  EXPECT_EQ(bg->For(false), bg->light);
  EXPECT_EQ(bg->For(true), bg->dark);
  EXPECT_TRUE(bg->FollowsTheme());

  // The first comma at depth 0 where both halves parse wins, so commas inside
  // rgb() never split the pair.
  bg = ParseBackground("LIGHT-DARK(rgba(1,2,3,1), #000)");
  ASSERT_TRUE(bg.ok());
  EXPECT_EQ(bg->light, (Color{1, 2, 3, 255}));

  bg = ParseBackground("#123");
  ASSERT_TRUE(bg.ok());
  EXPECT_EQ(bg->light, bg->dark);
  EXPECT_FALSE(bg->FollowsTheme());

  // With no top-level comma the pair fails, and the message quotes the original text.
  auto bad = ParseBackground("light-dark(#fff)");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.Err().Text(), "wisp: invalid color \"light-dark(#fff)\"");
  // One half failing fails the whole pair.
  EXPECT_FALSE(ParseBackground("light-dark(#fff, nope)").ok());
}

}  // namespace
}  // namespace wisp
