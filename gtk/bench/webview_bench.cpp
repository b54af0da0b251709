// webview_bench: the wisp stack (GTK backend, core, bridge, app-scheme serving)
// beside a plain WebKitGTK program written for the bench, in one run.
//
// Both programs show the installer page from the same in-memory files. Figures
// (medians of --runs runs, each run a fresh process):
//   start       process start to the page's first Installer.Init reaching native code
//   PSS idle    proportional set size of the program and its web processes, 2 s after that
//   1k / 10k    sequential bridge round trips (each call awaits the previous)
//   burst 10k   10,000 calls issued at once, until the last reply
//   50 MB       one fetch of a 50 MB body over the program's scheme
// and, beside each, wisp's figure over the plain program's.
//
// usage: webview_bench --web DIR --kuaile TTF --huninn TTF --script page_bench.js [--runs N]
// Needs a display (run it under tests/e2e/xvfb-run.sh).

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "gtk/bench/bench_site.h"

namespace wisp::bench {
int RunRaw(std::map<std::string, std::string> site, long long t0);
int RunWisp(std::map<std::string, std::string> site, long long t0);
}  // namespace wisp::bench

namespace {

std::string Arg(int argc, char** argv, const char* name, const char* fallback = "") {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], name) == 0) return argv[i + 1];
  }
  return fallback;
}

// Runs one child program and returns its one JSON line.
nlohmann::json RunChild(const std::string& mode, int argc, char** argv) {
  int out[2];
  if (pipe(out) != 0) return {};
  std::string t0 = std::to_string(wisp::bench::MonotonicNs());
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    std::vector<std::string> args{"/proc/self/exe", "--child", mode, "--t0", t0};
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    std::vector<char*> cargs;
    for (auto& a : args) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    execv("/proc/self/exe", cargs.data());
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  auto line = text.substr(0, text.find('\n'));
  auto parsed = nlohmann::json::parse(line, nullptr, false);
  return parsed.is_discarded() ? nlohmann::json{} : parsed;
}

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string child = Arg(argc, argv, "--child");
  if (!child.empty()) {
    long long t0 = std::stoll(Arg(argc, argv, "--t0", "0"));
    auto site = wisp::bench::LoadSite(Arg(argc, argv, "--web"), Arg(argc, argv, "--kuaile"),
                                      Arg(argc, argv, "--huninn"), Arg(argc, argv, "--script"));
    return child == "raw" ? wisp::bench::RunRaw(std::move(site), t0) : wisp::bench::RunWisp(std::move(site), t0);
  }
  int runs = std::max(1, std::atoi(Arg(argc, argv, "--runs", "3").c_str()));
  const char* keys[] = {"start_ms", "pss_kb", "seq1k_ms", "seq10k_ms", "burst10k_ms", "fetch50mb_ms"};
  const char* names[] = {"start to first Installer.Init (ms)", "PSS at idle, all processes (MiB)",
                         "1,000 sequential calls (ms)", "10,000 sequential calls (ms)",
                         "burst of 10,000 calls (ms)", "50 MB over the scheme (ms)"};
  std::map<std::string, std::map<std::string, std::vector<double>>> figures;
  for (int r = 0; r < runs; ++r) {
    for (const char* mode : {"raw", "wisp"}) {
      auto result = RunChild(mode, argc, argv);
      if (result.empty()) {
        std::fprintf(stderr, "webview_bench: the %s program gave no figures (run %d)\n", mode, r + 1);
        continue;
      }
      for (const char* k : keys) {
        if (result.contains(k)) figures[mode][k].push_back(result[k].get<double>());
      }
    }
  }
  // The ratio is the figure to compare between builds: the machine's load moves
  // both programs of one run alike.
  std::printf("%-38s %14s %14s %12s\n", "median of runs", "raw WebKitGTK", "wisp", "wisp/raw");
  for (size_t i = 0; i < std::size(keys); ++i) {
    double raw = Median(figures["raw"][keys[i]]);
    double wisp = Median(figures["wisp"][keys[i]]);
    if (std::strcmp(keys[i], "pss_kb") == 0) {
      raw /= 1024;
      wisp /= 1024;
    }
    std::printf("%-38s %14.1f %14.1f %12.2f\n", names[i], raw, wisp, raw > 0 ? wisp / raw : 0.0);
  }
  std::printf("(%d runs each)\n", runs);
  return 0;
}
