#include "core/tsgen/generate.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string_view>
#include <system_error>

#include "base/quote.h"
#include "base/random.h"
#include "base/utf_path.h"
#include "core/tsgen/naming.h"

namespace fs = std::filesystem;

namespace wisp::tsgen {
namespace {

// The framework's own types that "wisp-runtime" declares; our module imports
// them rather than declaring them again.
constexpr std::array<std::string_view, 1> kRuntimeTypes = {"ThemePreferences"};

// Names in the module that a service constant may not take: the stub
// helpers the import line brings in, the types it may import, and the global
// types the declarations use. Such a constant would clash with the import (or
// shadow what the declarations mean) and the module would not compile.
bool ClashesWithImports(std::string_view name) {
  if (name == "bind" || name == "event" || name == "Channel" || name == "Promise" || name == "Record") return true;
  return std::find(kRuntimeTypes.begin(), kRuntimeTypes.end(), name) != kRuntimeTypes.end();
}

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

std::string StripNull(std::string s) {
  if (EndsWith(s, " | null")) s.resize(s.size() - 7);
  return s;
}

bool IsNumber(TypeKind k) { return k == TypeKind::kInt || k == TypeKind::kUint || k == TypeKind::kFloat; }

// One member of a record as the page sees it, after flattening.
struct Field {
  std::string name;
  DescFn type = nullptr;
  bool optional = false;
  bool quoted = false;
  int depth = 0;
  bool tagged = false;
  bool fallback = false;  // stands for the members no other field names
  std::string doc;
};

class Generator {
 public:
  explicit Generator(bool channels) {
    taken_ = {"Promise", "Record"};
    if (channels) taken_.insert("Channel");
    for (auto name : kRuntimeTypes) taken_.insert(std::string(name));
  }

  // The TypeScript form of `t`, declaring the named types it reaches.
  std::string Ts(const TypeDesc& t) {
    if (!t.runtime_name.empty()) {
      runtime_used_.insert(t.runtime_name);
      return t.runtime_name;
    }
    switch (t.kind) {
      case TypeKind::kOptional: {
        std::string inner = Ts(t.elem());
        return EndsWith(inner, " | null") ? inner : inner + " | null";
      }
      case TypeKind::kTime:
      case TypeKind::kBytes:
      case TypeKind::kText: return "string";
      case TypeKind::kDuration: return "number";
      case TypeKind::kRawJSON:
      case TypeKind::kSelfJSON: return "unknown";
      case TypeKind::kBool: return Alias(t, [] { return std::string("boolean"); });
      case TypeKind::kString: return Alias(t, [] { return std::string("string"); });
      case TypeKind::kInt:
      case TypeKind::kUint:
      case TypeKind::kFloat: return Alias(t, [] { return std::string("number"); });
      case TypeKind::kList:
      case TypeKind::kArray: return Alias(t, [&] { return ArrayForm(Ts(t.elem())); });
      case TypeKind::kMap:
        return Alias(t, [&] {
          // Text-encoded keys are special even when their text is a number.
          std::string key = IsNumber(t.key().kind) ? "number" : "string";
          return "Record<" + key + ", " + Ts(t.elem()) + ">";
        });
      case TypeKind::kRecord: return (t.named || !t.name.empty()) ? Interface(t) : Inline(t);
      case TypeKind::kChannel: return "Channel<" + Ts(t.elem()) + ">";
      default: return "unknown";
    }
  }

  const std::map<std::string, std::string>& Declarations() const { return decls_; }
  const std::set<std::string>& RuntimeTypesUsed() const { return runtime_used_; }

 private:
  // A type's TypeScript name: its own, else prefixed with its package, else numbered.
  std::string NameFor(const TypeDesc& t) {
    const std::string base = TypeName(t.name);
    std::string name = base;
    if (taken_.count(name)) name = PackagePrefix(t.pkg) + base;
    if (taken_.count(name)) {
      const std::string stem = name;
      for (int n = 2; taken_.count(name); ++n) name = stem + std::to_string(n);
    }
    taken_.insert(name);
    names_[&t] = name;
    return name;
  }

  template <class Form>
  std::string Alias(const TypeDesc& t, Form base) {
    if (!t.named) return base();
    if (auto it = names_.find(&t); it != names_.end()) return it->second;
    const std::string name = NameFor(t);
    std::string form;
    if (!t.enum_values.empty()) {
      for (const auto& v : t.enum_values) {
        if (!form.empty()) form += " | ";
        form += t.kind == TypeKind::kString ? Quote(v) : v;
      }
    } else {
      form = base();
    }
    decls_[name] = DocComment("", t.doc) + "export type " + name + " = " + form + ";\n";
    return name;
  }

  std::string Interface(const TypeDesc& t) {
    // The name is given before the fields are walked, so a record that
    // refers to itself meets its own name.
    if (auto it = names_.find(&t); it != names_.end()) return it->second;
    const std::string name = NameFor(t);
    std::string body;
    for (const Field& f : Fields(t)) {
      body += DocComment("  ", f.doc);
      if (f.fallback) {
        body += "  [key: string]: unknown;\n";
        continue;
      }
      body += "  " + Property(f.name) + (f.optional ? "?" : "") + ": " + FieldType(f) + ";\n";
    }
    decls_[name] = DocComment("", t.doc) + "export interface " + name + " " + (body.empty() ? "{}" : "{\n" + body + "}") + "\n";
    return name;
  }

  std::string Inline(const TypeDesc& t) {
    if (!inline_.insert(&t).second) return "unknown";  // an unnamed record inside itself
    std::string members;
    for (const Field& f : Fields(t)) {
      if (!members.empty()) members += "; ";
      members += f.fallback ? "[key: string]: unknown"
                            : Property(f.name) + (f.optional ? "?" : "") + ": " + FieldType(f);
    }
    inline_.erase(&t);
    return members.empty() ? "{}" : "{ " + members + " }";
  }

  static std::string Property(const std::string& name) { return IsIdentifier(name) ? name : Quote(name); }

  std::string FieldType(const Field& f) {
    const TypeDesc& t = f.type();
    std::string form;
    if (f.quoted) {
      // An integer or floating-point value written as JSON text ("12").
      const TypeDesc* inner = &t;
      bool ref = false;
      while (inner->kind == TypeKind::kOptional) {
        inner = &inner->elem();
        ref = true;
      }
      if (IsNumber(inner->kind) && inner->runtime_name.empty()) form = ref ? "string | null" : "string";
    }
    if (form.empty()) form = Ts(t);
    return f.optional ? StripNull(form) : form;
  }

  // The members a record's JSON has, by the field rules: embedded records
  // flattened (through a reference their members become optional), an
  // embedded free-form object as the fallback member, and of several fields
  // with one name the shallowest alone, else the one tagged, else none.
  static std::vector<Field> Fields(const TypeDesc& t) {
    std::vector<Field> all;
    std::set<const TypeDesc*> path;
    Walk(t, 0, false, path, all);
    std::map<std::string, std::vector<size_t>> by_name;
    for (size_t i = 0; i < all.size(); ++i)
      if (!all[i].fallback) by_name[all[i].name].push_back(i);
    std::vector<bool> keep(all.size(), true);
    bool have_fallback = false;
    for (size_t i = 0; i < all.size(); ++i) {
      if (!all[i].fallback) continue;
      keep[i] = !have_fallback;  // one catch-all is enough
      have_fallback = true;
    }
    for (const auto& [name, idx] : by_name) {
      if (idx.size() == 1) continue;
      int depth = all[idx[0]].depth;
      for (size_t i : idx) depth = std::min(depth, all[i].depth);
      std::vector<size_t> shallow, tagged;
      for (size_t i : idx)
        if (all[i].depth == depth) shallow.push_back(i);
      for (size_t i : shallow)
        if (all[i].tagged) tagged.push_back(i);
      size_t winner = shallow.size() == 1 ? shallow[0] : tagged.size() == 1 ? tagged[0] : all.size();
      for (size_t i : idx) keep[i] = i == winner;
    }
    std::vector<Field> out;
    for (size_t i = 0; i < all.size(); ++i)
      if (keep[i]) out.push_back(std::move(all[i]));
    return out;
  }

  static void Walk(const TypeDesc& t, int depth, bool via_ref, std::set<const TypeDesc*>& path, std::vector<Field>& out) {
    if (!path.insert(&t).second) return;  // a record embedding itself adds nothing new
    for (const FieldDesc& f : t.fields) {
      if (f.embed) {
        const TypeDesc* inner = &f.type();
        bool ref = via_ref;
        if (inner->kind == TypeKind::kOptional && !inner->named) {
          inner = &inner->elem();
          ref = true;
        }
        if (inner->kind == TypeKind::kRecord && inner->runtime_name.empty()) {
          Walk(*inner, depth + 1, ref, path, out);
          continue;
        }
        if (inner->kind == TypeKind::kRawJSON || (inner->kind == TypeKind::kMap && inner->key().kind == TypeKind::kString)) {
          out.push_back(Field{f.name, f.type, false, false, depth, false, true, f.doc});
          continue;
        }
      }
      out.push_back(Field{f.json_name.empty() ? f.name : f.json_name, f.type, f.omit_empty || f.omit_zero || via_ref,
                          f.quoted, depth, f.tagged, false, f.doc});
    }
    path.erase(&t);
  }

  std::set<std::string> taken_;
  std::map<const TypeDesc*, std::string> names_;
  std::map<std::string, std::string> decls_;
  std::set<std::string> runtime_used_;
  std::set<const TypeDesc*> inline_;
};

Status CheckServices(const Inputs& in) {
  const bool events = !in.events.empty();
  for (const auto& s : in.services) {
    if (s->internal) continue;
    const std::string& name = s->name;
    if (!IsIdentifier(name) || IsReservedWord(name))
      return Errorf("service {} is not a TypeScript binding name", GoQuote(name));
    if (name == "call" || (events && (name == "event" || name == "events")) || ClashesWithImports(name))
      return Errorf("service {} conflicts with a generated TypeScript binding", GoQuote(name));
  }
  return {};
}

// A method's parameter names: declared ones where given, else "argN"; made
// safe and unique, "call" and "bind" being taken from the start.
std::vector<std::string> ParamNames(const Method& m) {
  std::set<std::string> taken = {"call", "bind"};
  std::vector<std::string> names;
  for (size_t j = 0; j < m.params.size(); ++j) {
    std::string name = j < m.param_names.size() ? m.param_names[j] : std::string();
    if (name.empty() || name == "_") name = "arg" + std::to_string(j);
    name = SafeName(name);
    while (taken.count(name)) name += '_';
    taken.insert(name);
    names.push_back(name);
  }
  return names;
}

Result<std::string> MethodLine(Generator& gen, const Service& s, const Method& m) {
  std::vector<std::string> names = ParamNames(m);
  std::string types, params, args;
  for (size_t j = 0; j < m.params.size(); ++j) {
    const TypeDesc& t = m.params[j]();
    const bool rest = m.variadic && j + 1 == m.params.size();
    std::string form;
    if (j < m.chans.size() && m.chans[j]) form = "Channel<" + gen.Ts(t.elem()) + ">";
    else if (rest) form = ArrayForm(gen.Ts(t.elem()));
    else form = gen.Ts(t);
    const std::string dots = rest ? "..." : "";
    if (j > 0) {
      types += ", ";
      params += ", ";
      args += ", ";
    }
    types += dots + form;
    params += dots + names[j] + ": " + form;
    args += dots + names[j];
  }
  const std::string result = m.result ? gen.Ts(m.result()) : "void";
  return DocComment("  ", m.doc) + "  " + MemberName(m.name) + ": bind<[" + types + "], " + result + ">(" +
         Quote(s.name + "." + m.name) + ", (" + params + ") => [" + args + "]),\n";
}

Result<std::string> ServiceBlock(Generator& gen, const Service& s) {
  std::map<std::string, const Method*> members;
  std::string lines;
  for (const Method& m : s.methods) {
    std::string member = MemberName(m.name);
    auto [it, fresh] = members.emplace(member, &m);
    if (!fresh)
      return Errorf("service {}: methods {} and {} both generate TypeScript name {}", s.name, it->second->name, m.name,
                    GoQuote(member));
    lines += WISP_TRY(MethodLine(gen, s, m));
  }
  return DocComment("", s.doc) + "export const " + s.name + " = {\n" + lines + "} as const;\n\n";
}

Result<std::string> EventsBlock(Generator& gen, const std::vector<Event>& events) {
  std::map<std::string, const Event*> keys;
  std::string lines;
  for (const Event& e : events) {
    std::string key = EventKey(e.name);
    auto [it, fresh] = keys.emplace(key, &e);
    if (!fresh)
      return Errorf("events {} and {} both generate TypeScript name {}", GoQuote(it->second->name), GoQuote(e.name), key);
    lines += DocComment("  ", e.doc) + "  " + key + ": event<" + gen.Ts(e.type()) + ">(" + Quote(e.name) + "),\n";
  }
  return "// ---- Events ----\n\n"
         "/** Events sent by the native side; a page subscribes with `events.name.on(listener)`. */\n"
         "export const events = {\n" +
         lines + "} as const;\n";
}

Status WriteIfChanged(const std::string& path, const std::string& text) {
  const fs::path p = PathOf(path);
  std::error_code ec;
  {
    std::ifstream in(p, std::ios::binary);
    if (in) {
      std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (!in.bad() && old == text) return {};
    }
  }
  // Only the folders made here get 0755; one that is already there keeps its mode.
  if (p.has_parent_path()) {
    std::vector<fs::path> made;
    for (fs::path dir = p.parent_path(); !dir.empty() && !fs::exists(dir, ec); dir = dir.parent_path()) {
      made.push_back(dir);
      if (dir == dir.parent_path()) break;
    }
    fs::create_directories(p.parent_path(), ec);
    if (ec) return Errorf("wisp: cannot create the folder of {}: {}", GoQuote(path), ec.message());
    for (const auto& dir : made) fs::permissions(dir, fs::perms(0755), ec);
  }
  // Beside the target, so the rename stays within one file system.
  auto suffix = RandomBase32(8);
  if (!suffix.ok()) return Errorf("wisp: cannot write {}: {}", GoQuote(path), suffix.Err());
  const fs::path tmp = p.parent_path() / PathOf("." + TextOf(p.filename()) + "." + *suffix + ".tmp");
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) {
      fs::remove(tmp, ec);
      return Errorf("wisp: cannot write {}", GoQuote(TextOf(tmp)));
    }
  }
  fs::permissions(tmp, fs::perms(0644), ec);
  fs::rename(tmp, p, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(tmp, ignored);
    return Errorf("wisp: rename {} {}: {}", GoQuote(TextOf(tmp)), GoQuote(path), ec.message());
  }
  return {};
}

bool HasContent(const Inputs& in) {
  if (!in.events.empty()) return true;
  return std::any_of(in.services.begin(), in.services.end(), [](const auto& s) { return !s->internal; });
}

}  // namespace

Inputs CurrentInputs() { return Inputs{Services().List(), DeclaredEvents()}; }

Result<std::string> GenerateTypeScript(const Inputs& in) {
  WISP_TRY(CheckServices(in));
  std::vector<const Service*> services;
  bool channels = false;
  for (const auto& s : in.services) {
    if (s->internal) continue;
    services.push_back(s.get());
    for (const Method& m : s->methods)
      for (bool c : m.chans) channels = channels || c;
  }
  Generator gen(channels);
  std::string service_text;
  for (const Service* s : services) service_text += WISP_TRY(ServiceBlock(gen, *s));
  std::string events_text;
  if (!in.events.empty()) events_text = WISP_TRY(EventsBlock(gen, in.events));

  std::string out = "// Code generated by `wisp generate`. DO NOT EDIT.\n\n";
  std::vector<std::string> imports;
  if (!services.empty()) imports.push_back("bind");
  if (!in.events.empty()) imports.push_back("event");
  if (channels) imports.push_back("type Channel");
  for (const auto& name : gen.RuntimeTypesUsed()) imports.push_back("type " + name);
  if (!imports.empty()) {
    std::string list;
    for (const auto& item : imports) list += (list.empty() ? "" : ", ") + item;
    out += "import { " + list + " } from \"wisp-runtime\";\n";
  }
  const auto& decls = gen.Declarations();
  if (!decls.empty()) {
    out += "\n// ---- Types ----\n\n";
    for (const auto& [name, text] : decls) out += text + "\n";
  }
  if (!services.empty()) {
    if (decls.empty()) out += "\n";
    out += "// ---- Services ----\n\n" + service_text;
  }
  if (!events_text.empty()) {
    if (decls.empty() && services.empty()) out += "\n";
    out += events_text;
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

Result<std::string> GenerateTypeScript() { return GenerateTypeScript(CurrentInputs()); }

Status WriteTypeScript(const std::string& path, const Inputs& in) {
  if (!HasContent(in)) return {};
  std::string text = WISP_TRY(GenerateTypeScript(in));
  return WriteIfChanged(path, text + "\n");
}

Status WriteTypeScript(const std::string& path) { return WriteTypeScript(path, CurrentInputs()); }

}  // namespace wisp::tsgen
