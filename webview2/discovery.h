#pragma once
// Finding the Microsoft Edge WebView2 Runtime on a machine.
//
// The rules only read three things from the machine: an environment variable,
// a registry string in the 32-bit view, and whether a file exists. They are
// given as a `Source`, so the Windows backend passes the real registry and the
// tests pass a table.
//
// Any thread; pure functions over the source.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace wisp::webview2 {

enum class Root { kLocalMachine, kCurrentUser };

// What discovery reads from the machine.
class Source {
 public:
  virtual ~Source() = default;
  // One environment variable; empty when unset.
  virtual std::string Env(std::string_view name) = 0;
  // A string value of `key` under `root`, read in the 32-bit registry view
  // (where the runtime's updater writes); none when the key or value is missing.
  virtual std::optional<std::string> RegistryString(Root root, std::string_view key, std::string_view value) = 0;
  virtual bool FileExists(std::string_view path) = 0;
};

// The updater's client identifiers of the runtime, in the order they are
// searched: stable, beta, dev, canary.
inline constexpr std::array<std::string_view, 4> kChannels = {
    "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}",
    "{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}",
    "{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}",
    "{65C35B14-6C1D-4122-AC46-7148CC9D6497}",
};
inline constexpr std::string_view kClientStateKey = "SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\";
inline constexpr std::string_view kFolderValue = "EBWebView";
inline constexpr std::string_view kFolderVariable = "WEBVIEW2_BROWSER_EXECUTABLE_FOLDER";
inline constexpr std::string_view kBrowserExe = "msedgewebview2.exe";
// The client DLL relative to a runtime folder.
inline constexpr std::string_view kClientDLLPath = "EBWebView\\x64\\EmbeddedBrowserWebView.dll";

// Where a player gets the runtime (a build setting).
std::string_view DownloadLink();

struct Runtime {
  std::string Folder;
  bool FromVariable = false;  // named by WEBVIEW2_BROWSER_EXECUTABLE_FOLDER
};

// The runtime folder to use: the variable's folder when it is set (the
// registry is then not read at all), else the best registered one. The error
// texts are meant for a player; callers add the "wisp: " prefix.
Result<Runtime> Find(Source& source);

// The client DLL of a runtime folder, or empty when the folder lacks it.
std::string ClientDLL(std::string_view folder, Source& source);

// Joins Windows path elements with one backslash.
std::string JoinPath(std::string_view folder, std::string_view name);

// A runtime version: the numbers of a dot-separated decimal text; empty when
// the text is not one ("", "1..2", "1.x", a number too large).
std::vector<uint64_t> ParseVersion(std::string_view text);
// Compares number by number, a missing number counting as 0: <0, 0 or >0.
int CompareVersions(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b);
// The version of a runtime folder: its last path element, parsed.
std::vector<uint64_t> FolderVersion(std::string_view folder);

}  // namespace wisp::webview2
