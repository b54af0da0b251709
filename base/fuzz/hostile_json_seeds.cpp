// Writes the large seed inputs of the JSON and page-message fuzzers into the
// folder given: shapes a hostile page can send that are too big to keep in
// the repository. Each is a page message (so the bridge's fuzzer reaches its
// handlers with it) and valid JSON (so the JSON fuzzer starts from it).
//
//   hostile_json_seeds <folder>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

constexpr size_t kMaxInput = 1 << 20;  // the fuzzers' -max_len

std::string Nested(int levels, bool objects) {
  std::string out;
  for (int i = 0; i < levels; ++i) out += objects ? "{\"a\":" : "[";
  out += "1";
  out.append(levels, objects ? '}' : ']');
  return out;
}

std::string Members(int n) {
  std::string out = "{";
  for (int i = 0; i < n; ++i) out += (i ? ",\"m" : "\"m") + std::to_string(i) + "\":" + std::to_string(i);
  return out + "}";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: hostile_json_seeds <folder>\n");
    return 2;
  }
  const std::string call = R"({"t":"call","id":1,"k":"k","m":"Target.Echo","a":[)";
  const std::string many = Members(40000);
  const std::string big_string = "\"" + std::string(kMaxInput - call.size() - 4, 'x') + "\"";
  const struct {
    const char* name;
    std::string text;
  } seeds[] = {
      {"deep-arrays-call", call + Nested(100000, false) + "]}"},
      {"deep-objects-message", R"({"t":"content-size","w":)" + Nested(100000, true) + "}"},
      {"many-members-message", R"({"t":"theme-color","v":"#fff",)" + many.substr(1)},
      {"many-members-argument", R"({"t":"call","id":2,"k":"k","m":"Target.Fail","a":[)" + many + "]}"},
      {"large-string-argument", call + big_string + "]}"},
  };
  for (const auto& seed : seeds) {
    if (seed.text.size() > kMaxInput) {
      std::fprintf(stderr, "hostile_json_seeds: %s is larger than the fuzzers take\n", seed.name);
      return 1;
    }
    std::ofstream out(std::string(argv[1]) + "/" + seed.name, std::ios::binary);
    out << seed.text;
    if (!out.flush()) {
      std::fprintf(stderr, "hostile_json_seeds: cannot write %s\n", seed.name);
      return 1;
    }
  }
  return 0;
}
