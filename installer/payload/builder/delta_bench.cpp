// delta_bench OLD NEW [OLD NEW ...]
//
// Encodes each pair with our PLD1 encoder (the delta Deflated as the archive
// stores it) and with `xdelta3 -9 -e -s` and `bsdiff`, and prints the sizes
// and encode times side by side. The goal is a Deflated PLD1 no larger than
// xdelta3's output. Not part of the test run: `bench.sh` fetches real pairs.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "installer/payload/builder/delta.h"
#include "installer/zip/zip_writer.h"

// posix_spawnp takes the environment explicitly; the child is given this process's own
// environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a program without a shell; returns its exit status, or -1.
int Run(const std::vector<std::string>& argv) {
  // The pointers point into `argv`'s strings, which stay alive until the spawn returns. The list
  // must end with a null.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's stdout and stderr both go to /dev/null so the tools' own messages do not break up
  // the table.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // The `p` form searches PATH for args[0], so the tools are found by name.
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  // Spawn failure, wait failure and death by a signal all come back as -1, which callers treat
  // like any nonzero exit.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A byte count of -1 marks a run that produced nothing; Cell prints it as "(failed)".
struct Figure {
  long long bytes = -1;
  double ms = 0;
};

Figure External(const std::vector<std::string>& argv, const fs::path& out) {
  // Removing the output first keeps a file left over from the previous pair from being counted as
  // this run's result.
  fs::remove(out);
  auto start = Clock::now();
  int rc = Run(argv);
  // The time covers process start-up as well as the tool's work.
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (rc != 0 || !fs::exists(out)) return {};
  return {static_cast<long long>(fs::file_size(out)), ms};
}

std::string Cell(const Figure& f) {
  char buf[64];
  if (f.bytes < 0) return "      (failed)";
  std::snprintf(buf, sizeof buf, "%9lld %7.0fms", f.bytes, f.ms);
  return buf;
}

}  // namespace

// Arguments come in old/new pairs, so an odd count or a lone path prints usage and exits with 2.
int main(int argc, char** argv) {
  if (argc < 3 || (argc - 1) % 2 != 0) {
    std::fprintf(stderr, "usage: delta_bench OLD NEW [OLD NEW ...]\n");
    return 2;
  }
  // The process id in the folder name keeps runs started side by side from sharing output files.
  fs::path tmp = fs::temp_directory_path() / ("pello-delta-bench-" + std::to_string(getpid()));
  fs::create_directories(tmp);
  std::printf("%-40s %9s %9s | %-18s %-18s | %-18s | %-18s\n", "pair", "old", "new", "PLD1 raw", "PLD1 deflated",
              "xdelta3 -9", "bsdiff");
  int worse = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string old_bytes = ReadAll(argv[i]);
    std::string new_bytes = ReadAll(argv[i + 1]);
    auto start = Clock::now();
    auto delta = wisp::payload::EncodeDelta(old_bytes, new_bytes);
    double encode_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // One failed encode stops the whole run with exit status 1, since there is no PLD1 size to
    // compare for that pair.
    if (!delta.ok()) {
      std::fprintf(stderr, "%s\n", delta.Err().Text().c_str());
      return 1;
    }
    start = Clock::now();
    // Level 9 raw Deflate is how the archive stores the delta, so this is the size that actually
    // ships.
    auto deflated = wisp::zip::DeflateRaw(*delta, 9);
    double deflate_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!deflated.ok()) return 1;
    Figure raw{static_cast<long long>(delta->size()), encode_ms};
    // The deflated figure's time is encode plus deflate, which is the full cost of producing the
    // stored form.
    Figure ours{static_cast<long long>(deflated->size()), encode_ms + deflate_ms};
    Figure xd = External({"xdelta3", "-9", "-e", "-f", "-s", argv[i], argv[i + 1], (tmp / "x.vcdiff").string()},
                         tmp / "x.vcdiff");
    Figure bs = External({"bsdiff", argv[i], argv[i + 1], (tmp / "b.bsdiff").string()}, tmp / "b.bsdiff");
    // Naming a pair by its parent folder and file name tells apart pairs whose files share a name.
    std::string name = fs::path(argv[i + 1]).parent_path().filename().string() + "/" +
                       fs::path(argv[i + 1]).filename().string();
    std::printf("%-40s %9zu %9zu | %s %s | %s | %s\n", name.substr(0, 40).c_str(), old_bytes.size(), new_bytes.size(),
                Cell(raw).c_str(), Cell(ours).c_str(), Cell(xd).c_str(), Cell(bs).c_str());
    // A pair counts as worse only when the external encoder succeeded and the deflated PLD1 is
    // strictly larger.
    if (xd.bytes >= 0 && ours.bytes > xd.bytes) ++worse;
  }
  fs::remove_all(tmp);
  std::printf("PLD1 deflated larger than xdelta3 in %d of %d pairs\n", worse, (argc - 1) / 2);
  return 0;
}
