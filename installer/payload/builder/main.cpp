// pello-payload-builder: writes the installer's patch archive, and the
// synthetic game and sample payload source that stand in for the real game.
//
//   pello-payload-builder build --source DIR --script gui-install.ps1 --out patch.zip
//   pello-payload-builder demo-game DIR [--earlier]
//   pello-payload-builder sample-source DIR --zcool-font TTF --jf-font TTF --licences DIR

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "installer/payload/builder/archive.h"
#include "installer/payload/builder/payload_source.h"
#include "installer/payload/builder/synthetic.h"

namespace {

namespace fs = std::filesystem;
using wisp::Errorf;
using wisp::Status;

// Printed on stderr, with exit status 2, for a missing or unknown command.
constexpr const char* kUsage =
    "usage:\n"
    "  pello-payload-builder build --source DIR --script gui-install.ps1 --out patch.zip\n"
    "  pello-payload-builder demo-game DIR [--earlier]\n"
    "  pello-payload-builder sample-source DIR --zcool-font TTF --jf-font TTF --licences DIR\n";

struct Args {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;
  std::vector<std::string> flags;
};

// Starts at argv[2] because argv[1] is the command. Anything not starting with "--" is positional.
// A value is taken from the next argument even if that argument starts with "--". A repeated
// option keeps its last value.
wisp::Result<Args> ParseArgs(int argc, char** argv, const std::vector<std::string>& with_value,
                             const std::vector<std::string>& flags) {
  Args args;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--", 0) != 0) {
      args.positional.push_back(a);
    } else if (std::find(with_value.begin(), with_value.end(), a) != with_value.end()) {
      if (i + 1 >= argc) return Errorf("wisp: {} needs a value", a);
      args.options[a] = argv[++i];
    } else if (std::find(flags.begin(), flags.end(), a) != flags.end()) {
      args.flags.push_back(a);
    } else {
      return Errorf("wisp: unknown option {}", a);
    }
  }
  // Every option that takes a value is required, so a command has no optional valued options.
  for (const auto& name : with_value)
    if (!args.options.count(name)) return Errorf("wisp: {} is required", name);
  return args;
}

// Writes to "<out>.partial" and then renames it, so a failed build leaves any earlier archive at
// `out` as it was.
Status Build(int argc, char** argv) {
  auto args = WISP_TRY(ParseArgs(argc, argv, {"--source", "--script", "--out"}, {}));
  if (!args.positional.empty()) return Errorf("wisp: unexpected argument {}", args.positional[0]);
  auto source = WISP_TRY(wisp::payload::LoadPayloadSource(args.options["--source"]));
  fs::path script_path = args.options["--script"];
  std::error_code ec;
  // Checked before reading, to give a clearer message than a bare read error.
  if (!fs::is_regular_file(script_path, ec))
    return Errorf("wisp: the install script {} is missing; the archive cannot be built without it", script_path.string());
  auto script = WISP_TRY(wisp::payload::ReadFileBytes(script_path));
  auto entries = WISP_TRY(wisp::payload::BuildPayload(source, script));
  fs::path out = args.options["--out"];
  fs::path partial = out;
  partial += ".partial";
  WISP_TRY(wisp::payload::WriteArchive(entries, partial));
  fs::rename(partial, out, ec);
  if (ec) return Errorf("wisp: cannot move the archive into place: {}", ec.message());
  std::printf("wrote %s (%zu entries, %ju bytes)\n", out.string().c_str(), entries.size(),
              static_cast<uintmax_t>(fs::file_size(out)));
  return {};
}

Status DemoGame(int argc, char** argv) {
  auto args = WISP_TRY(ParseArgs(argc, argv, {}, {"--earlier"}));
  if (args.positional.size() != 1) return wisp::Error("wisp: demo-game takes one folder");
  // --earlier is the only flag this command accepts, so any flag at all selects the earlier game
  // state.
  auto state = args.flags.empty() ? wisp::payload::GameState::kUnpatched : wisp::payload::GameState::kEarlier;
  return wisp::payload::WriteDemoGame(args.positional[0], state);
}

Status SampleSource(int argc, char** argv) {
  auto args = WISP_TRY(ParseArgs(argc, argv, {"--zcool-font", "--jf-font", "--licences"}, {}));
  if (args.positional.size() != 1) return wisp::Error("wisp: sample-source takes one folder");
  return wisp::payload::WriteSampleSource(
      args.positional[0], {args.options["--zcool-font"], args.options["--jf-font"], args.options["--licences"]});
}

}  // namespace

int main(int argc, char** argv) {
  // With no command, the empty string matches nothing and usage is printed.
  std::string command = argc > 1 ? argv[1] : "";
  Status status;
  if (command == "build") {
    status = Build(argc, argv);
  } else if (command == "demo-game") {
    status = DemoGame(argc, argv);
  } else if (command == "sample-source") {
    status = SampleSource(argc, argv);
  } else {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // Exit status 1 for a failed command, 2 for bad usage, 0 for success.
  if (!status.ok()) {
    std::fprintf(stderr, "%s\n", status.Err().Text().c_str());
    return 1;
  }
  return 0;
}
