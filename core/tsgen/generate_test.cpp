#include "core/tsgen/generate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/utf_path.h"
#include "core/bridge/window_service.h"
#include "testing/scratch_folder.h"

namespace fs = std::filesystem;

namespace tsgen_process {
class Clock {
 public:
  int64_t Now() { return 0; }
};
WISP_SERVICE(Clock, Now)
}  // namespace tsgen_process

namespace wisp::tsgen {
namespace {

// A service with parameterless methods of these names: enough for the
// checks, which look at names only.
std::shared_ptr<const Service> NamedService(const std::string& name, std::vector<std::string> methods = {"Ping"},
                                            bool internal = false) {
  auto s = std::make_shared<Service>();
  s->name = name;
  s->internal = internal;
  for (auto& m : methods) {
    Method method;
    method.service = name;
    method.name = m;
    s->methods.push_back(std::move(method));
  }
  return s;
}

const TypeDesc& StringDesc() { return DescribeType<std::string>(); }

Event NamedEvent(const std::string& name) {
  Event e;
  e.name = name;
  e.type = &StringDesc;
  return e;
}

struct ErrorCase {
  const char* what;
  Inputs in;
  std::string want;  // empty: generates
};

TEST(TsGenerate, RefusesNamesTheModuleCannotHold) {
  const std::vector<Event> one_event = {NamedEvent("tick")};
  const ErrorCase cases[] = {
      {"not an identifier", {{NamedService("my-svc")}, {}}, "service \"my-svc\" is not a TypeScript binding name"},
      {"reserved word", {{NamedService("delete")}, {}}, "service \"delete\" is not a TypeScript binding name"},
      {"the call helper", {{NamedService("call")}, {}}, "service \"call\" conflicts with a generated TypeScript binding"},
      {"events object", {{NamedService("events")}, one_event}, "service \"events\" conflicts with a generated TypeScript binding"},
      {"event helper", {{NamedService("event")}, one_event}, "service \"event\" conflicts with a generated TypeScript binding"},
      {"events without events", {{NamedService("events")}, {}}, ""},
      // Names the import line brings in, or the declarations rely on.
      {"import bind", {{NamedService("bind")}, {}}, "service \"bind\" conflicts with a generated TypeScript binding"},
      {"import event", {{NamedService("event")}, {}}, "service \"event\" conflicts with a generated TypeScript binding"},
      {"import Channel", {{NamedService("Channel")}, {}}, "service \"Channel\" conflicts with a generated TypeScript binding"},
      {"runtime type", {{NamedService("ThemePreferences")}, {}},
       "service \"ThemePreferences\" conflicts with a generated TypeScript binding"},
      {"global Record", {{NamedService("Record")}, {}}, "service \"Record\" conflicts with a generated TypeScript binding"},
      {"first bad one wins", {{NamedService("Good"), NamedService("a b"), NamedService("call")}, {}},
       "service \"a b\" is not a TypeScript binding name"},
      {"internal services are left out", {{NamedService("wisp:window", {"Close"}, true)}, {}}, ""},
      {"member names collide", {{NamedService("Files", {"URL", "Url"})}, {}},
       "service Files: methods URL and Url both generate TypeScript name \"url\""},
      {"event keys collide", {{}, {NamedEvent("a-b"), NamedEvent("a.b")}},
       "events \"a-b\" and \"a.b\" both generate TypeScript name aB"},
  };
  for (const auto& c : cases) {
    auto out = GenerateTypeScript(c.in);
    if (c.want.empty()) {
      EXPECT_TRUE(out.ok()) << c.what << ": " << out.Err().Text();
    } else {
      ASSERT_FALSE(out.ok()) << c.what;
      EXPECT_EQ(out.Err().Text(), c.want) << c.what;
    }
  }
}

// ---- The field rules, on hand-made descriptions ----
// The codec does not flatten embedded records yet, so these records exist
// only as descriptions: the rules must hold for whatever a record says.

FieldDesc F(std::string json_name, DescFn type, bool tagged = true) {
  FieldDesc f;
  f.name = json_name.empty() ? "Member" : json_name;
  f.json_name = json_name;
  f.tagged = tagged;
  f.type = type;
  return f;
}
FieldDesc Embed(DescFn type) {
  FieldDesc f;
  f.name = "Embedded";
  f.type = type;
  f.embed = true;
  return f;
}
TypeDesc Rec(std::string name, std::vector<FieldDesc> fields) {
  TypeDesc t{TypeKind::kRecord, std::move(name)};
  t.named = true;
  t.fields = std::move(fields);
  return t;
}

const TypeDesc& Int() { return DescribeType<int64_t>(); }
const TypeDesc& Str() { return DescribeType<std::string>(); }
const TypeDesc& Base() {
  static const TypeDesc d = Rec("Base", {F("id", &Int), F("name", &Str)});
  return d;
}
const TypeDesc& Extra() {
  static const TypeDesc d = Rec("Extra", {F("note", &Str), F("x", &Int, false), F("y", &Int)});
  return d;
}
const TypeDesc& ExtraRef() {
  static const TypeDesc d{TypeKind::kOptional, "*Extra", 0, 0, &Extra};
  return d;
}
const TypeDesc& Tagged() {
  static const TypeDesc d = Rec("Tagged", {F("x", &Int), F("y", &Int)});
  return d;
}
const TypeDesc& Attrs() { return DescribeType<std::map<std::string, RawJSON>>(); }
const TypeDesc& Outer() {
  static const TypeDesc d = Rec("Outer", {Embed(&Base), Embed(&ExtraRef), Embed(&Tagged), F("name", &Str),
                                          Embed(&Attrs), Embed(&Outer)});
  return d;
}

TEST(TsGenerate, FlattensEmbeddedRecordsByTheFieldRules) {
  auto s = std::make_shared<Service>();
  s->name = "Shapes";
  Method m;
  m.name = "Outer";
  m.result = &Outer;
  s->methods.push_back(m);
  auto out = GenerateTypeScript(Inputs{{s}, {}});
  ASSERT_TRUE(out.ok()) << out.Err().Text();
  // id from Base; Base's name loses to the shallower one; note optional through
  // the reference; x: Tagged's tagged one beats Extra's untagged one; y: two
  // tagged at one depth, so neither; the free-form map as the catch-all; the
  // record embedding itself adds nothing.
  EXPECT_NE(out->find("export interface Outer {\n"
                      "  id: number;\n"
                      "  note?: string;\n"
                      "  x: number;\n"
                      "  name: string;\n"
                      "  [key: string]: unknown;\n"
                      "}\n"),
            std::string::npos)
      << *out;
  EXPECT_EQ(out->find("interface Base"), std::string::npos) << "flattened records are not declared on their own";
}

// Four records named Item and one named Promise, in namespaces whose last
// element is the same, and numbers quoted as text through a reference.
template <int N>
const TypeDesc& ItemIn() {
  static const TypeDesc d = [] {
    TypeDesc t = Rec("Item", {F("n", &Int)});
    t.pkg = std::string(1, static_cast<char>('a' + N)) + "/shop";
    return t;
  }();
  return d;
}
const TypeDesc& PromiseRec() {
  static const TypeDesc d = [] {
    TypeDesc t = Rec("Promise", {});
    t.pkg = "wisp/jobs";
    return t;
  }();
  return d;
}
const TypeDesc& OptInt() { return DescribeType<std::optional<int64_t>>(); }
const TypeDesc& Holder() {
  static const TypeDesc d = [] {
    FieldDesc q = F("q", &OptInt);
    q.quoted = true;
    FieldDesc qo = F("qo", &OptInt);
    qo.quoted = qo.omit_zero = true;
    return Rec("Holder", {F("a", &ItemIn<0>), F("b", &ItemIn<1>), F("c", &ItemIn<2>), F("d", &ItemIn<3>),
                          F("p", &PromiseRec), q, qo});
  }();
  return d;
}

TEST(TsGenerate, NamesTypesApartAndQuotesNumbers) {
  auto s = std::make_shared<Service>();
  s->name = "Store";
  Method m;
  m.name = "Get";
  m.result = &Holder;
  s->methods.push_back(m);
  auto out = GenerateTypeScript(Inputs{{s}, {}});
  ASSERT_TRUE(out.ok()) << out.Err().Text();
  EXPECT_NE(out->find("export interface Holder {\n"
                      "  a: Item;\n"
                      "  b: ShopItem;\n"
                      "  c: ShopItem2;\n"
                      "  d: ShopItem3;\n"
                      "  p: JobsPromise;\n"
                      "  q: string | null;\n"
                      "  qo?: string;\n"
                      "}\n"),
            std::string::npos)
      << *out;
  EXPECT_NE(out->find("export interface JobsPromise {}\n"), std::string::npos) << "an empty record";
}

TEST(TsGenerate, LeavesOutEmptySections) {
  struct Case {
    const char* what;
    Inputs in;
    std::string want;
  };
  const std::string head = "// Code generated by `wisp generate`. DO NOT EDIT.\n\n";
  const std::string events_doc =
      "/** Events sent by the native side; a page subscribes with `events.name.on(listener)`. */\n";
  const Case cases[] = {
      {"nothing", {}, "// Code generated by `wisp generate`. DO NOT EDIT."},
      {"a service without types", {{NamedService("Files", {"Sync"})}, {}},
       head + "import { bind } from \"wisp-runtime\";\n\n// ---- Services ----\n\nexport const Files = {\n"
              "  sync: bind<[], void>(\"Files.Sync\", () => []),\n} as const;"},
      {"events alone", {{}, {NamedEvent("tick")}},
       head + "import { event } from \"wisp-runtime\";\n\n// ---- Events ----\n\n" + events_doc +
           "export const events = {\n  tick: event<string>(\"tick\"),\n} as const;"},
  };
  for (const auto& c : cases) {
    auto out = GenerateTypeScript(c.in);
    ASSERT_TRUE(out.ok()) << c.what;
    EXPECT_EQ(*out, c.want) << c.what;
  }
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(TsGenerate, WritesOnlyWhenTheTextChanges) {
  testing::ScratchFolder dir("wisp-tsgen-");
  const fs::path file = dir / "web/src/wisp.gen.ts";
  const std::string path = TextOf(file);
  Inputs in{{NamedService("Files", {"Open"})}, {}};

  ASSERT_TRUE(WriteTypeScript(path, in).ok());
  auto text = GenerateTypeScript(in);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(ReadFile(file), *text + "\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1)
      << "no temporary file is left beside the module";
#ifndef _WIN32
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms(0644));
  EXPECT_EQ(fs::status(dir / "web").permissions() & fs::perms::all, fs::perms(0755));
  EXPECT_EQ(fs::status(dir / "web/src").permissions() & fs::perms::all, fs::perms(0755));
#endif

  // An unchanged program leaves the file alone: its time stays in the past.
  const auto past = fs::last_write_time(file) - std::chrono::hours(1);
  fs::last_write_time(file, past);
  ASSERT_TRUE(WriteTypeScript(path, in).ok());
  EXPECT_EQ(fs::last_write_time(file), past);

  in.services.push_back(NamedService("Jobs", {"Start"}));
  ASSERT_TRUE(WriteTypeScript(path, in).ok());
  EXPECT_NE(fs::last_write_time(file), past);
  EXPECT_NE(ReadFile(file).find("export const Jobs = {"), std::string::npos);
}

TEST(TsGenerate, WritesNothingWithoutContentOrOnError) {
  testing::ScratchFolder dir("wisp-tsgen-");
  const fs::path file = dir / "out/wisp.gen.ts";
  EXPECT_TRUE(WriteTypeScript(TextOf(file), Inputs{{NamedService("wisp:window", {"Close"}, true)}, {}}).ok());
  EXPECT_FALSE(fs::exists(dir / "out"));

  Status bad = WriteTypeScript(TextOf(file), Inputs{{NamedService("call")}, {}});
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.Err().Text(), "service \"call\" conflicts with a generated TypeScript binding");
  EXPECT_FALSE(fs::exists(dir / "out"));

  // A failed generation leaves a module that is already there as it was.
  ASSERT_TRUE(WriteTypeScript(TextOf(file), Inputs{{NamedService("Files")}, {}}).ok());
  const std::string before = ReadFile(file);
  EXPECT_FALSE(WriteTypeScript(TextOf(file), Inputs{{NamedService("Files"), NamedService("call")}, {}}).ok());
  EXPECT_EQ(ReadFile(file), before);
}

TEST(TsGenerate, TheProcessFormReadsTheRegistryAndDeclaredEvents) {
  ASSERT_TRUE(BindWindowService(Services()).ok());
  static tsgen_process::Clock clock;
  Bind(&clock);
  DeclareEvent<int64_t>("clock:tick", "Once a second.");
  testing::ScratchFolder dir("wisp-tsgen-");
  const fs::path file = dir / "wisp.gen.ts";
  ASSERT_TRUE(WriteTypeScript(TextOf(file)).ok());
  const std::string text = ReadFile(file);
  auto again = GenerateTypeScript();
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(text, *again + "\n");
  EXPECT_NE(text.find("  now: bind<[], number>(\"Clock.Now\", () => []),\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  /** Once a second. */\n  clockTick: event<number>(\"clock:tick\"),\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("wisp:window"), std::string::npos) << "internal services are left out";
}

}  // namespace
}  // namespace wisp::tsgen
