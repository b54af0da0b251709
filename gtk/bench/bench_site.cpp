/*
 * Builds, from disk and once, the site the bench programs serve, as a map from path to bytes: the
 * installer page with a bench script tag added after app.js, its script and style, the two fonts
 * under their base names, the bench script wrapped to wait for the page, and a 50 MiB body. The
 * other helpers pick a MIME type from a path's suffix, read the monotonic clock in nanoseconds,
 * and sum the PSS of a process and its descendants from /proc.
 */
#include "gtk/bench/bench_site.h"

#include <dirent.h>
#include <time.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace wisp::bench {

namespace {

// A file that cannot be opened yields an empty string, not an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The text after the last slash, or the whole path when it has none, since npos + 1 wraps to 0:
// fonts/a.ttf gives a.ttf.
std::string Base(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

}  // namespace

std::map<std::string, std::string> LoadSite(const std::string& web, const std::string& kuaile,
                                            const std::string& huninn, const std::string& script) {
  std::map<std::string, std::string> site;
  std::string index = ReadFile(web + "/index.html");
  const std::string tag = "<script src=\"app.js\" defer></script>";
  auto at = index.find(tag);
  // The tag goes right after the app.js tag, so the deferred bench.js runs after app.js. If that
  // tag is missing, the page is left as it is and never loads bench.js.
  if (at != std::string::npos) index.insert(at + tag.size(), "\n<script src=\"bench.js\" defer></script>");
  site["index.html"] = index;
  site["app.js"] = ReadFile(web + "/app.js");
  site["style.css"] = ReadFile(web + "/style.css");
  site[Base(kuaile)] = ReadFile(kuaile);
  site[Base(huninn)] = ReadFile(huninn);
  // bench.js waits until the page's own Init has answered.
  site["bench.js"] =
      "addEventListener('load', () => { const t = setInterval(() => {"
      " if (document.getElementById('apply').disabled) return; clearInterval(t);\n" +
      ReadFile(script) + "\n}, 20); });";
  // 50u << 20 is 52428800 bytes, all 'w'.
  site["big.bin"] = std::string(50u << 20, 'w');
  return site;
}

std::string ContentType(const std::string& path) {
  auto ends = [&](const char* s) { return path.size() >= strlen(s) && path.compare(path.size() - strlen(s), strlen(s), s) == 0; };
  if (ends(".html")) return "text/html; charset=utf-8";
  if (ends(".js")) return "text/javascript; charset=utf-8";
  if (ends(".css")) return "text/css; charset=utf-8";
  if (ends(".ttf")) return "font/ttf";
  return "application/octet-stream";
}

long long MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

long long TreePssKb(int pid) {
  // Children of every process, from /proc/*/stat.
  std::map<int, std::vector<int>> children;
  if (DIR* d = opendir("/proc")) {
    while (dirent* e = readdir(d)) {
      // Entries that are not numbers, such as self, give 0 from atoi and are skipped.
      int p = atoi(e->d_name);
      if (p <= 0) continue;
      std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
      std::string line;
      std::getline(stat, line);
      // The command name in parentheses may itself hold spaces or parentheses, so the last ')' is
      // used, and the state and parent id are read after it.
      auto close = line.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream rest(line.substr(close + 2));
      std::string state;
      int ppid = 0;
      rest >> state >> ppid;
      children[ppid].push_back(p);
    }
    closedir(d);
  }
  long long total = 0;
  std::vector<int> todo{pid};
  while (!todo.empty()) {
    int p = todo.back();
    todo.pop_back();
    std::ifstream rollup("/proc/" + std::to_string(p) + "/smaps_rollup");
    std::string key;
    long long kb = 0;
    std::string unit;
    // A process whose smaps_rollup cannot be read adds nothing, but its children are still queued.
    while (rollup >> key) {
      if (key == "Pss:") {
        rollup >> kb >> unit;
        total += kb;
        break;
      }
    }
    for (int c : children[p]) todo.push_back(c);
  }
  return total;
}

}  // namespace wisp::bench
