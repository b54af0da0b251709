/*
 * Fills PathBases on POSIX from the process and environment, falling back to $HOME for the XDG
 * folders and to /tmp for TMPDIR. CreateAppFolder walks the path one component at a time so it can
 * tell which folders it made and give only those mode 0755.
 */
#include "base/env.h"
#include "core/app/args.h"
#include "core/app/paths.h"
#include "core/app/paths_os.h"

namespace fs = std::filesystem;

namespace wisp {

PathBases CurrentPathBases() {
  PathBases b;
  b.exe = ExecutablePath();
  b.working_folder = WorkingFolder();
  b.home = GetEnv("HOME");
  // An empty $HOME leaves home empty and records why, which DefaultPath then reports.
  if (b.home.empty()) b.home_error = "$HOME is not defined";
  b.temp = GetEnv("TMPDIR");
  if (b.temp.empty()) b.temp = "/tmp";
  b.app_data = GetEnv("XDG_CONFIG_HOME");
  // A relative XDG value is treated like an unset one and replaced by $HOME/.config, or left empty
  // with an error when $HOME is missing too.
  if (b.app_data.empty() || !fs::path(b.app_data).is_absolute()) {
    b.app_data = b.home.empty() ? "" : b.home + "/.config";
    if (b.home.empty()) b.app_data_error = "neither $XDG_CONFIG_HOME nor $HOME are defined";
  }
  b.local_app_data = GetEnv("XDG_CACHE_HOME");
  if (b.local_app_data.empty() || !fs::path(b.local_app_data).is_absolute()) {
    b.local_app_data = b.home.empty() ? "" : b.home + "/.cache";
    if (b.home.empty()) b.local_app_data_error = "neither $XDG_CACHE_HOME nor $HOME are defined";
  }
  return b;
}

namespace internal {

// Only the folders made here get 0755: a folder that is already there keeps
// the mode its owner gave it (a 0700 folder stays private).
std::error_code CreateAppFolder(const fs::path& path) {
  std::error_code ec;
  fs::path built;
  // Iterating a path yields its components; create_directory returns false for a folder that
  // already exists, which is skipped so its mode stays.
  for (const fs::path& part : path) {
    built /= part;
    bool made = fs::create_directory(built, ec);
    if (ec) break;
    if (!made) continue;
    // Set explicitly because create_directory's mode is reduced by the process umask; under umask
    // 077 a new folder would otherwise be 0700.
    fs::permissions(built, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec, ec);
    if (ec) break;
  }
  return ec;
}

}  // namespace internal
}  // namespace wisp
