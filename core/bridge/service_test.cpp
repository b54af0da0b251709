/*
 * Tests the binding layer end to end: small classes are described with WISP_SERVICE, bound into a
 * ServiceRegistry, looked up by "Service.Method" and called with JSON argument arrays.
 * Bind.ErrorsInOrder feeds one faulty description after another, expects each refusal text, and
 * then expects the registry to still be empty. The fixture binds Calc and Streams before each test
 * and sends calls through its Call helper with a context and a scope token. The expected texts pin
 * the exact error messages, so a change to any wording in the binder or codec shows up here.
 */
#include "core/bridge/service.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace wisp {
namespace {

struct Point {
  int64_t X = 0, Y = 0;
};
// Point's members travel as "x" and "y", which the Move case relies on when it reads and writes
// them.
WISP_RECORD(Point, (X, "x"), (Y, "y"))

class Calc {
 public:
  int64_t Add(int64_t a, int64_t b) { return a + b; }
  // The context is not one of the JSON arguments: Greet is described with two parameters, and a
  // call with only a name gets times 0, so ["ab"] answers "ctx:/0".
  std::string Greet(const ContextPtr& ctx, std::string name, int64_t times) {
    std::string out = ctx ? "ctx:" : "none:";
    for (int64_t i = 0; i < times; ++i) out += name;
    return out + "/" + std::to_string(times);
  }
  Result<int64_t> Fail(int64_t v) {
    (void)v;
    return Errorf("wisp: failed with {}", v);
  }
  // Returns only an error, so the call is expected to fail with its text and carry no value.
  Result<int64_t> ValueAndError() { return Error("only the error"); }
  Status Nothing() { return {}; }
  void Crash(std::string why) { throw std::runtime_error(why); }
  // Variadic collects every argument after the separator: ["-","a","b","c"] gives "a-b-c", and the
  // separator alone gives "".
  std::string Join(std::string sep, Variadic<std::string> parts) {
    std::string out;
    for (size_t i = 0; i < parts.values.size(); ++i) out += (i ? sep : "") + parts.values[i];
    return out;
  }
  Point Move(Point p) { return Point{p.X + 1, p.Y + 1}; }
  // NaN has no JSON form, so encoding this result is expected to fail.
  double NotANumber() { return std::numeric_limits<double>::quiet_NaN(); }
  // Its name starts with a lower-case letter, and the tests expect such a method to be neither
  // listed nor callable even though the service macro names it.
  int64_t releaseLink() { return 7; }
};
WISP_SERVICE(Calc, Add, Greet, Fail, ValueAndError, Nothing, Crash, Join, Move, NotANumber, releaseLink)

class OnlyPrivate {
 public:
  int64_t helper() { return 1; }
};
// Its only method is lower-case, so binding is expected to refuse the whole service as having no
// exported methods.
WISP_SERVICE(OnlyPrivate, helper)

// Stands in for a channel end, which may only ever be a parameter.
struct FakeChannel {
  // Marks the type as a channel end for the binder; ValueType is the type of the values it
  // carries.
  static constexpr bool kIsChannel = true;
  using ValueType = std::string;
  int64_t number = 0;
  // Fills the channel from the number passed in its argument position; the Streams.Watch cases
  // read that number back as the result.
  static Status Open(const CallScope&, int64_t n, FakeChannel& out) {
    out.number = n;
    return {};
  }
};
}  // namespace

template <>
struct Codec<FakeChannel> {
  static const TypeDesc& Describe() {
    // Describes the fake as a channel of strings with no bits or length, so the binder sees a
    // Channel through this description alone.
    static const TypeDesc d{TypeKind::kChannel, "Channel[string]", 0, 0, internal::DescOf<std::string>()};
    return d;
  }
  // Decode and Encode refuse every value.
  static Status Decode(const json::Value&, FakeChannel&) { return Error("no"); }
  static Status Encode(const FakeChannel&, json::Value&) { return Error("no"); }
};

namespace {

struct WithComplex {
  std::complex<double> Value;
};
WISP_RECORD(WithComplex, (Value, "value"))

class BadParam {
 public:
  void Take(const ContextPtr&, std::string a, std::complex<double> b) {}
};
WISP_SERVICE(BadParam, Take)
class BadKey {
 public:
  void Take(std::map<bool, int> m) {}
};
WISP_SERVICE(BadKey, Take)
class BadField {
 public:
  WithComplex Get() { return {}; }
};
WISP_SERVICE(BadField, Get)
class BadSecond {
 public:
  std::tuple<int64_t, int64_t> Pair() { return {}; }
};
WISP_SERVICE(BadSecond, Pair)
class BadThree {
 public:
  std::tuple<int64_t, int64_t, Status> Three() { return {}; }
};
WISP_SERVICE(BadThree, Three)
class NestedChannel {
 public:
  // A list of channels is refused, because a channel may only be a parameter itself and not be
  // held inside another type.
  void Take(std::vector<FakeChannel> chans) {}
};
WISP_SERVICE(NestedChannel, Take)
class FirstFailureByName {
 public:
  void Zed(std::complex<float>) {}
  void Alpha(std::function<void()>) {}
};
// Zed is named first, yet the expected error names Alpha, so methods are checked in name order and
// the first failing one is reported.
WISP_SERVICE(FirstFailureByName, Zed, Alpha)
class Streams {
 public:
  int64_t Watch(FakeChannel ch, std::string label) { return ch.number; }
};
WISP_SERVICE(Streams, Watch)

TEST(Bind, ErrorsInOrder) {
  Calc calc;
  ServiceRegistry reg;
  ServiceBuilder<Calc> unnamed(&calc);
  unnamed.Method("Add", &Calc::Add);
  struct Case {
    std::string name;
    ServiceDef def;
    const char* want;
  };
  std::vector<Case> cases;
  // A null pointer and a typed null pointer are both refused with the same text.
  cases.push_back({"", internal::DefOf(nullptr), "wisp: cannot bind nil"});
  cases.push_back({"", internal::DefOf(static_cast<Calc*>(nullptr)), "wisp: cannot bind nil"});
  // A builder with no type name yields a description that the registry refuses.
  cases.push_back({"", unnamed.Take(), "wisp: cannot bind unnamed type: type has no name, use BindAs"});
  // Service names must be identifiers: a hyphen or a leading digit is refused, while "$calc_2"
  // below is accepted.
  cases.push_back({"my-calc", DescribeService(&calc), "wisp: service name \"my-calc\" is not a valid identifier"});
  cases.push_back({"9lives", DescribeService(&calc), "wisp: service name \"9lives\" is not a valid identifier"});
  BadParam bp;
  // Parameter numbers count from 1 and include the context, so b is parameter 3.
  cases.push_back({"", DescribeService(&bp), "wisp: BadParam.Take: parameter 3: type complex128 cannot be encoded as JSON"});
  BadKey bk;
  cases.push_back({"", DescribeService(&bk), "wisp: BadKey.Take: parameter 1: map key type bool cannot be encoded as JSON"});
  BadField bf;
  cases.push_back(
      {"", DescribeService(&bf), "wisp: BadField.Get: result: field Value: type complex128 cannot be encoded as JSON"});
  BadSecond b2;
  cases.push_back({"", DescribeService(&b2), "wisp: BadSecond.Pair: the second result must be an error"});
  BadThree b3;
  cases.push_back({"", DescribeService(&b3), "wisp: BadThree.Three: methods may return at most a value and an error"});
  NestedChannel nc;
  cases.push_back({"", DescribeService(&nc),
                   "wisp: NestedChannel.Take: parameter 1: type []Channel[string] holds a Channel, which can only be a "
                   "parameter"});
  FirstFailureByName ff;
  cases.push_back(
      {"", DescribeService(&ff), "wisp: FirstFailureByName.Alpha: parameter 1: type func cannot be encoded as JSON"});
  OnlyPrivate op;
  cases.push_back({"", DescribeService(&op), "wisp: OnlyPrivate has no exported methods to bind"});
  for (auto& c : cases) {
    SCOPED_TRACE(c.want);
    Status s = reg.Bind(c.name, std::move(c.def), false);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.Err().Text(), c.want);
  }
  // None of the refused binds may leave anything behind in the registry.
  EXPECT_TRUE(reg.List().empty());

  ASSERT_TRUE(reg.Bind("", DescribeService(&calc), false).ok());
  // Binding Calc a second time under its own name is refused.
  Status again = reg.Bind("", DescribeService(&calc), false);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.Err().Text(), "wisp: a service named Calc is already bound");
  EXPECT_TRUE(reg.Bind("$calc_2", DescribeService(&calc), false).ok());
  // With the last argument true, the name "wisp:calc" is accepted; this is the same form
  // BindWindowService uses for "wisp:window".
  EXPECT_TRUE(reg.Bind("wisp:calc", DescribeService(&calc), true).ok());
}

class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(reg_.Bind("", DescribeService(&calc_), false).ok());
    ASSERT_TRUE(reg_.Bind("", DescribeService(&streams_), false).ok());
  }
  Result<std::string> Call(std::string_view name, std::string_view args, ContextPtr ctx = nullptr) {
    const Method* m = reg_.Lookup(name);
    if (!m) return Errorf("method {} is not bound", name);
    // The arguments are parsed and dereferenced without a check, so every case must pass
    // well-formed JSON; the scope carries the given context and the token "tok".
    return m->Call(CallScope{std::move(ctx), "tok"}, *json::Parse(args));
  }
  // This is a plain static function so that it can serve as the diagnostic sink; it appends to the
  // shared static buffer.
  static void Capture(const std::string& line) { logged_ += line; }

  Calc calc_;
  Streams streams_;
  ServiceRegistry reg_;
  static inline std::string logged_;
};

TEST_F(ServiceTest, MethodsAreListedByNameWithTheirTypes) {
  auto services = reg_.List();
  ASSERT_EQ(services.size(), 2u);
  std::vector<std::string> names;
  for (const auto& m : services[0]->methods) names.push_back(m.name);
  // The names come back sorted, and releaseLink is absent.
  EXPECT_EQ(names, (std::vector<std::string>{"Add", "Crash", "Fail", "Greet", "Join", "Move", "NotANumber", "Nothing",
                                             "ValueAndError"}));
  const Method* greet = reg_.Lookup("Calc.Greet");
  ASSERT_NE(greet, nullptr);
  // The context is flagged here and kept apart from params, so only name and times are counted.
  EXPECT_TRUE(greet->ctx);
  ASSERT_EQ(greet->params.size(), 2u);
  EXPECT_EQ(greet->params[1]().name, "int64");
  EXPECT_EQ(greet->result().name, "string");
  EXPECT_FALSE(greet->hasErr);
  const Method* join = reg_.Lookup("Calc.Join");
  // The variadic tail is described as a list of its element type, "[]string".
  EXPECT_TRUE(join->variadic);
  EXPECT_EQ(join->params[1]().name, "[]string");
  EXPECT_TRUE(reg_.Lookup("Calc.Fail")->hasErr);
  // A method that returns only a Status has no result description.
  EXPECT_EQ(reg_.Lookup("Calc.Nothing")->result, nullptr);
  const Method* watch = reg_.Lookup("Streams.Watch");
  EXPECT_TRUE(watch->streams);
  // chans marks, for each parameter, whether it is a channel end: Watch's first parameter is one,
  // its label is not.
  EXPECT_EQ(watch->chans, (std::vector<bool>{true, false}));
  EXPECT_EQ(reg_.Lookup("Calc.releaseLink"), nullptr);
}

TEST_F(ServiceTest, CallOutcomes) {
  auto ctx = Context::Background();
  struct Case {
    const char* method;
    const char* args;
    const char* want;  // JSON of the value, or "!" + error text
  } cases[] = {
      {"Calc.Add", "[2,3]", "5"},
      {"Calc.Add", "[2,3,\"extra\",{}]", "5"},
      {"Calc.Add", "[]", "0"},
      {"Calc.Add", "null", "0"},
      {"Calc.Greet", R"(["ab"])", R"("ctx:/0")"},
      {"Calc.Greet", R"(["ab",2])", R"("ctx:abab/2")"},
      {"Calc.Greet", R"([1,2])", "!invalid argument 1: json: cannot unmarshal number 1 into value of type string"},
      {"Calc.Greet", R"(["a","2"])", "!invalid argument 2: json: cannot unmarshal string into value of type int64"},
      {"Calc.Greet", R"(["a",1e300])", "!invalid argument 2: json: cannot unmarshal number 1e+300 into value of type int64"},
      {"Calc.Fail", "[4]", "!wisp: failed with 4"},
      {"Calc.ValueAndError", "[]", "!only the error"},
      {"Calc.Nothing", "[]", "null"},
      {"Calc.Join", R"(["-","a","b","c"])", R"("a-b-c")"},
      {"Calc.Join", R"(["-"])", R"("")"},
      {"Calc.Join", R"(["-","a",3])", "!invalid argument 3: json: cannot unmarshal number 3 into value of type string"},
      {"Calc.Move", R"([{"x":1,"y":-1,"z":9}])", R"({"x":2,"y":0})"},
      {"Calc.NotANumber", "[]", "!cannot encode result: json: unsupported value: NaN"},
      {"Streams.Watch", "[5,\"l\"]", "5"},
      {"Streams.Watch", "[0]", "!invalid argument 1: not a Channel"},
      {"Streams.Watch", "[]", "!invalid argument 1: not a Channel"},
      {"Calc.releaseLink", "[]", "!method Calc.releaseLink is not bound"},
  };
  // Extra arguments are ignored, and missing ones or a null array leave parameters at zero. A
  // number that does not fit int64, such as 1e300, is refused. Argument errors count from 1 among
  // the JSON arguments.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.args);
    auto r = Call(c.method, c.args, ctx);
    // A leading "!" marks an expected error, and the text after it is compared.
    if (c.want[0] == '!') {
      ASSERT_FALSE(r.ok()) << *r;
      EXPECT_EQ(r.Err().Text(), c.want + 1);
    } else {
      ASSERT_TRUE(r.ok()) << r.Err().Text();
      EXPECT_EQ(*r, c.want);
    }
  }
}

TEST_F(ServiceTest, AThrowingMethodAnswersPanicAndLogs) {
  logged_.clear();
  // The previous sink is restored before any assertion, so a failing check cannot leave the
  // capture installed for later tests.
  auto previous = SetDiagnosticSink(&ServiceTest::Capture);
  auto r = Call("Calc.Crash", R"(["boom"])");
  SetDiagnosticSink(previous);
  ASSERT_FALSE(r.ok());
  // The exception's message becomes the error "panic: boom", and the log line must begin with the
  // service and method name.
  EXPECT_EQ(r.Err().Text(), "panic: boom");
  EXPECT_EQ(logged_.rfind("wisp: panic in Calc.Crash: boom\n", 0), 0u) << logged_;
}

}  // namespace
}  // namespace wisp
