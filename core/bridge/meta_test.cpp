// What the registrations tell page-side declarations: names and namespaces,
// documentation, tag options (and that the codec sends what they describe),
// enumerations, parameter names, declared events, the framework's own types
// and the run mode's writer slot.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/client_writer.h"
#include "core/bridge/codec.h"
#include "core/bridge/declared_events.h"
#include "core/bridge/runtime_types.h"
#include "core/bridge/service.h"

namespace wisp::metatest {

// A named record with a type doc and one field whose tag gives both the JSON name "label" and a
// field doc.
struct Item {
  std::string Label;
};
WISP_DOC(Item, "One line of a list.")
WISP_RECORD(Item, (Label, "label", "What the line says."))

enum class Cow { kPello, kMeow };
// Named values make a string enumeration that encodes as "pello" or "meow". Decoding is
// case-sensitive and refuses numbers.
WISP_DOC(Cow, "The names the cow may bear.")
WISP_ENUM(Cow, (kPello, "pello"), (kMeow, "meow"))

enum class Level : int16_t { kLow = -1, kHigh = 5 };
// Without names, the values are listed as their numbers ("-1", "5"). Kind int with 16 bits comes
// from the int16_t underlying type.
WISP_ENUM(Level, kLow, kHigh)

struct Tagged {
  int64_t Count = 0;
  double Ratio = 0;
  std::optional<int32_t> Maybe;
  std::string Plain;
  bool Flag = false;
  std::string Hidden;
  Item Zeroable;
  std::string Named;
  Cow Name = Cow::kPello;
};
// The text before the first comma is the JSON name, and an empty name keeps the field name.
// "string" quotes only numeric values and "-" drops the field. Among the tests' expected names,
// "'it''s'" becomes it''s.
WISP_RECORD(Tagged, (Count, "count,string"), (Ratio, ",string,omitempty"), (Maybe, "maybe,string"), (Plain, ",omitempty"),
            (Flag, "flag,string"), (Hidden, "-"), (Zeroable, "zeroable,omitzero"), (Named, "'it''s',omitzero"),
            (Name, "name"))

struct Embeds {
  Item Inner;
};
// "embed" is accepted in the description but refused by CheckType.
WISP_RECORD(Embeds, (Inner, ",embed"))

class Files {
 public:
  // The leading context parameter is not listed among the parameter names, which here are only
  // "path" and "data".
  Status Save(const ContextPtr&, std::string path, std::vector<uint8_t> data) { return {}; }
  std::vector<std::string> List(std::string under, int64_t) { return {under}; }
  int64_t Count() { return 0; }
  // "meow" maps to kHigh, which encodes as 5, the reply the service test expects.
  Level Pick(Cow cow) { return cow == Cow::kMeow ? Level::kHigh : Level::kLow; }
};
// The WISP_SERVICE entry below gives Save a doc and names. List's second parameter is named "_",
// and Count, listed bare, has no names.
WISP_DOC(Files, "Files in the game folder.")
WISP_SERVICE(Files, (Save, wisp::Doc{"Writes data to path, replacing it."}, "path", "data"), (List, "under", "_"), Count,
             (Pick, "cow"))

struct Progress {
  int64_t Done = 0;
};
// The event declared below at namespace scope is the first of the two that DeclaredEvents returns.
WISP_RECORD(Progress, (Done, "done"))
WISP_EVENT("files:progress", Progress, "How far a copy has come.");

namespace {

// Each case takes the type after "T = " up to ';' or ']', joins the namespaces with '/' for `pkg`
// and drops anonymous namespaces. Template arguments are written with brackets and dot-separated
// namespaces, e.g. "Page[wisp.store.Item]".
TEST(Meta, SplitsTheCompilersSpellingOfAType) {
  struct Case {
    const char* pretty;
    const char* name;
    const char* pkg;
  } cases[] = {
      {"f() [with T = wisp::installer::Options; std::string_view = std::basic_string_view<char>]", "Options",
       "wisp/installer"},
      {"f() [T = wisp::Options]", "Options", "wisp"},
      {"f() [with T = Top]", "Top", ""},
      {"f() [with T = wisp::{anonymous}::Local]", "Local", "wisp"},
      {"f() [T = wisp::(anonymous namespace)::Local]", "Local", "wisp"},
      {"f() [with T = wisp::Page<wisp::store::Item>]", "Page[wisp.store.Item]", "wisp"},
      {"f() [with T = app::Pair<app::A, std::map<int, app::B> >]", "Pair[app.A, std.map[int, app.B]]", "app"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pretty);
    internal::QualifiedName q = internal::SplitPrettyName(c.pretty);
    EXPECT_EQ(q.name, c.name);
    EXPECT_EQ(q.pkg, c.pkg);
  }
}

TEST(Meta, RecordsCarryTheirNamespaceDocsAndTagOptions) {
  const TypeDesc& item = DescribeType<Item>();
  EXPECT_EQ(item.name, "Item");
  // The namespace wisp::metatest becomes the path "wisp/metatest".
  EXPECT_EQ(item.pkg, "wisp/metatest");
  EXPECT_TRUE(item.named);
  EXPECT_EQ(item.doc, "One line of a list.");
  ASSERT_EQ(item.fields.size(), 1u);
  EXPECT_EQ(item.fields[0].doc, "What the line says.");
  EXPECT_TRUE(item.fields[0].tagged);

  const TypeDesc& t = DescribeType<Tagged>();
  struct Want {
    const char* name;
    const char* json_name;
    bool tagged, omit_empty, omit_zero, quoted;
  } want[] = {
      {"Count", "count", true, false, false, true},   {"Ratio", "Ratio", false, true, false, true},
      {"Maybe", "maybe", true, false, false, true},   {"Plain", "Plain", false, true, false, false},
      {"Flag", "flag", true, false, false, false},  // "string" only quotes numbers
      {"Zeroable", "zeroable", true, false, true, false}, {"Named", "it''s", true, false, true, false},
      {"Name", "name", true, false, false, false},
  };
  // Nine members minus the "-" tagged Hidden leaves eight descriptions, in declaration order.
  ASSERT_EQ(t.fields.size(), std::size(want));  // "Hidden" is not listed
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(want[i].name);
    const FieldDesc& f = t.fields[i];
    EXPECT_EQ(f.name, want[i].name);
    EXPECT_EQ(f.json_name, want[i].json_name);
    EXPECT_EQ(f.tagged, want[i].tagged);
    EXPECT_EQ(f.omit_empty, want[i].omit_empty);
    EXPECT_EQ(f.omit_zero, want[i].omit_zero);
    EXPECT_EQ(f.quoted, want[i].quoted);
    EXPECT_FALSE(f.embed);
  }
  // Tagged has no WISP_DOC, so its doc is empty.
  EXPECT_TRUE(t.doc.empty());
  // Built-in types are not named and have no namespace.
  EXPECT_FALSE(DescribeType<std::vector<Item>>().named);
  EXPECT_TRUE(DescribeType<std::string>().pkg.empty());
}

TEST(Meta, TheCodecSendsWhatTheOptionsDescribe) {
  struct Case {
    const char* what;
    Tagged value;
    const char* json;
  } cases[] = {
      {"zeros", Tagged{}, R"({"count":"0","maybe":null,"flag":false,"name":"pello"})"},
      {"values",
       Tagged{12, 1.5, int32_t{-3}, "p", true, "h", Item{"x"}, "n", Cow::kMeow},
       R"({"count":"12","Ratio":"1.5","maybe":"-3","Plain":"p","flag":true,"zeroable":{"label":"x"},"it''s":"n","name":"meow"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto text = EncodeText(c.value);
    ASSERT_TRUE(text.ok()) << text.Err().Text();
    EXPECT_EQ(*text, c.json);
    // And back.
    json::Value v = *json::Parse(*text);
    Tagged back;
    ASSERT_TRUE(Decode(v, back).ok());
    EXPECT_EQ(back.Count, c.value.Count);
    EXPECT_EQ(back.Ratio, c.value.Ratio);
    EXPECT_EQ(back.Maybe, c.value.Maybe);
    EXPECT_EQ(back.Name, c.value.Name);
    EXPECT_EQ(back.Named, c.value.Named);
  }
}

TEST(Meta, QuotedNumbersMustBeQuotedNumbers) {
  struct Case {
    const char* json;
    const char* error;  // empty: decodes
  } cases[] = {
      {R"({"count":"7"})", ""},
      {R"({"count":null})", ""},
      {R"({"count":7})", "json: invalid use of ,string struct tag, trying to unmarshal 7 into int64"},
      {R"({"count":"seven"})", "json: invalid use of ,string struct tag, trying to unmarshal \"seven\" into int64"},
      {R"({"count":" 7"})", "json: invalid use of ,string struct tag, trying to unmarshal \" 7\" into int64"},
      {R"({"count":"1.5"})", "json: cannot unmarshal number 1.5 into field Tagged.count of type int64"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    Tagged out;
    Status s = Decode(*json::Parse(c.json), out);
    if (std::string(c.error).empty()) {
      EXPECT_TRUE(s.ok()) << s.Err().Text();
    } else {
      ASSERT_FALSE(s.ok());
      EXPECT_NE(s.Err().Text().find(c.error), std::string::npos) << s.Err().Text();
    }
  }
}

TEST(Meta, EnumerationsListTheirValuesAndRefuseOthers) {
  const TypeDesc& cow = DescribeType<Cow>();
  EXPECT_EQ(cow.kind, TypeKind::kString);
  EXPECT_EQ(cow.name, "Cow");
  EXPECT_EQ(cow.pkg, "wisp/metatest");
  EXPECT_TRUE(cow.named);
  EXPECT_EQ(cow.doc, "The names the cow may bear.");
  EXPECT_EQ(cow.enum_values, (std::vector<std::string>{"pello", "meow"}));
  const TypeDesc& level = DescribeType<Level>();
  EXPECT_EQ(level.kind, TypeKind::kInt);
  EXPECT_EQ(level.bits, 16);
  EXPECT_EQ(level.enum_values, (std::vector<std::string>{"-1", "5"}));

  EXPECT_EQ(*EncodeText(Level::kHigh), "5");
  // Map keys use the enum's names, or for Level its decimal text, as in {"-1":true}.
  EXPECT_EQ(*EncodeText(std::map<Cow, Level>{{Cow::kMeow, Level::kLow}}), R"({"meow":-1})");
  EXPECT_EQ(*EncodeText(std::map<Level, bool>{{Level::kLow, true}}), R"({"-1":true})");
  // 3 lies inside int16_t but is not a declared Level, so encoding fails.
  EXPECT_FALSE(EncodeText(static_cast<Level>(3)).ok());

  struct Case {
    const char* json;
    bool ok;
  } cases[] = {{R"("meow")", true}, {R"("Meow")", false}, {"1", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    Cow out = Cow::kPello;
    Status s = Decode(*json::Parse(c.json), out);
    EXPECT_EQ(s.ok(), c.ok);
    if (s.ok()) {
      EXPECT_EQ(out, Cow::kMeow);
    }
  }
  Level level_out = Level::kHigh;
  EXPECT_TRUE(Decode(*json::Parse("-1"), level_out).ok());
  EXPECT_EQ(level_out, Level::kLow);
  Status s = Decode(*json::Parse("4"), level_out);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.Err().Text(), "json: 4 is not a value of type Level");
  std::map<Cow, int64_t> keyed;
  EXPECT_TRUE(Decode(*json::Parse(R"({"pello":1})"), keyed).ok());
  EXPECT_EQ(keyed[Cow::kPello], 1);
  // Unknown names are refused as map keys too.
  EXPECT_FALSE(Decode(*json::Parse(R"({"horse":1})"), keyed).ok());
}

TEST(Meta, EmbeddedFieldsAreRefusedUntilTheCodecFlattensThem) {
  Status s = CheckType(DescribeType<Embeds>());
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.Err().Text(), "field Inner: the \"embed\" tag option is not supported");
}

TEST(Meta, ServicesCarryParameterNamesAndDocs) {
  Files files;
  Bind(&files);
  std::shared_ptr<const Service> service;
  for (const auto& s : Services().List())
    if (s->name == "Files") service = s;
  ASSERT_TRUE(service);
  EXPECT_EQ(service->doc, "Files in the game folder.");
  struct Want {
    const char* name;
    std::vector<std::string> params;
    const char* doc;
  } want[] = {
      {"Count", {}, ""},
      {"List", {"under", "_"}, ""},
      {"Pick", {"cow"}, ""},
      {"Save", {"path", "data"}, "Writes data to path, replacing it."},
  };
  // Methods come back sorted by name (Count, List, Pick, Save), not in declaration order.
  ASSERT_EQ(service->methods.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    const Method& m = service->methods[i];
    SCOPED_TRACE(m.name);
    EXPECT_EQ(m.name, want[i].name);
    EXPECT_EQ(m.param_names, want[i].params);
    EXPECT_EQ(m.doc, want[i].doc);
    EXPECT_EQ(m.source_file, __FILE__);
  }
  // A named method still calls as before.
  auto reply = Services().Lookup("Files.Pick")->Call(CallScope{}, *json::Parse(R"(["meow"])"));
  ASSERT_TRUE(reply.ok()) << reply.Err().Text();
  EXPECT_EQ(*reply, "5");
}

TEST(Meta, DeclaredEventsKeepWhereTheyWereDeclared) {
  // An event declared at run time is listed after the one declared at namespace scope. Its
  // std::vector type shows as kind kList.
  DeclareEvent<std::vector<Item>>("files:listed", "The folder's lines.");
  std::vector<Event> events = DeclaredEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].name, "files:progress");
  EXPECT_EQ(&events[0].type(), &DescribeType<Progress>());
  EXPECT_EQ(events[0].file, __FILE__);
  EXPECT_GT(events[0].line, 0);
  EXPECT_EQ(events[0].doc, "How far a copy has come.");
  EXPECT_EQ(events[1].name, "files:listed");
  EXPECT_EQ(events[1].type().kind, TypeKind::kList);
}

TEST(Meta, ThemePreferencesComeFromTheRuntime) {
  const TypeDesc& prefs = DescribeType<Preferences>();
  EXPECT_EQ(prefs.runtime_name, "ThemePreferences");
  EXPECT_TRUE(DescribeType<Item>().runtime_name.empty());
  // The encoding shows the default Preferences: a null accent, every flag false and textScale 1.
  EXPECT_EQ(*EncodeText(Preferences{}),
            R"({"accent":null,"reduceMotion":false,"reduceTransparency":false,"highContrast":false,"textScale":1})");
}

std::string g_written;
// Records the path and then fails, so the test can tell the writer was called.
Status RecordingWriter(const std::string& path) {
  g_written = path;
  return Error("written");
}

TEST(Meta, TheRunModeWritesOnlyThroughAnInstalledWriter) {
  // SetClientWriter returns the previous writer. With none installed, WriteClient succeeds and
  // writes nothing. The linked writer is restored afterwards so other tests see it.
  ClientWriter linked = SetClientWriter(nullptr);  // binding above linked the generator in
  EXPECT_NE(linked, nullptr);
  EXPECT_TRUE(WriteClient("/nowhere/api.ts").ok());
  EXPECT_EQ(g_written, "");
  SetClientWriter(&RecordingWriter);
  Status s = WriteClient("/somewhere/api.ts");
  SetClientWriter(linked);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.Err().Text(), "written");
  EXPECT_EQ(g_written, "/somewhere/api.ts");
}

}  // namespace
}  // namespace wisp::metatest
