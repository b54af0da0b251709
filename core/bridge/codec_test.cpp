/*
 * Exercises the codecs end to end through JSON text: DecodeText parses and decodes into a
 * value-initialised target, EncodeText writes, and cases compare values or exact error texts.
 * Options, with a nested optional Inner, covers field tags, omitempty, skipped fields and nested
 * error naming, and the self-referencing Node covers recursion in type descriptions. Further cases
 * cover integer and float ranges, base64, durations, RFC 3339 times, typed map keys, RawJSON depth
 * and the types CheckType refuses.
 */
#include "core/bridge/codec.h"

#include <gtest/gtest.h>

namespace wisp {
namespace {

struct Inner {
  std::string Label;
};
WISP_RECORD(Inner, (Label, "label"))

struct Options {
  std::string Name;
  int64_t Count = 0;
  std::vector<std::string> Tags;
  std::optional<Inner> Child;
  std::string Secret;
};
// Count and Child are left out when empty, and Secret, tagged "-", is never read from or written
// to JSON.
WISP_RECORD(Options, (Name, "name"), (Count, "count,omitempty"), (Tags, "tags"), (Child, "child,omitempty"),
            (Secret, "-"))

template <class T>
Result<T> DecodeText(std::string_view text) {
  // WISP_TRY returns early with the parse or decode error, so any failure comes back as the
  // Result's error.
  json::Value v = WISP_TRY(json::Parse(text));
  T out{};
  WISP_TRY(Decode(v, out));
  return out;
}

TEST(Codec, RecordsMatchNamesExactlyAndIgnoreUnknownMembers) {
  // Only the exact name "name" matches, so "Name" is ignored like "extra". "tags": null leaves the
  // list empty, and a member literally called "-" does not reach Secret.
  auto o = DecodeText<Options>(R"({"name":"a","Name":"b","count":3,"extra":[1,2],"tags":null,"-":"x"})");
  ASSERT_TRUE(o.ok()) << o.Err().Text();
  EXPECT_EQ(o->Name, "a");
  EXPECT_EQ(o->Count, 3);
  EXPECT_TRUE(o->Tags.empty());
  EXPECT_EQ(o->Secret, "");
}

TEST(Codec, DuplicateMemberNamesAreRejected) {
  // A repeated member is an error rather than last-one-wins.
  auto o = DecodeText<Options>(R"({"name":"a","name":"b"})");
  ASSERT_FALSE(o.ok());
  EXPECT_NE(o.Err().Text().find("duplicate"), std::string::npos);
}

// The last case shows that the innermost record's field is named, Inner.label, not Options.child.
TEST(Codec, MismatchesNameTheKindAndTheType) {
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {R"({"count":"3"})", "json: cannot unmarshal string into field Options.count of type int64"},
      {R"({"count":1.5})", "json: cannot unmarshal number 1.5 into field Options.count of type int64"},
      {R"({"tags":[1]})", "json: cannot unmarshal number 1 into field Options.tags of type string"},
      {R"([1])", "json: cannot unmarshal array into value of type Options"},
      {R"({"child":{"label":true}})", "json: cannot unmarshal bool into field Inner.label of type string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto o = DecodeText<Options>(c.text);
    ASSERT_FALSE(o.ok());
    EXPECT_EQ(o.Err().Text(), c.want);
  }
}

TEST(Codec, IntegersKeepTheirRange) {
  EXPECT_EQ(*DecodeText<int8_t>("127"), 127);
  EXPECT_FALSE(DecodeText<int8_t>("128").ok());
  EXPECT_FALSE(DecodeText<uint32_t>("-1").ok());
  // An integral floating value such as 1e3 decodes into an integer, and null leaves the target at
  // zero.
  EXPECT_EQ(*DecodeText<int64_t>("1e3"), 1000);
  EXPECT_EQ(*DecodeText<uint64_t>("18446744073709551615"), UINT64_MAX);
  EXPECT_EQ(*DecodeText<int32_t>("null"), 0);
}

template <class T>
std::string DecodeOutcome(std::string_view text) {
  auto r = DecodeText<T>(text);
  return r.ok() ? "ok" : r.Err().Text();
}

// Bounds are the exact limits. -9.223372036854775808e18 is exactly the int64 minimum and passes,
// while 9.3e18 exceeds the int64 maximum of about 9.22e18. 1.8e19 fits under the uint64 maximum of
// about 1.84e19, but 1.9e19 does not. Durations report as int64 and float as float32.
TEST(Codec, NumbersOutsideTheTargetRangeAreRefused) {
  struct Case {
    std::string got;
    const char* want;
  } cases[] = {
      {DecodeOutcome<int64_t>("1e300"), "json: cannot unmarshal number 1e+300 into value of type int64"},
      {DecodeOutcome<int64_t>("-1e300"), "json: cannot unmarshal number -1e+300 into value of type int64"},
      {DecodeOutcome<int64_t>("9.3e18"), "json: cannot unmarshal number 9300000000000000000 into value of type int64"},
      {DecodeOutcome<int64_t>("-9.223372036854775808e18"), "ok"},
      {DecodeOutcome<uint64_t>("1.8e19"), "ok"},
      {DecodeOutcome<uint64_t>("1.9e19"), "json: cannot unmarshal number 19000000000000000000 into value of type uint64"},
      {DecodeOutcome<uint64_t>("-1e0"), "json: cannot unmarshal number -1 into value of type uint64"},
      {DecodeOutcome<int32_t>("1e300"), "json: cannot unmarshal number 1e+300 into value of type int32"},
      {DecodeOutcome<uint8_t>("-1e300"), "json: cannot unmarshal number -1e+300 into value of type uint8"},
      {DecodeOutcome<std::chrono::nanoseconds>("1e300"), "json: cannot unmarshal number 1e+300 into value of type int64"},
      {DecodeOutcome<float>("3.4e38"), "ok"},
      {DecodeOutcome<float>("1e300"), "json: cannot unmarshal number 1e+300 into value of type float32"},
      {DecodeOutcome<float>("-1e39"), "json: cannot unmarshal number -1e+39 into value of type float32"},
      {DecodeOutcome<double>("1e300"), "ok"},
      {DecodeOutcome<std::map<float, int>>(R"({"1e300":1})"), "json: cannot unmarshal number 1e300 into value of type float32"},
  };
  // For a float map key the message quotes the key text as written, "1e300". Value errors instead
  // print the reformatted "1e+300".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(c.got, c.want);
  }
}

TEST(Codec, DeepRawJSONIsAnErrorNotACrash) {
  // The text nests 100000 arrays, and the loop builds the same depth as a value. This checks both
  // RawJSON decoding from a value and encoding from text against the depth limit.
  std::string deep = std::string(100000, '[') + std::string(100000, ']');
  json::Value native = json::Value::array();
  json::Value* at = &native;
  for (int i = 0; i < 100000; ++i) at = &at->emplace_back(json::Value::array());

  RawJSON raw;
  Status decoded = Decode(native, raw);
  json::Value encoded;
  Status from_text = Encode(RawJSON{deep}, encoded);
  for (const Status* s : {&decoded, &from_text}) {
    ASSERT_FALSE(s->ok());
    EXPECT_EQ(s->Err().Text(), json::kTooDeepText);
  }
  // The limit also holds for RawJSON elements inside a list.
  EXPECT_EQ(DecodeOutcome<std::vector<RawJSON>>(deep), json::kTooDeepText);
}

TEST(Codec, EncodingFollowsThePageRules) {
  Options o;
  o.Name = "x\u2028";
  o.Secret = "never";
  // Count 0 and the empty Child are dropped by omitempty, while the empty Tags list is written as
  // [] rather than null.
  EXPECT_EQ(*EncodeText(o), R"({"name":"x\u2028","tags":[]})");
  o.Count = 2;
  o.Child = Inner{"c"};
  EXPECT_EQ(*EncodeText(o), R"({"name":"x\u2028","count":2,"tags":[],"child":{"label":"c"}})");

  std::map<std::string, int> m;
  EXPECT_EQ(*EncodeText(m), "{}");
  std::unordered_map<int, bool> keys{{10, true}, {2, false}};
  // Integer keys are written as texts. The expected order puts "10" before "2", which is the order
  // of the key texts compared as strings.
  EXPECT_EQ(*EncodeText(keys), R"({"10":true,"2":false})");
  // Four bytes give one full base64 group plus one byte padded with "==".
  EXPECT_EQ(*EncodeText(std::vector<uint8_t>{'h', 'i', '!', 0xff}), R"("aGkh/w==")");
  // Durations encode as integer nanoseconds, so 1500 ms is 1500000000.
  EXPECT_EQ(*EncodeText(std::chrono::milliseconds(1500)), "1500000000");
  EXPECT_EQ(*EncodeText(std::optional<int>()), "null");
  // NaN has no JSON form, so encoding it fails.
  EXPECT_FALSE(EncodeText(std::numeric_limits<double>::quiet_NaN()).ok());
}

TEST(Codec, BytesDurationsAndTimesRoundTrip) {
  auto bytes = DecodeText<std::vector<uint8_t>>(R"("aGkh/w==")");
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ(*bytes, (std::vector<uint8_t>{'h', 'i', '!', 0xff}));
  // An '=' in the second place of a group is not padding and is refused.
  EXPECT_FALSE(DecodeText<std::vector<uint8_t>>(R"("a===")").ok());

  auto d = DecodeText<std::chrono::nanoseconds>("250");
  ASSERT_TRUE(d.ok());
  EXPECT_EQ(d->count(), 250);

  auto t = DecodeText<std::chrono::system_clock::time_point>(R"("2024-02-29T23:59:58.5+01:00")");
  ASSERT_TRUE(t.ok()) << t.Err().Text();
  // The +01:00 offset is removed, and the .5 fraction is kept without trailing zeros.
  EXPECT_EQ(*EncodeText(*t), R"("2024-02-29T22:59:58.5Z")");
  EXPECT_FALSE(DecodeText<std::chrono::system_clock::time_point>(R"("2024-02-29 22:59:58Z")").ok());
}

TEST(Codec, MapsDecodeTypedKeys) {
  auto m = DecodeText<std::map<int, std::string>>(R"({"1":"a","-2":"b"})");
  ASSERT_TRUE(m.ok());
  EXPECT_EQ(m->at(-2), "b");
  // A key that does not parse as the key type fails the whole decode.
  EXPECT_FALSE((DecodeText<std::map<int, std::string>>(R"({"x":"a"})").ok()));
}

TEST(Codec, RawJSONKeepsTheValue) {
  auto r = DecodeText<RawJSON>(R"( {"a" : [1, "b"]} )");
  ASSERT_TRUE(r.ok());
  // RawJSON keeps the value in compact form, dropping the input's white space.
  EXPECT_EQ(r->text, R"({"a":[1,"b"]})");
  EXPECT_EQ(*EncodeText(*r), R"({"a":[1,"b"]})");
}

// Each text names the offending type, even when it is a map key or nested inside a vector or map.
TEST(TypeCheck, RefusesTypesWithoutJSON) {
  struct Case {
    Status status;
    const char* want;
  } cases[] = {
      {CheckType(DescribeType<std::complex<double>>()), "type complex128 cannot be encoded as JSON"},
      {CheckType(DescribeType<std::vector<std::function<void()>>>()), "type func cannot be encoded as JSON"},
      {CheckType(DescribeType<std::map<bool, int>>()), "map key type bool cannot be encoded as JSON"},
      {CheckType(DescribeType<std::map<std::string, void*>>()), "type unsafe.Pointer cannot be encoded as JSON"},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.status.ok()) << c.want;
    EXPECT_EQ(c.status.Err().Text(), c.want);
  }
  EXPECT_TRUE(CheckType(DescribeType<Options>()).ok());
  EXPECT_TRUE(CheckType(DescribeType<std::map<double, std::vector<uint8_t>>>()).ok());
}

struct Node {
  std::string Name;
  std::vector<Node> Children;
};
WISP_RECORD(Node, (Name, "name"), (Children, "children"))

TEST(TypeCheck, RecursiveRecordsAreWalkedOnce) {
  const TypeDesc& d = DescribeType<Node>();
  EXPECT_TRUE(CheckType(d).ok());
  ASSERT_EQ(d.fields.size(), 2u);
  EXPECT_EQ(d.fields[1].type().name, "[]Node");
  // The Children element description is the very description being built, which is how recursion
  // ends after one walk.
  EXPECT_EQ(&d.fields[1].type().elem(), &d);
}

}  // namespace
}  // namespace wisp
