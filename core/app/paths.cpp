/*
 * Resolves the named application folders from a PathBases snapshot. DefaultPath checks the fixed
 * names first, then the table of home folders, then "resources"; only userData, logs and cache are
 * created, through the per-OS CreateAppFolder, and the others are returned as built without
 * touching the disk. Base turns an empty base into its recorded error.
 */
#include "core/app/paths.h"

#include <array>

#include "base/quote.h"
#include "core/app/dev_mode.h"
#include "core/app/paths_os.h"

namespace fs = std::filesystem;

namespace wisp {
namespace {

// Makes the folder and its missing parents; on failure the error quotes the path and carries the
// system's message.
Result<std::string> Created(const fs::path& path) {
  if (std::error_code ec = internal::CreateAppFolder(path))
    return Errorf("wisp: cannot create {}: {}", GoQuote(TextOf(path)), ec.message());
  return TextOf(path);
}

Result<std::string> Base(const std::string& value, const std::string& error) {
  // An empty error text falls back to the generic message.
  if (value.empty()) return Error(error.empty() ? "wisp: folder not found" : error);
  return value;
}

}  // namespace

Result<std::string> DefaultPath(std::string_view name, std::string_view app_name, const PathBases& bases) {
  // exe and temp are returned as stored, with no empty check.
  if (name == "exe") return bases.exe;
  if (name == "home") return Base(bases.home, bases.home_error);
  if (name == "temp") return bases.temp;
  if (name == "appData") return Base(bases.app_data, bases.app_data_error);
  // userData and logs share the roaming root; logs is one level deeper, e.g. roaming/Tool/logs,
  // and since parents are made too, asking for logs also creates roaming/Tool.
  if (name == "userData" || name == "logs") {
    auto root = WISP_TRY(Base(bases.app_data, bases.app_data_error));
    fs::path path = PathOf(root) / PathOf(app_name);
    if (name == "logs") path /= "logs";
    return Created(path);
  }
  if (name == "cache") {
    // cache sits under local application data instead of the roaming one.
    auto root = WISP_TRY(Base(bases.local_app_data, bases.local_app_data_error));
    return Created(PathOf(root) / PathOf(app_name));
  }
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kHomeFolders = {{
      {"desktop", "Desktop"},
      {"documents", "Documents"},
      {"downloads", "Downloads"},
      {"music", "Music"},
      {"pictures", "Pictures"},
      {"videos", "Videos"},
  }};
  // Home folders are joined to home but never created or checked.
  for (const auto& [key, folder] : kHomeFolders) {
    if (name == key) {
      auto home = WISP_TRY(Base(bases.home, bases.home_error));
      return TextOf(PathOf(home) / PathOf(folder));
    }
  }
  if (name == "resources") return ResourcesFolder(bases.exe, bases.working_folder);
  return Errorf("wisp: unknown path {}", GoQuote(name));
}

// Looks at the executable's folder and at most two ancestors, stopping early at the root, where
// parent_path returns the same path. For /a/wisp-build-1/out/bin/tool it checks bin, out, then
// wisp-build-1 and returns true.
bool InDevBuildFolder(const std::string& exe) {
  fs::path folder = PathOf(exe).parent_path();
  for (int i = 0; i < 3 && !folder.empty(); ++i) {
    std::string base = TextOf(folder.filename());
    // rfind at position 0 tests for the prefix only.
    if (base.rfind(kDevBuildPrefix, 0) == 0) return true;
    if (folder == folder.parent_path()) break;
    folder = folder.parent_path();
  }
  return false;
}

std::string ResourcesFolder(const std::string& exe, const std::string& working_folder) {
  if (InDevBuildFolder(exe)) return TextOf(PathOf(working_folder) / "resources");
  std::error_code ec;
  // canonical resolves links but fails when the file does not exist; the unresolved path is used
  // then.
  fs::path resolved = fs::canonical(PathOf(exe), ec);
  if (ec) resolved = PathOf(exe);
  fs::path folder = resolved.parent_path();
  // A .app bundle layout: Contents/MacOS holds the executable, Contents/Resources the resources.
  if (folder.filename() == "MacOS" && folder.parent_path().filename() == "Contents")
    return TextOf(folder.parent_path() / "Resources");
  return TextOf(folder);
}

}  // namespace wisp
