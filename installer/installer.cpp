/*
 * Serves the installer page's calls. Init reports the mode and whether a release link is usable,
 * and OpenRelease hands that link to the LinkOpener. Apply checks the name, claims `busy`, checks
 * the game folder, runs the patch and classifies a failure from the script's output after logging
 * it. Apply and RefuseToClose meet under close_gate_, and once Apply has claimed `busy`, a scope
 * guard clears it on every return.
 */
#include "installer/installer.h"

#include <system_error>

#include "base/scope_guard.h"
#include "installer/files.h"
#include "installer/problem.h"
#include "installer/release_link.h"

#ifndef WISP_RELEASE_LINK
#error "WISP_RELEASE_LINK must be defined by the build"
#endif

namespace wisp::installer {

namespace fs = std::filesystem;

std::string DefaultReleaseLink() { return WISP_RELEASE_LINK; }

// The log holds the error text, a newline, then the script output as given; the result of the
// write is dropped.
void WriteInstallerLog(const fs::path& temp_folder, std::string_view output, const Error& error) {
  std::string text = error.Text() + "\n";
  text.append(output);
  (void)ReplaceFileSafely(temp_folder / PathOf(kLogFile), text);
}

// An empty temp_folder falls back to the user's temporary folder.
Installer::Installer(fs::path root, bool restore, std::string_view archive, LinkOpener& opener, fs::path temp_folder,
                     std::string default_link)
    : root(std::move(root)),
      restore(restore),
      archive_(archive),
      opener_(opener),
      temp_folder_(temp_folder.empty() ? UserTempFolder() : std::move(temp_folder)),
      default_link_(std::move(default_link)) {}

json::Value Installer::Init() {
  json::Value v = json::Value::object();
  v["restore"] = restore;
  v["release"] = !ReleaseLink().empty();
  return v;
}

std::string Installer::OpenRelease() {
  const std::string link = ReleaseLink();
  if (link.empty()) return std::string(kPending);
  if (!opener_.OpenExternal(link).ok()) return std::string(kLinkError);
  return std::string(kOK);
}

std::string Installer::ReleaseLink() const {
  std::string candidate = default_link_;
  // One byte past the limit tells an over-long file from a full one.
  auto content = ReadFilePrefix(root / PathOf(kReleaseLinkFile), kMaxReleaseLinkFile + 1);
  // Any file that can be read and is at most kMaxReleaseLinkFile bytes replaces the build's link,
  // even when its text holds no usable link. AcceptReleaseLink then yields an empty string, which
  // OpenRelease answers with kPending.
  if (content.ok() && content->size() <= kMaxReleaseLinkFile) candidate = ReleaseLinkCandidate(*content);
  return AcceptReleaseLink(candidate);
}

std::string Installer::Apply(std::string name) {
  // The name is checked before busy, so a bad name never touches the flag; in restore mode any
  // name passes.
  if (!restore && name != "pello" && name != "tuffa") return std::string(kChooseName);
  {
    std::lock_guard<std::mutex> lock(close_gate_);
    bool idle = false;
    // busy is claimed only when it was false; a refused call leaves it as it is, and no guard is
    // made for it.
    if (closed_ || !busy.compare_exchange_strong(idle, true)) return std::string(kBusy);
  }
  ScopeGuard clear_busy([this] { busy.store(false); });

  std::error_code ec;
  // fs::status follows links, so a link to the executable passes. A folder, a dangling link or no
  // entry at all gives kWrongFolder.
  const fs::file_status exe = fs::status(root / PathOf(kGameExecutable), ec);
  if (ec || !fs::is_regular_file(exe)) return std::string(kWrongFolder);

  auto [output, error] = RunPatch(root, restore, name);
  if (error.ok()) return std::string(kOK);
  WriteLog(output, error.Err());
  return ClassifyFailure(output);
}

bool Installer::RefuseToClose() {
  std::lock_guard<std::mutex> lock(close_gate_);
  if (busy.load()) return true;
  closed_ = true;
  return false;
}

void Installer::WriteLog(const std::string& output, const Error& error) {
  WriteInstallerLog(temp_folder_, output, error);
}

}  // namespace wisp::installer
