/*
 * Decides which WebView2 runtime folder to load: a set environment variable overrides everything,
 * otherwise the updater's registry entries are scanned channel by channel. Find reads the machine
 * only through the given Source, tests folders with JoinPath and ClientDLL, and ranks them with
 * FolderVersion, ParseVersion and CompareVersions. No function keeps state between calls.
 */
#include "webview2/discovery.h"

#include <limits>

namespace wisp::webview2 {

#ifndef WISP_WEBVIEW2_DOWNLOAD_LINK
#error "WISP_WEBVIEW2_DOWNLOAD_LINK is set by webview2/CMakeLists.txt"
#endif

// The text comes from a compile-time definition; building without it stops at the #error above.
std::string_view DownloadLink() { return WISP_WEBVIEW2_DOWNLOAD_LINK; }

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string_view TrimTrailingSeparators(std::string_view path) {
  while (!path.empty() && IsSeparator(path.back())) path.remove_suffix(1);
  return path;
}

}  // namespace

// Trailing slashes or backslashes on folder are dropped before one backslash is added:
// "C:\rt\120.0\" and "EBWebView" give "C:\rt\120.0\EBWebView"; an empty folder gives a leading
// backslash.
std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string out(TrimTrailingSeparators(folder));
  out += '\\';
  out += name;
  return out;
}

std::string ClientDLL(std::string_view folder, Source& source) {
  std::string dll = JoinPath(folder, kClientDLLPath);
  return source.FileExists(dll) ? dll : std::string();
}

std::vector<uint64_t> ParseVersion(std::string_view text) {
  std::vector<uint64_t> numbers;
  size_t start = 0;
  while (true) {
    size_t end = text.find('.', start);
    std::string_view part = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // An empty part rejects the whole text, which covers "", "1..2", "1." and ".1".
    if (part.empty()) return {};
    uint64_t value = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return {};
      uint64_t digit = static_cast<uint64_t>(c - '0');
      // Rejects before value * 10 + digit can wrap: after 1844674407370955161 a final 6 meets the
      // bound (max - 6) / 10 = 1844674407370955160 and is refused, while a final 5 is accepted.
      if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) return {};
      value = value * 10 + digit;
    }
    numbers.push_back(value);
    if (end == std::string_view::npos) return numbers;
    start = end + 1;
  }
}

int CompareVersions(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b) {
  // Runs to the longer length, padding the shorter with zeros, so {1, 2} equals {1, 2, 0} and an
  // empty vector equals {0}.
  for (size_t i = 0; i < a.size() || i < b.size(); ++i) {
    uint64_t x = i < a.size() ? a[i] : 0;
    uint64_t y = i < b.size() ? b[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

std::vector<uint64_t> FolderVersion(std::string_view folder) {
  folder = TrimTrailingSeparators(folder);
  size_t slash = folder.find_last_of("\\/");
  // A name such as "Application" yields an empty version, which ranks like 0.
  return ParseVersion(slash == std::string_view::npos ? folder : folder.substr(slash + 1));
}

Result<Runtime> Find(Source& source) {
  std::string variable = source.Env(kFolderVariable);
  if (!variable.empty()) {
    // Unlike registered folders, the variable's folder must hold both the browser executable and
    // the client DLL, and a failed check returns an error rather than falling back to the
    // registry.
    if (source.FileExists(JoinPath(variable, kBrowserExe)) && !ClientDLL(variable, source).empty()) {
      return Runtime{variable, true};
    }
    return Errorf("{}={} holds no WebView2 Runtime: no {}, or no {}", kFolderVariable, variable, kBrowserExe,
                  kClientDLLPath);
  }

  std::string incomplete;  // the first registered folder without the runtime's files
  for (std::string_view channel : kChannels) {
    std::string key = std::string(kClientStateKey) + std::string(channel);
    std::optional<std::string> best;
    std::vector<uint64_t> best_version;
    for (Root root : {Root::kLocalMachine, Root::kCurrentUser}) {
      std::optional<std::string> folder = source.RegistryString(root, key, kFolderValue);
      // Missing and empty values are skipped alike and are not reported as incomplete.
      if (!folder || folder->empty()) continue;
      if (ClientDLL(*folder, source).empty()) {
        if (incomplete.empty()) incomplete = *folder;
        continue;
      }
      std::vector<uint64_t> version = FolderVersion(*folder);
      // Strictly higher only: on a tie the machine-wide install, read first, stays.
      if (!best || CompareVersions(version, best_version) > 0) {
        best = std::move(folder);
        best_version = std::move(version);
      }
    }
    // A usable runtime of an earlier channel wins over any version of a later one.
    if (best) return Runtime{std::move(*best), false};
  }
  if (!incomplete.empty()) {
    return Errorf("the WebView2 Runtime registered at {} is missing or incomplete; reinstall it from {}", incomplete,
                  DownloadLink());
  }
  return Errorf("the Microsoft Edge WebView2 Runtime is not installed; get it from {}", DownloadLink());
}

}  // namespace wisp::webview2
