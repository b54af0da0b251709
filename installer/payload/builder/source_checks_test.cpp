/*
 * Table-driven tests of the payload source checks: each case pairs input bytes with a fragment of
 * the expected error, or with nullptr when the input must pass, and ExpectOutcome judges the
 * returned status against it. Translation files, sign indexes, sign pictures checked against their
 * index rectangles and the install script's byte-order mark are covered in turn.
 */
#include "installer/payload/builder/source_checks.h"

#include <gtest/gtest.h>

#include "installer/payload/builder/png.h"

namespace wisp::payload {
namespace {

// One input and its expected outcome; name labels any failure through SCOPED_TRACE.
struct TextCase {
  const char* name;
  std::string bytes;
  const char* error;  // a part of the expected message; nullptr when accepted
};

void ExpectOutcome(const TextCase& c, const Status& status) {
  SCOPED_TRACE(c.name);
  if (!c.error) {
    EXPECT_TRUE(status.ok()) << status.Err().Text();
    return;
  }
  // Stops the case here, so the message search below only runs on a failed status.
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.Err().Text().find(c.error), std::string::npos) << status.Err().Text();
}

TEST(SourceChecksTest, TranslationFiles) {
  const std::string a = "00000000000000aa\t开始游戏\r\n";
  const std::string b = "00000000000000bb\t设置\\n第二行\r\n";
  const TextCase cases[] = {
      {"sorted, CR LF, escapes in text", a + b, nullptr},
      {"byte-order mark", "\xEF\xBB\xBF" + a + b, "zh-CN.tsv: begins with a byte-order mark"},
      {"bare LF", "00000000000000aa\tx\n" + b, "zh-CN.tsv line 1: ended by a bare LF"},
      {"no line break at the end", a + "00000000000000bb\tx", "zh-CN.tsv line 2: not ended by CR LF"},
      {"bare CR inside a text", "00000000000000aa\tx\ry\r\n", "line 1: holds a bare CR"},
      {"upper-case key", "00000000000000AA\tx\r\n", "key \"00000000000000AA\" is not 16 lower-case"},
      {"short key", "0aa\tx\r\n", "key \"0aa\" is not 16"},
      {"no tab", "00000000000000aa x\r\n", "line 1: no tab"},
      {"unsorted", b + a, "line 2: key 00000000000000aa comes after 00000000000000bb"},
      {"duplicate key", a + a, "line 2: key 00000000000000aa repeats line 1"},
      {"invalid UTF-8", "00000000000000aa\t\xC3\x28\r\n", "not valid UTF-8"},
      {"empty", "", "zh-CN.tsv: empty"},
  };
  for (const auto& c : cases) ExpectOutcome(c, CheckTranslation("zh-CN.tsv", c.bytes));
}

std::string IndexOf(int lines, const std::string& first_line = "", const char* ending = "\r\n") {
  std::string out = first_line.empty() ? "" : first_line + ending;
  for (int i = first_line.empty() ? 0 : 1; i < lines; ++i)
    out += "Sign_" + std::to_string(i) + "\t512\t256\t0\t0\t64\t32" + ending;
  return out;
}

TEST(SourceChecksTest, SignIndexes) {
  // The fields are name, texture width and height, then x0, y0, x1, y1; x0 equal to x1 (64) makes
  // the empty case, and an x1 of 513 passes the 512-wide texture.
  const TextCase cases[] = {
      {"20 lines of 7 fields", IndexOf(20), nullptr},
      {"19 lines", IndexOf(19), "has 19 lines; a sign index has 20"},
      {"21 lines", IndexOf(21), "has 21 lines"},
      {"LF endings", IndexOf(20, "", "\n"), "line 1: ended by a bare LF"},
      {"six fields", IndexOf(20, "Sign_0\t512\t256\t0\t0\t64"), "line 1: has 6 tab-separated fields"},
      {"not a number", IndexOf(20, "Sign_0\t512\t256\t0\t-1\t64\t32"), "line 1: field 5 (\"-1\") is not a decimal"},
      {"rectangle past the texture", IndexOf(20, "Sign_0\t512\t256\t0\t0\t513\t32"), "outside the 512x256 texture"},
      {"empty rectangle", IndexOf(20, "Sign_0\t512\t256\t64\t0\t64\t32"), "is empty or outside"},
      {"name listed twice", IndexOf(20, "Sign_1\t512\t256\t0\t0\t64\t32"), "line 2: texture Sign_1 is listed twice"},
      {"name with a folder", IndexOf(20, "../Sign\t512\t256\t0\t0\t64\t32"), "is not a plain file name"},
  };
  for (const auto& c : cases) {
    auto parsed = ParseSignIndex("signs/zh-CN/index.tsv", c.bytes);
    // ParseSignIndex yields a Result, so its error is wrapped in a Status for the shared check.
    ExpectOutcome(c, parsed.ok() ? Status() : Status(parsed.Err()));
    if (!c.error && parsed.ok()) {
      ASSERT_EQ(parsed->size(), 20u);
      EXPECT_EQ((*parsed)[3].texture, "Sign_3");
      // x1 is the sixth field, 64 in every generated line.
      EXPECT_EQ((*parsed)[3].x1, 64);
    }
  }
}

TEST(SourceChecksTest, PicturesMatchTheirRectangles) {
  // x runs 10 to 74 and y 20 to 52, hence 64 by 32.
  SignEntry entry{"UI_CowFeed_Sign", 512, 256, 10, 20, 74, 52};  // 64 x 32
  std::string fits = WritePng(64, 32, std::vector<uint8_t>(64 * 32 * 3, 200));
  std::string wide = WritePng(65, 32, std::vector<uint8_t>(65 * 32 * 3, 200));
  EXPECT_TRUE(CheckSignPicture("signs/zh-CN/UI_CowFeed_Sign.png", fits, entry).ok());
  auto wrong = CheckSignPicture("signs/zh-CN/UI_CowFeed_Sign.png", wide, entry);
  ASSERT_FALSE(wrong.ok());
  EXPECT_EQ(wrong.Err().Text(),
            "wisp: signs/zh-CN/UI_CowFeed_Sign.png: the picture is 65x32 pixels; its rectangle in the sign index is 64x32");
  // A GIF signature padded with zero bytes, which must be refused as not a PNG.
  auto not_png = CheckSignPicture("signs/zh-CN/UI_CowFeed_Sign.png", "GIF89a" + std::string(40, '\0'), entry);
  ASSERT_FALSE(not_png.ok());
  EXPECT_NE(not_png.Err().Text().find("not a PNG file"), std::string::npos);
}

TEST(SourceChecksTest, InstallScriptNeedsItsByteOrderMark) {
  // Only the leading EF BB BF differs between the accepted and the refused script.
  EXPECT_TRUE(CheckInstallScript("\xEF\xBB\xBFparam([string]$GameRoot)\r\n").ok());
  auto refused = CheckInstallScript("param([string]$GameRoot)\r\n");
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.Err().Text().find("UTF-8 byte-order mark"), std::string::npos);
}

}  // namespace
}  // namespace wisp::payload
