#include "core/app/paths.h"

#include <array>

#include "base/quote.h"
#include "core/app/args.h"
#include "core/app/dev_mode.h"

#if defined(_WIN32)
#include <windows.h>

#include "base/utf.h"
#endif

namespace fs = std::filesystem;

namespace wisp {

fs::path PathOf(std::string_view text) {
#if defined(_WIN32)
  return fs::path(ToWide(text));
#else
  return fs::path(std::string(text));
#endif
}

std::string TextOf(const fs::path& path) {
#if defined(_WIN32)
  return FromWide(path.wstring());
#else
  return path.string();
#endif
}

PathBases CurrentPathBases() {
  PathBases b;
  b.exe = ExecutablePath();
  b.working_folder = WorkingFolder();
#if defined(_WIN32)
  b.home = GetEnv("USERPROFILE");
  if (b.home.empty()) b.home_error = "%userprofile% is not defined";
  wchar_t temp[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, temp);
  if (n > 0) {
    std::wstring t(temp, n);
    while (t.size() > 3 && (t.back() == L'\\' || t.back() == L'/')) t.pop_back();
    b.temp = FromWide(t);
  }
  b.app_data = GetEnv("AppData");
  if (b.app_data.empty()) b.app_data_error = "%AppData% is not defined";
  b.local_app_data = GetEnv("LocalAppData");
  if (b.local_app_data.empty()) b.local_app_data_error = "%LocalAppData% is not defined";
#else
  b.home = GetEnv("HOME");
  if (b.home.empty()) b.home_error = "$HOME is not defined";
  b.temp = GetEnv("TMPDIR");
  if (b.temp.empty()) b.temp = "/tmp";
  b.app_data = GetEnv("XDG_CONFIG_HOME");
  if (b.app_data.empty() || !fs::path(b.app_data).is_absolute()) {
    b.app_data = b.home.empty() ? "" : b.home + "/.config";
    if (b.home.empty()) b.app_data_error = "neither $XDG_CONFIG_HOME nor $HOME are defined";
  }
  b.local_app_data = GetEnv("XDG_CACHE_HOME");
  if (b.local_app_data.empty() || !fs::path(b.local_app_data).is_absolute()) {
    b.local_app_data = b.home.empty() ? "" : b.home + "/.cache";
    if (b.home.empty()) b.local_app_data_error = "neither $XDG_CACHE_HOME nor $HOME are defined";
  }
#endif
  return b;
}

namespace {

// Makes `path` and the parents it lacks. Only the folders made here get 0755: a
// folder that is already there keeps the mode its owner gave it (a 0700 folder
// stays private).
Result<std::string> Created(const fs::path& path) {
  std::error_code ec;
#if defined(_WIN32)
  fs::create_directories(path, ec);
#else
  fs::path built;
  for (const fs::path& part : path) {
    built /= part;
    bool made = fs::create_directory(built, ec);
    if (ec) break;
    if (!made) continue;
    fs::permissions(built, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec, ec);
    if (ec) break;
  }
#endif
  if (ec) return Errorf("wisp: cannot create {}: {}", GoQuote(TextOf(path)), ec.message());
  return TextOf(path);
}

Result<std::string> Base(const std::string& value, const std::string& error) {
  if (value.empty()) return Error(error.empty() ? "wisp: folder not found" : error);
  return value;
}

}  // namespace

Result<std::string> DefaultPath(std::string_view name, std::string_view app_name, const PathBases& bases) {
  if (name == "exe") return bases.exe;
  if (name == "home") return Base(bases.home, bases.home_error);
  if (name == "temp") return bases.temp;
  if (name == "appData") return Base(bases.app_data, bases.app_data_error);
  if (name == "userData" || name == "logs") {
    auto root = WISP_TRY(Base(bases.app_data, bases.app_data_error));
    fs::path path = PathOf(root) / PathOf(app_name);
    if (name == "logs") path /= "logs";
    return Created(path);
  }
  if (name == "cache") {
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
  for (const auto& [key, folder] : kHomeFolders) {
    if (name == key) {
      auto home = WISP_TRY(Base(bases.home, bases.home_error));
      return TextOf(PathOf(home) / PathOf(folder));
    }
  }
  if (name == "resources") return ResourcesFolder(bases.exe, bases.working_folder);
  return Errorf("wisp: unknown path {}", GoQuote(name));
}

bool InDevBuildFolder(const std::string& exe) {
  fs::path folder = PathOf(exe).parent_path();
  for (int i = 0; i < 3 && !folder.empty(); ++i) {
    std::string base = TextOf(folder.filename());
    if (base.rfind(kDevBuildPrefix, 0) == 0) return true;
    if (folder == folder.parent_path()) break;
    folder = folder.parent_path();
  }
  return false;
}

std::string ResourcesFolder(const std::string& exe, const std::string& working_folder) {
  if (InDevBuildFolder(exe)) return TextOf(PathOf(working_folder) / "resources");
  std::error_code ec;
  fs::path resolved = fs::canonical(PathOf(exe), ec);
  if (ec) resolved = PathOf(exe);
  fs::path folder = resolved.parent_path();
  if (folder.filename() == "MacOS" && folder.parent_path().filename() == "Contents")
    return TextOf(folder.parent_path() / "Resources");
  return TextOf(folder);
}

}  // namespace wisp
