/*
 * Checks message parsing and formatting end to end. A table of malformed messages pins each
 * error's reason, byte offset, stored message and full error text, and valid edge cases cover the
 * nesting limit and raw styles. A formatting table runs parsed messages through Format with a
 * locale and arguments and compares the exact output across apostrophes, '#', missing values,
 * plural offsets and exact keys, ordinals, select, number styles, very large numbers, other value
 * kinds and pseudo locales. Further tests format from several threads with many distinct locale
 * tags and inspect the argument and case listings and the kept source text.
 */
#include "i18n/message.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace wisp::i18n {
namespace {

// One malformed message with the reason and byte offset its SyntaxError must carry.
struct SyntaxCase {
  std::string text;
  std::string reason;
  int64_t offset;
};

// Nests `depth` select case bodies: {n, select, other {…}}.
std::string Nested(int depth) {
  std::string s;
  // Each level opens an argument and a case, so two closing braces per level close them in reverse
  // order.
  for (int i = 0; i < depth; ++i) s += "{n, select, other {";
  s += "x";
  for (int i = 0; i < depth; ++i) s += "}}";
  return s;
}

TEST(MessageSyntaxTest, ErrorsNameTheReasonAndTheByteOffset) {
  // One level past the limit; the failure is expected at the 'x', where the too-deep body begins.
  const std::string deep = Nested(kMaxMessageDepth + 1);
  // Offsets are where the parser noticed the problem: "{ }" fails at 2 after skipping the space,
  // and "{n, plural, one {x}}" at 19, the brace that would close the argument without an other
  // case.
  const SyntaxCase cases[] = {
      {"a}", "unmatched }", 1},
      {"{", "an argument has no name", 1},
      {"{ }", "an argument has no name", 2},
      {"{01}", "\"01\" is not an argument name", 1},
      {"{a", "unclosed argument {a", 2},
      {"{a b}", "expected , or } after the argument name \"a\"", 3},
      {"{a,}", "the argument \"a\" has no type", 3},
      {"{a, money}", "unknown argument type \"money\" (want number, date, time, plural, selectordinal or select)", 4},
      {"{n, number, }", "the number argument \"n\" has an empty style", 12},
      {"{n, number, x", "unclosed style", 13},
      {"{n, number, 'x}", "unclosed quote in a style", 12},
      {"{n, number x}", "unclosed argument {n, number", 11},
      {"{n, plural}", "expected , after plural", 10},
      {"{n, plural, offset:x other {}}", "offset: needs a number", 19},
      {"{n, plural, one {x}}", "the plural argument \"n\" has no other case", 19},
      {"{n, plural, one {x}", "unclosed plural argument \"n\"", 19},
      {"{n, select, =1 {x} other {y}}", "expected a case of the select argument \"n\"", 12},
      {"{n, plural, =1. {x} other {y}}", "=1. is not a number", 13},
      {"{n, plural, some {x} other {y}}", "\"some\" is not a plural category (zero, one, two, few, many, other)", 12},
      {"{n, select, a {x} a {y} other {z}}", "the select argument \"n\" has the case a twice", 18},
      {"{n, select, a x}", "expected { after the case a", 14},
      {"{n, select, other {x", "unclosed case other", 20},
      {deep, "arguments nest too deep", static_cast<int64_t>(deep.find('x'))},
  };
  for (const auto& c : cases) {
    SyntaxError e;
    auto m = ParseMessage(c.text, &e);
    ASSERT_FALSE(m.ok()) << c.text;
    EXPECT_EQ(e.Err, c.reason) << c.text;
    EXPECT_EQ(e.Offset, c.offset) << c.text;
    EXPECT_EQ(e.Message, c.text);
    // The full error text is the prefix, reason and offset followed by the message in plain double
    // quotes.
    EXPECT_EQ(m.Err().Text(), "i18n: " + c.reason + " at offset " + std::to_string(c.offset) + " of \"" + c.text + "\"")
        << c.text;
  }
}

TEST(MessageSyntaxTest, AcceptsTheDeepestAllowedNestingAndValidStyles) {
  // Exactly kMaxMessageDepth levels pass, numeric and underscore names pass, and a date style may
  // hold braces and a quoted '}'.
  for (const std::string& text : {Nested(kMaxMessageDepth), std::string("{p, number, percent}"),
                                  std::string("{n, number, ::group-off}"), std::string("{0} {_x} {7}"),
                                  std::string("{d, date, {a} 'b}'}")}) {
    auto m = ParseMessage(text);
    EXPECT_TRUE(m.ok()) << text << ": " << (m.ok() ? "" : m.Err().Text());
  }
  // The style runs to the brace that closes the argument, since the quoted "y}" and the nested
  // "{M}" do not end it.
  auto styled = ParseMessage("{d, date,  'y}' {M} }");
  ASSERT_TRUE(styled.ok());
  EXPECT_EQ(styled->Nodes()[0].style, "'y}' {M}");  // as written, quotes kept, space trimmed
}

// A Describable with fixed text, to check that such values format through String().
class Stringer final : public Describable {
 public:
  std::string String() const override { return "described"; }
};

struct FormatCase {
  std::string text;
  std::string locale;
  ArgMap args;
  std::string want;
};

TEST(MessageFormatTest, Table) {
  // offset:1 makes '#' show n − 1, while "=0" is matched against n itself, as the cases for 0, 2
  // and 3 expect.
  const std::string others = "{n, plural, offset:1 =0 {nobody} one {you and # other} other {you and # others}}";
  const std::string ordinal = "{n, selectordinal, one {#st} two {#nd} few {#rd} other {#th}}";
  const std::string exact = "{n, plural, =1 {exactly one} other {# things}}";
  // 13:07:09 UTC with a one-hour offset, so the short date case expects local time 14:07:09+01:00
  // and the UTC variant 13:07:09Z.
  const ZonedTime t{std::chrono::sys_days{std::chrono::year{2024} / 3 / 5} + std::chrono::hours{13} +
                        std::chrono::minutes{7} + std::chrono::seconds{9},
                    std::chrono::hours{1}, "CET"};
  const FormatCase cases[] = {
      // Apostrophes.
      {"'{'", "en", {}, "{"},
      {"it''s", "en", {}, "it's"},
      {"it's", "en", {}, "it's"},
      {"x'", "en", {}, "x'"},
      {"'{a}' {a}", "en", {{"a", 1}}, "{a} 1"},
      {"'{it''s", "en", {}, "{it's"},
      {"{n, plural, other {'#' #}}", "en", {{"n", 3}}, "# 3"},
      // "#" is literal outside a plural case, and in a select case inside one.
      {"a # b", "en", {}, "a # b"},
      {"{n, plural, other {{s, select, other {#}} #}}", "en", {{"n", 3}, {"s", "x"}}, "# 3"},
      // Missing arguments stay visible.
      {"{a} and {b, number}", "en", {}, "{a} and {b}"},
      // Plural offsets and exact cases.
      {others, "en", {{"n", 0}}, "nobody"},
      {others, "en", {{"n", 2}}, "you and 1 other"},
      {others, "en", {{"n", 3}}, "you and 2 others"},
      {others, "en", {{"n", 1.5}}, "you and 0.5 others"},
      {exact, "en", {{"n", "1.00"}}, "exactly one"},
      {exact, "en", {{"n", 1}}, "exactly one"},
      {exact, "en", {{"n", -1}}, "-1 things"},
      {exact, "en", {{"n", "1.5"}}, "1.5 things"},
      {"{n, plural, =1.5 {one and a half} other {#}}", "en", {{"n", "1.50"}}, "one and a half"},
      {"{n, plural, =1.5 {one and a half} other {#}}", "en", {{"n", "1.05"}}, "1.05"},
      {exact, "en", {{"n", "lots"}}, "lots things"},
      {"{n, plural, one {# item} other {# items}}", "en", {{"n", "1.0"}}, "1.0 items"},
      {"{n, plural, one {# item} other {# items}}", "en", {{"n", 1.0004}}, "1 item"},
      // Ordinals.
      {ordinal, "en", {{"n", 1}}, "1st"},
      {ordinal, "en", {{"n", 2}}, "2nd"},
      {ordinal, "en", {{"n", 3}}, "3rd"},
      {ordinal, "en", {{"n", 11}}, "11th"},
      {ordinal, "en", {{"n", 23}}, "23rd"},
      // Select.
      {"{g, select, female {she} other {they}}", "en", {{"g", "female"}}, "she"},
      {"{g, select, female {she} other {they}}", "en", {{"g", "male"}}, "they"},
      {"{b, select, true {yes} other {no}}", "en", {{"b", true}}, "yes"},
      {"{k, select, 12 {twelve} other {other}}", "en", {{"k", 12}}, "twelve"},
      // Numbers and their styles.
      {"{x, number}", "en", {{"x", "12.50"}}, "12.50"},
      {"{x, number}", "en", {{"x", "abc"}}, "abc"},
      {"{x, number}", "en", {{"x", 1234567.891}}, "1,234,567.891"},
      {"{x, number, ::.00}", "en", {{"x", 1.5}}, "1.50"},
      {"{x, number, ::.0#}", "en", {{"x", "2.345"}}, "2.35"},
      {"{x, number, integer}", "en", {{"x", 2.5}}, "2"},
      {"{x, number, ::group-off}", "en", {{"x", 12345}}, "12345"},
      {"{x, number, percent}", "en", {{"x", 0.256}}, "26%"},
      {"{x, number, ::currency/EUR}", "en", {{"x", 3}}, "3"},
      {"{x, number}", "de", {{"x", 1234.5}}, "1.234,5"},
      {"{x, number}", "ar-EG", {{"x", 12}}, "١٢"},
      {"{n, plural, one {# день} few {# дня} many {# дней} other {# дня}}", "ru", {{"n", 22}}, "22 дня"},
      {"{n, plural, one {# день} few {# дня} many {# дней} other {# дня}}", "ru", {{"n", 25}}, "25 дней"},
      {"{x}", "en", {{"x", std::numeric_limits<uint64_t>::max()}}, "18,446,744,073,709,551,615"},
      {"{x}", "en", {{"x", std::numeric_limits<int64_t>::min()}}, "-9,223,372,036,854,775,808"},
      {"{x}", "en", {{"x", 0.1f}}, "0.1"},
      // Integers on either side of eighteen digits, where plural operands stop being exact.
      {others, "en", {{"n", int64_t{999'999'999'999'999'999}}}, "you and 999,999,999,999,999,998 others"},
      {others, "en", {{"n", uint64_t{1'000'000'000'000'000'000}}}, "you and 999,999,999,999,999,999 others"},
      {"{n, plural, offset:1 other {#}}", "en", {{"n", int64_t{-999'999'999'999'999'999}}},
       "-1,000,000,000,000,000,000"},
      // Offsets are subtracted digit by digit: exact past 2^53 and past int64, fraction kept.
      {others, "en", {{"n", "12345678901234567890.5"}}, "you and 12,345,678,901,234,567,889.5 others"},
      {others, "en", {{"n", "100000000000000000000"}}, "you and 99,999,999,999,999,999,999 others"},
      {others, "en", {{"n", "0.25"}}, "you and -0.75 others"},
      {others, "en", {{"n", "-2.50"}}, "you and -3.50 others"},
      {others, "en", {{"n", "1.00"}}, "you and 0.00 others"},
      {"{x} {x, number}", "hi", {{"x", 12345678}}, "1,23,45,678 1,23,45,678"},
      {"{x}", "ar-EG", {{"x", -1234}}, "؜-١٬٢٣٤"},
      {"{x}", "en", {{"x", Operands{1, 2, 1, 50, 5, 0}}}, "1.50"},
      // Other kinds of values, and values of the wrong kind for their argument.
      {"{x}", "en", {{"x", false}}, "false"},
      {"{x}", "en", {{"x", Error("disk full")}}, "disk full"},
      {"{x}", "en", {{"x", std::shared_ptr<const Describable>(std::make_shared<Stringer>())}}, "described"},
      {"{x, number}", "en", {{"x", true}}, "true"},
      {"{x, number}", "en", {{"x", std::nan("")}}, "nan"},
      {"{x, date}", "en", {{"x", 5}}, "5"},
      {"{x, date, short}", "en", {{"x", t}}, "2024-03-05T14:07:09+01:00"},
      {"{x}", "en", {{"x", ZonedTime{t.at, std::chrono::seconds{0}, "UTC"}}}, "2024-03-05T13:07:09Z"},
      // Pseudo locales: literal text accented and padded, values untouched.
      {"Cut", "en-XA", {}, "[Çûţ one]"},
      {"", "en-XA", {}, "[]"},
      {"{n, plural, one {# file} other {# files}}", "en-XA", {{"n", 1}}, "[1 ƒîļé one]"},
      {"Save As", "ar-XB", {}, "\u200F\u202ESave\u202C\u200F \u200F\u202EAs\u202C\u200F"},
      {"{a}!", "ar-XB", {{"a", "x"}}, "\u200Fx\u200F\u200F\u202E!\u202C\u200F"},
      {"{n, number}", "ar-XB", {{"n", 1234}}, "\u200F1,234\u200F"},  // numbers follow the plural language
  };
  // Every message must parse; each is then formatted with its locale and arguments and compared
  // byte for byte.
  for (const auto& c : cases) {
    auto m = ParseMessage(c.text);
    ASSERT_TRUE(m.ok()) << m.Err().Text();
    EXPECT_EQ(m->Format(c.locale, c.args), c.want) << c.text << " in " << c.locale;
  }
}

// Locale facts are remembered for a bounded number of distinct locale texts;
// past the bound, and while several threads meet the same new texts at once,
// every formatting still comes out as for the plain locale.
TEST(MessageFormatTest, ManyLocaleTextsFromManyThreadsAgree) {
  // Russian plural cases plus an ordinal with only an other case, so the second part always prints
  // the bare number.
  auto m = ParseMessage("{n, plural, one {# день} few {# дня} many {# дней} other {# дня}} {n, selectordinal, other {#}}");
  ASSERT_TRUE(m.ok()) << m.Err().Text();
  const int64_t counts[] = {1, 22, 25, 1234567};
  std::vector<std::string> want;
  // Reference outputs come from the plain "ru" tag before any thread starts.
  for (int64_t n : counts) want.push_back(m->Format("ru", {{"n", n}}));
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  // Four threads each meet 400 new tags ("ru-x-v0" onward), so the same fresh tags arrive from
  // several threads at once.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 400; ++i) {
        std::string locale = "ru-x-v" + std::to_string(i);
        for (size_t k = 0; k < std::size(counts); ++k) {
          // wrong is atomic because all threads increment it; each mismatch, plain or pseudo,
          // counts once.
          if (m->Format(locale, {{"n", counts[k]}}) != want[k]) ++wrong;
          if (m->FormatWith("en-XA", locale, {{"n", counts[k]}}) != m->FormatWith("en-XA", "ru", {{"n", counts[k]}}))
            ++wrong;
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
  // The ordinal has only an other case, so 22 appears bare after "22 дня".
  EXPECT_EQ(want[1], "22 дня 22");
}

// Streamable only through operator<<, so the test checks that Value::Of keeps that text.
struct Point {
  int x, y;
  friend std::ostream& operator<<(std::ostream& o, const Point& p) { return o << p.x << "," << p.y; }
};

TEST(MessageFormatTest, StreamableValuesKeepTheirTextAndNonFiniteNumbersAreNotNumbers) {
  auto m = ParseMessage("{n, plural, one {one} other {# left}}");
  ASSERT_TRUE(m.ok());
  // Infinity is not a plural number: it takes the other case and '#' prints it as "inf".
  EXPECT_EQ(m->Format("en", {{"n", std::numeric_limits<double>::infinity()}}), "inf left");
  EXPECT_EQ(ParseMessage("at {p}")->Format("en", {{"p", Value::Of(Point{2, 3})}}), "at 2,3");
}

TEST(MessageTest, ArgsAndCasesIncludeNestedOnesInOrderOfFirstUse) {
  // "a" appears first bare and later as a select; "n" appears in two plural arguments whose case
  // names overlap.
  const std::string text =
      "{a} {n, plural, =0 {none} one {{c, number}} other {{a, select, x {#} y {} other {{d}}}}} "
      "{n, plural, few {} other {}} {c, date}";
  auto m = ParseMessage(text);
  ASSERT_TRUE(m.ok()) << m.Err().Text();
  // Each argument is listed once, in order of first use, with the type of its typed use; "d", used
  // only bare, has an empty type.
  const std::vector<Arg> want = {{"a", "select"}, {"n", "plural"}, {"c", "number"}, {"d", ""}};
  EXPECT_EQ(m->Args(), want);
  // Keys from both plural arguments are merged in first-seen order without duplicates.
  EXPECT_EQ(m->Cases("n"), (std::vector<std::string>{"=0", "one", "other", "few"}));
  EXPECT_EQ(m->Cases("a"), (std::vector<std::string>{"x", "y", "other"}));
  EXPECT_TRUE(m->Cases("c").empty());
  EXPECT_EQ(m->String(), text);
  // Node 2 is the first plural, after "{a}" and the space text; its "=0" key parses to all-zero
  // operands.
  EXPECT_EQ(m->Nodes()[2].cases[0].exact, (Operands{0, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace wisp::i18n
