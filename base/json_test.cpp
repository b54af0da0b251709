#include "base/json.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace wisp::json {
namespace {

TEST(Json, DuplicateNamesRejectedAtAnyDepth) {
  EXPECT_FALSE(Parse(R"({"a":1,"a":2})").ok());
  auto nested = Parse(R"({"x":[{"t":1,"t":1}]})");
  ASSERT_FALSE(nested.ok());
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
  EXPECT_EQ(*Write(*v), R"({"t":"call","id":7,"a":["x",null,1.5]})");
  EXPECT_FALSE(Parse("{").ok());
  EXPECT_FALSE(Parse("[1,]").ok());
}

TEST(Json, InvalidUTF8BecomesReplacementCharacter) {
  auto v = Parse("\"a\xff" "b\"");
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(v->get<std::string>(), "a\xef\xbf\xbd" "b");
  EXPECT_EQ(*Write(Value("x\xc3")), "\"x\xef\xbf\xbd\"");
}

TEST(Json, ScriptTextEscapesLineSeparators) {
  Value v = "a\xe2\x80\xa8" "b\xe2\x80\xa9";
  EXPECT_EQ(*WriteForScript(v), R"("a\u2028b\u2029")");
  EXPECT_EQ(*Write(v), "\"a\xe2\x80\xa8" "b\xe2\x80\xa9\"");
  EXPECT_EQ(Quote("</script>\x01"), R"("</script>\u0001")");
}

TEST(Json, NonFiniteNumbersRefused) {
  EXPECT_FALSE(Write(Value(std::nan(""))).ok());
  EXPECT_FALSE(Write(Value::array({1, std::numeric_limits<double>::infinity()})).ok());
}

TEST(Json, NumbersAsJavaScriptPrintsThem) {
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

}  // namespace
}  // namespace wisp::json
