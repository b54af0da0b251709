// The synthetic game files: assemblies shaped like .NET modules (a PE stub,
// IL-like method bodies full of metadata tokens, a string heap, user strings
// and a method table), a Unity-like data file and a small executable.
//
// A patched assembly is the same module recompiled with the localization's
// hooks: some methods rewritten, new methods inserted (which renumbers every
// later method token, as a real recompile does), new member references and
// user strings appended, and the method table shifted. That gives deltas the
// scattered small changes that real assemblies show.

#include <algorithm>
#include <array>
#include <fstream>

#include "base/utf.h"
#include "installer/payload/builder/payload_source.h"
#include "installer/payload/builder/synthetic.h"

namespace wisp::payload {
namespace fs = std::filesystem;
namespace {

class Rng {
 public:
  explicit Rng(std::string_view seed) {
    for (char c : seed) state_ = (state_ ^ static_cast<unsigned char>(c)) * 0x100000001B3ULL;
  }
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(Next() % n); }

 private:
  uint64_t state_ = 0xCBF29CE484222325ULL;
};

void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

constexpr std::array<std::string_view, 24> kWords = {
    "Cow", "Feed", "Player", "Sign", "Road", "Nook", "Dialogue", "Manager", "Controller", "Menu", "Seaside", "Barn",
    "Quest", "Inventory", "Camera", "Audio", "Save", "Load", "Text", "Label", "Farm", "Day", "Weather", "Shop"};
constexpr std::array<std::string_view, 8> kLines = {
    "Welcome to the farm!", "The cow is hungry.", "Start game", "Settings", "Quit",
    "Behind the road there is a nook.", "Saving... do not turn off the game.", "Press any key"};

struct Model {
  std::vector<std::string> methods;     // IL-like bodies
  std::vector<std::string> identifiers;  // string heap
  std::vector<std::string> user_strings;
  uint32_t member_refs = 0;
};

// One method body. Method tokens name methods by index; `renumber` maps an
// old index to the index it has in this build.
std::string MethodBody(Rng& rng, uint32_t method_count, uint32_t member_refs, uint32_t strings) {
  std::string body;
  uint32_t ops = 8 + rng.Below(90);
  body += static_cast<char>(0x13);  // fat header flags
  body += static_cast<char>(0x30);
  body += static_cast<char>(rng.Below(8));
  body += '\0';
  for (uint32_t i = 0; i < ops; ++i) {
    switch (rng.Below(12)) {
      case 0: case 1: body += '\x02'; break;  // ldarg.0
      case 2: body += static_cast<char>(0x06 + rng.Below(4)); break;  // ldloc.n
      case 3: body += static_cast<char>(0x0A + rng.Below(4)); break;  // stloc.n
      case 4: body += static_cast<char>(0x16 + rng.Below(9)); break;  // ldc.i4.n
      case 5: body += '\x28'; Put32(body, 0x06000001 + rng.Below(method_count)); break;  // call methoddef
      case 6: body += '\x6F'; Put32(body, 0x0A000001 + rng.Below(member_refs)); break;  // callvirt memberref
      case 7: body += '\x7B'; Put32(body, 0x04000001 + rng.Below(400)); break;  // ldfld
      case 8: body += '\x72'; Put32(body, 0x70000001 + rng.Below(strings) * 24); break;  // ldstr
      case 9: body += '\x2C'; body += static_cast<char>(rng.Below(40)); break;  // brfalse.s
      case 10: body += '\x8C'; Put32(body, 0x01000001 + rng.Below(120)); break;  // box typeref
      default: body += '\x00'; break;  // nop
    }
  }
  body += '\x2A';  // ret
  return body;
}

// Rewrites every method token in `body` whose index is at or past `from`
// by `by`: what inserting methods before them does to a recompiled module.
void RenumberMethods(std::string& body, uint32_t from, uint32_t by) {
  for (size_t i = 4; i + 4 < body.size(); ++i) {
    if (body[i] != '\x28' || static_cast<unsigned char>(body[i + 4]) != 0x06) continue;
    uint32_t token = 0;
    for (int b = 0; b < 4; ++b) token |= static_cast<uint32_t>(static_cast<unsigned char>(body[i + 1 + b])) << (8 * b);
    uint32_t index = token & 0xFFFFFF;
    if (index >= from) {
      token += by;
      for (int b = 0; b < 4; ++b) body[i + 1 + b] = static_cast<char>((token >> (8 * b)) & 0xFF);
    }
    i += 4;
  }
}

Model BaseModel(std::string_view name, uint32_t methods) {
  Rng rng(name);
  Model m;
  m.member_refs = 300;
  for (uint32_t i = 0; i < methods / 2; ++i) {
    std::string id = std::string(kWords[rng.Below(kWords.size())]) + std::string(kWords[rng.Below(kWords.size())]);
    id += rng.Below(3) == 0 ? "_" + std::string(kWords[rng.Below(kWords.size())]) : "";
    m.identifiers.push_back(rng.Below(2) ? "get_" + id : id);
  }
  for (uint32_t i = 0; i < 160; ++i)
    m.user_strings.push_back(std::string(kLines[rng.Below(kLines.size())]) + " #" + std::to_string(i));
  for (uint32_t i = 0; i < methods; ++i)
    m.methods.push_back(MethodBody(rng, methods, m.member_refs, static_cast<uint32_t>(m.user_strings.size())));
  return m;
}

// The localization's changes to a module; `revision` 2 is an earlier
// release that hooked fewer places.
void Patch(Model& m, std::string_view name, int revision) {
  Rng rng(std::string(name) + (revision == 1 ? "/patch" : "/earlier"));
  uint32_t count = static_cast<uint32_t>(m.methods.size());
  uint32_t rewrites = std::max<uint32_t>(2, count / (revision == 1 ? 40 : 80));
  for (uint32_t i = 0; i < rewrites; ++i) {
    std::string& body = m.methods[rng.Below(count)];
    // A hook: the body now calls the runtime's translation method.
    size_t at = 4 + rng.Below(static_cast<uint32_t>(body.size() - 5));
    std::string hook = "\x02\x6F";
    Put32(hook, 0x0A000001 + m.member_refs + rng.Below(6));
    body.insert(at, hook);
  }
  uint32_t inserted = revision == 1 ? 24 : 12;
  m.member_refs += 6;
  for (uint32_t i = 0; i < inserted; ++i) {
    uint32_t at = rng.Below(static_cast<uint32_t>(m.methods.size()));
    for (auto& body : m.methods) RenumberMethods(body, at + 1, 1);
    m.methods.insert(m.methods.begin() + at,
                     MethodBody(rng, static_cast<uint32_t>(m.methods.size()), m.member_refs,
                                static_cast<uint32_t>(m.user_strings.size())));
  }
  m.identifiers.push_back("PelloLocalization");
  m.identifiers.push_back("Translate");
  m.identifiers.push_back(revision == 1 ? "LoadSignAtlas" : "LoadSigns");
  m.user_strings.push_back("Pello-简繁汉化");
}

std::string Serialize(std::string_view name, const Model& m) {
  std::string out = "MZ";
  out.resize(0x3C, '\0');
  Put32(out, 0x80);
  out += "\x0E\x1F\xBA\x0E";
  out += "This program cannot be run in DOS mode.\r\r\n$";
  out.resize(0x80, '\0');
  out += std::string("PE\0\0", 4);
  out += "\x64\x86\x03\x00";  // x86-64, three sections
  out.resize(0x200, '\0');

  std::vector<uint32_t> rvas;
  std::string text;
  for (const auto& body : m.methods) {
    while (text.size() % 4) text += '\0';
    rvas.push_back(0x2050 + static_cast<uint32_t>(text.size()));
    text += body;
  }
  out += text;
  while (out.size() % 512) out += '\0';

  out += "BSJB";
  Put32(out, 0x00010001);
  out += std::string("v4.0.30319\0\0", 12);
  out += "#Strings";
  out += '\0';
  out += name;
  out += '\0';
  for (const auto& id : m.identifiers) {
    out += id;
    out += '\0';
  }
  out += "#US";
  out += '\0';
  for (const auto& s : m.user_strings) {
    std::u16string wide = ToUTF16(s);
    out += static_cast<char>(wide.size() * 2 + 1);
    for (char16_t c : wide) {
      out += static_cast<char>(c & 0xFF);
      out += static_cast<char>(c >> 8);
    }
    out += '\0';
  }
  out += "#~";
  out += '\0';
  Put32(out, m.member_refs);
  for (size_t i = 0; i < rvas.size(); ++i) {
    Put32(out, rvas[i]);
    Put32(out, 0x00960000 | static_cast<uint32_t>(i % 7));  // flags and impl flags
    Put32(out, static_cast<uint32_t>(i * 5 % 9000));        // name index
  }
  while (out.size() % 512) out += '\0';
  return out;
}

}  // namespace

std::string SyntheticAssembly(std::string_view name, int revision) {
  uint32_t methods = name == "Assembly-CSharp.dll" ? 3200 : 2000;
  Model m = BaseModel(name, methods);
  if (revision != 0) Patch(m, name, revision);
  return Serialize(name, m);
}

std::string SyntheticRuntime(int revision) {
  Model m = BaseModel(revision == 1 ? "PelloLocalization.dll" : "PelloLocalization.dll/earlier", 300);
  m.identifiers.push_back("PelloLocalization");
  return Serialize("PelloLocalization.dll", m);
}

std::string SyntheticDataFile() {
  Rng rng("data.unity3d");
  std::string out = std::string("UnityFS\0", 8);
  Put32(out, 0x08000000);
  out += std::string("5.x.x\0" "2021.3.16f1\0", 18);
  // Compressed blocks look like noise; a few readable asset names between them.
  for (int block = 0; block < 40; ++block) {
    out += "CAB-" + std::to_string(block) + std::string(1, '\0');
    for (int i = 0; i < 2000; ++i) Put32(out, static_cast<uint32_t>(rng.Next()));
  }
  return out;
}

std::string SyntheticExecutable() {
  std::string out = "MZ";
  out.resize(0x3C, '\0');
  Put32(out, 0x80);
  out += "This program cannot be run in DOS mode.\r\r\n$";
  out.resize(0x80, '\0');
  out += std::string("PE\0\0\x64\x86", 6);
  out += "UnityPlayer.dll PelloRezozaze";
  out.resize(16384, '\0');
  return out;
}

Status WriteDemoGame(const fs::path& dir, GameState state) {
  int revision = state == GameState::kUnpatched ? 0 : 2;
  fs::path data = dir / "PelloRezozaze_Data";
  fs::path managed = data / "Managed";
  WISP_TRY(WriteFileBytes(dir / "PelloRezozaze.exe", SyntheticExecutable()));
  WISP_TRY(WriteFileBytes(data / "data.unity3d", SyntheticDataFile()));
  for (auto name : kAssemblies) WISP_TRY(WriteFileBytes(managed / std::string(name), SyntheticAssembly(name, revision)));
  std::error_code ec;
  if (state == GameState::kEarlier) {
    // The earlier release kept the unpatched assemblies in its backup folder.
    WISP_TRY(WriteFileBytes(managed / std::string(kRuntimeName), SyntheticRuntime(2)));
    fs::path backup = dir / fs::path(u8"Pello-简繁汉化") / ("backup-" + std::to_string(kSampleBuild));
    for (auto name : kAssemblies) WISP_TRY(WriteFileBytes(backup / std::string(name), SyntheticAssembly(name, 0)));
  } else {
    fs::remove(managed / std::string(kRuntimeName), ec);
  }
  return {};
}

}  // namespace wisp::payload
