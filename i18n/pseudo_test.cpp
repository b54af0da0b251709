#include "i18n/pseudo.h"

#include <gtest/gtest.h>

#include <string>

namespace wisp::i18n {
namespace {

// One formatting: literal pieces through Text, argument values through
// Placeholder, the whole through Wrap.
std::string Format(PseudoMethod& m, std::initializer_list<std::pair<bool, std::string_view>> pieces) {
  std::string out;
  for (const auto& [literal, text] : pieces) out += literal ? m.Text(text) : m.Placeholder(text);
  return m.Wrap(out);
}

TEST(AccentsTest, AccentedBracketedAndLengthened) {
  struct Case {
    std::initializer_list<std::pair<bool, std::string_view>> pieces;
    const char* want;
  };
  const Case cases[] = {
      {{{true, "Cut"}}, "[Çûţ one]"},        // 3 characters: 2 needed, one word
      {{{true, ""}}, "[]"},
      {{{true, "a"}}, "[å one]"},            // (2 + 4) / 5 = 1
      {{{true, "Hello, World"}}, "[Ĥéļļö, Ŵöŕļð one two]"},  // 12 characters: 6 needed
      {{{true, "Save "}, {false, "42 files"}, {true, "!"}}, "[Šåṽé 42 files! one]"},  // 6 counted, not the placeholder
      {{{true, "ÀZ9"}}, "[ÀŽ9 one]"},        // only ASCII letters change; every character counts
  };
  for (const Case& c : cases) {
    Accents accents;
    EXPECT_EQ(Format(accents, c.pieces), c.want);
  }
}

TEST(AccentsTest, WordsCycleAfterTwenty) {
  Accents accents;
  std::string out = accents.Wrap(accents.Text(std::string(500, '.')));  // dots stay single bytes
  EXPECT_EQ(accents.length, 500);
  ASSERT_TRUE(out.ends_with("]"));
  std::string lengthening = out.substr(1 + 500, out.size() - 2 - 500);
  // 200 characters needed: the twenty words once (132 with their spaces), then
  // "one" again and onwards; the last word is the one that reaches 200.
  EXPECT_TRUE(lengthening.starts_with(" one two three")) << lengthening;
  EXPECT_NE(lengthening.find(" nineteen twenty one two "), std::string::npos) << lengthening;
  size_t lastWord = lengthening.rfind(' ');
  EXPECT_GE(lengthening.size(), 200u);
  EXPECT_LT(lastWord, 200u) << lengthening;
}

TEST(BidiTest, WordsForcedRightToLeft) {
  const std::string rlm = "\u200F", rlo = "\u202E", pdf = "\u202C";
  auto word = [&](std::string_view w) { return rlm + rlo + std::string(w) + pdf + rlm; };
  Bidi bidi;
  EXPECT_EQ(bidi.Wrap(bidi.Text("Save As")), word("Save") + " " + word("As"));
  EXPECT_EQ(bidi.Text("  two\u00A0\u3000spaces\n"), "  " + word("two") + "\u00A0\u3000" + word("spaces") + "\n");
  EXPECT_EQ(bidi.Text(""), "");
  EXPECT_EQ(bidi.Placeholder("3"), rlm + "3" + rlm);
  EXPECT_EQ(bidi.Wrap("as is"), "as is");
}

TEST(PseudoForTest, TransformationPerLocale) {
  std::unique_ptr<PseudoMethod> xa = PseudoFor("en-XA-u-nu-latn");
  ASSERT_NE(dynamic_cast<Accents*>(xa.get()), nullptr);
  EXPECT_EQ(static_cast<Accents*>(xa.get())->length, 0);
  EXPECT_NE(dynamic_cast<Bidi*>(PseudoFor("ar_XB").get()), nullptr);
  EXPECT_EQ(PseudoFor("en-XB"), nullptr);
  EXPECT_EQ(PseudoFor("en"), nullptr);
  EXPECT_EQ(PseudoFor(""), nullptr);
}

}  // namespace
}  // namespace wisp::i18n
