#pragma once
// The installer service: the three operations the installer page calls by
// name (Installer.Init, Installer.Apply, Installer.OpenRelease).
//
// Apply unpacks the patch archive carried in the executable into a fresh
// temporary folder and runs its "gui-install.ps1" with Windows PowerShell
// against the game folder; the outcome becomes a short problem code
// (installer/problem.h) that the page turns into a message.
//
// Each page call runs on a worker thread of its own; Apply blocks for as long
// as the script runs. `busy` lets exactly one Apply run at a time; the quit
// and close vetoes on the UI thread ask RefuseToClose, which reads it.

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "base/json.h"
#include "base/result.h"
#include "base/utf_path.h"
#include "installer/link_opener.h"

namespace wisp::installer {

inline constexpr std::string_view kGameExecutable = "PelloRezozaze.exe";
inline constexpr std::string_view kReleaseLinkFile = "Pello-发布链接.txt";
inline constexpr size_t kMaxReleaseLinkFile = 4096;
inline constexpr std::string_view kTempPrefix = "pello-patch-";
inline constexpr std::string_view kInstallScript = "gui-install.ps1";
inline constexpr std::string_view kLogFile = "Pello-Installer.log";

// The release page opened when no release-link file beside the program
// overrides it (set at build time).
std::string DefaultReleaseLink();

// Writes "<error text>\n<output>" to "Pello-Installer.log" in `temp_folder`
// with mode 0600, replacing an earlier log. Failures are ignored.
void WriteInstallerLog(const std::filesystem::path& temp_folder, std::string_view output, const Error& error);

class Installer {
 public:
  // `root`: the game folder (the executable's folder). `archive`: the patch
  // archive, which must outlive the installer. `opener`: opens the release
  // link. `temp_folder`: where the patch is unpacked and the log is written.
  Installer(std::filesystem::path root, bool restore, std::string_view archive, LinkOpener& opener,
            std::filesystem::path temp_folder = {}, std::string default_link = DefaultReleaseLink());

  // {"restore": bool, "release": bool}: the mode, and whether a release link
  // can be opened.
  json::Value Init();
  // Installs with the chosen cow name ("pello" or "tuffa"), or restores in
  // restore mode (the name is then ignored). Returns a problem code.
  std::string Apply(std::string name);
  // Opens the release page in the user's browser. Returns a problem code.
  std::string OpenRelease();

  // Asked by the close and quit vetoes on the UI thread: true while an Apply
  // holds the service, and the close or quit must be refused. Otherwise the
  // answer is false and the service takes no Apply from then on ("busy"): an
  // Apply the page sent just before the window closed reaches its worker
  // thread after the close went through, and must not start an install that
  // no window shows and whose `busy` would then veto the quit for good.
  bool RefuseToClose();

  const std::filesystem::path root;
  const bool restore;
  std::atomic<bool> busy{false};

 private:
  friend class InstallerTestPeer;

  std::string ReleaseLink() const;
  std::pair<std::string, Status> RunPatch(const std::filesystem::path& root, bool restore, const std::string& name);
  Status ExtractPatch(const std::filesystem::path& folder, std::string_view choice);
  Status ExtractFile(std::string_view content, const std::filesystem::path& path);
  void WriteLog(const std::string& output, const Error& error);

  // Orders Apply's start against RefuseToClose: either the close sees `busy`
  // or Apply sees `closed_`, never neither.
  std::mutex close_gate_;
  bool closed_ = false;

  std::string_view archive_;
  LinkOpener& opener_;
  std::filesystem::path temp_folder_;
  std::string default_link_;
};

}  // namespace wisp::installer
