/*
 * Tests of the strict JSON layer, one rule of json.h per test: duplicate names, insertion order
 * and exact lookup, indented layout, U+FFFD mending of invalid UTF-8, separator escaping for
 * script, quoting, JavaScript number text, and the nesting bound. Every check goes through the
 * public functions only.
 */
#include "base/json.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace wisp::json {
namespace {

TEST(Json, DuplicateNamesRejectedAtAnyDepth) {
  EXPECT_FALSE(Parse(R"({"a":1,"a":2})").ok());
  auto nested = Parse(R"({"x":[{"t":1,"t":1}]})");
  ASSERT_FALSE(nested.ok());
  // The error names the repeated member even when it sits two levels down, inside an array.
  EXPECT_EQ(nested.Err().Text(), R"(json: duplicate member name "t")");
  // The same name in sibling objects is fine.
  EXPECT_TRUE(Parse(R"([{"a":1},{"a":2}])").ok());
}

TEST(Json, ParsesAndKeepsOrder) {
  auto v = Parse(R"({"t":"call","id":7,"a":["x",null,1.5]})");
  ASSERT_TRUE(v.ok());
  ASSERT_NE(Member(*v, "id"), nullptr);
  EXPECT_EQ(Member(*v, "id")->get<int>(), 7);
  EXPECT_EQ(Member(*v, "ID"), nullptr);  // names match exactly
  // Write gives the members back in parse order (t, id, a), not sorted, because Value keeps
  // insertion order.
  EXPECT_EQ(*Write(*v), R"({"t":"call","id":7,"a":["x",null,1.5]})");
  EXPECT_FALSE(Parse("{").ok());
  EXPECT_FALSE(Parse("[1,]").ok());
}

TEST(Json, IndentedWritingPutsEveryMemberOnItsOwnLine) {
  auto v = Parse(R"({"b":{"x":1,"y":[true,"s"]},"a":{},"c":[]})");
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(*WriteIndented(*v, 2),
            "{\n  \"b\": {\n    \"x\": 1,\n    \"y\": [\n      true,\n      \"s\"\n    ]\n  },\n"
            "  \"a\": {},\n  \"c\": []\n}");
  // With indent 0 the indented layout collapses to exactly the compact text of Write.
  EXPECT_EQ(*WriteIndented(*v, 0), *Write(*v));
  EXPECT_EQ(*WriteIndented(Value(3), 2), "3");
}

TEST(Json, InvalidUTF8BecomesReplacementCharacter) {
  auto v = Parse("\"a\xff" "b\"");
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(v->get<std::string>(), "a\xef\xbf\xbd" "b");
  // Writing mends too: a native string ending in a lead byte with no continuation comes out with
  // the replacement character.
  EXPECT_EQ(*Write(Value("x\xc3")), "\"x\xef\xbf\xbd\"");
}

TEST(Json, ScriptTextEscapesLineSeparators) {
  Value v = "a\xe2\x80\xa8" "b\xe2\x80\xa9";
  EXPECT_EQ(*WriteForScript(v), R"("a\u2028b\u2029")");
  // Plain Write leaves both separators as raw bytes; only WriteForScript turns them into escapes.
  EXPECT_EQ(*Write(v), "\"a\xe2\x80\xa8" "b\xe2\x80\xa9\"");
  EXPECT_EQ(Quote("</script>\x01"), R"("</script>\u0001")");
}

// Plain characters go out in runs between the escapes: escapes first, last,
// side by side, and text that only looks like a line separator.
TEST(Json, QuotingKeepsEveryCharacterAroundEscapes) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {"\"a\"", R"("\"a\"")"},
      {"\\\n\r\t\b\f", R"("\\\n\r\t\b\f")"},
      {"a\x1f\x7f" "b", R"("a\u001f\u007fb")"},
      {"\xe2\x80\xa8", R"("\u2028")"},
      {"x\xe2\x80\xa9\xe2\x80\xa8y", R"("x\u2029\u2028y")"},
      {"\xe2\x82\xac \xe2\x80\xaa", "\"\xe2\x82\xac \xe2\x80\xaa\""},  // the euro sign, U+202A
      {"ab\xff", "\"ab\xef\xbf\xbd\""},                               // mended, then quoted
      {std::string(5000, 'x') + "\"" + std::string(5000, 'y'),
       "\"" + std::string(5000, 'x') + "\\\"" + std::string(5000, 'y') + "\""},
  };
  // Only the first 40 bytes go into a failure message, which keeps the 10001-byte case readable.
  for (const Case& c : cases) EXPECT_EQ(Quote(c.in), c.out) << c.in.substr(0, 40);
}

TEST(Json, NonFiniteNumbersRefused) {
  EXPECT_FALSE(Write(Value(std::nan(""))).ok());
  EXPECT_FALSE(Write(Value::array({1, std::numeric_limits<double>::infinity()})).ok());
}

TEST(Json, NumbersAsJavaScriptPrintsThem) {
  // The cases sit on the switch points: -0 loses its sign, 1e20 is written in full while 1e21
  // takes an exponent, and 0.000001 stays plain while 1e-7 does not.
  struct Case { double in; const char* want; } cases[] = {
      {1.0, "1"}, {-0.0, "0"}, {0.5, "0.5"}, {100.0, "100"}, {0.1, "0.1"}, {1e21, "1e+21"},
      {1e20, "100000000000000000000"}, {1e-7, "1e-7"}, {0.000001, "0.000001"}, {123.456, "123.456"},
      {-1.5e-10, "-1.5e-10"}, {5e-324, "5e-324"}, {1.7976931348623157e308, "1.7976931348623157e+308"},
      {300.004, "300.004"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(FormatNumber(c.in), c.want);
    EXPECT_EQ(*Write(Value(c.in)), c.want);
  }
}

// `levels` containers, each the only item (or member "a") of the one outside it.
std::string Nested(int levels, bool objects) {
  std::string out;
  // For example Nested(2, true) is {"a":{"a":1}} and Nested(2, false) is [[1]]: `levels` counts
  // containers.
  for (int i = 0; i < levels; ++i) out += objects ? "{\"a\":" : "[";
  out += "1";
  for (int i = 0; i < levels; ++i) out += objects ? '}' : ']';
  return out;
}

// Exactly kMaxDepth containers pass and one more is refused; the 100000-level cases check that
// refusal comes before an unbounded walk would run out of stack.
TEST(Json, NestingDeeperThanTheLimitIsRefusedNotACrash) {
  struct Case {
    int levels;
    bool objects;
    bool ok;
  } cases[] = {
      {kMaxDepth, false, true}, {kMaxDepth, true, true},      {kMaxDepth + 1, false, false},
      {kMaxDepth + 1, true, false}, {100000, false, false}, {100000, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.levels) + (c.objects ? " objects" : " arrays"));
    auto parsed = Parse(Nested(c.levels, c.objects));
    ASSERT_EQ(parsed.ok(), c.ok);
    if (!c.ok) {
      EXPECT_EQ(parsed.Err().Text(), kTooDeepText);
      EXPECT_EQ(parsed.Err().Kind(), ErrKind::kInvalid);
    }

    // The same shape built in native code, where no parser stood guard.
    Value root = c.objects ? Value::object() : Value::array();
    Value* at = &root;
    for (int i = 1; i < c.levels; ++i) {
      // The loop starts at 1 because root is already the first level; `at` follows the newest
      // container through the reference the assignment or emplace_back returns.
      at = c.objects ? &((*at)["a"] = Value::object()) : &(at->emplace_back(Value::array()));
    }
    if (c.objects) (*at)["a"] = 1;
    else at->push_back(1);
    // Both writers must refuse the too-deep tree with kTooDeepText and write the allowed one back
    // as the very text Parse accepted.
    for (auto write : {&Write, &WriteForScript}) {
      auto written = write(root);
      ASSERT_EQ(written.ok(), c.ok);
      if (c.ok) EXPECT_EQ(*written, Nested(c.levels, c.objects));
      else EXPECT_EQ(written.Err().Text(), kTooDeepText);
    }
  }
}

}  // namespace
}  // namespace wisp::json
