/*
 * Fills PathBases on Windows from %USERPROFILE%, GetTempPathW and the AppData and LocalAppData
 * variables; CreateAppFolder makes the whole chain in one call and sets no access of its own.
 */
#include <windows.h>

#include "base/env.h"
#include "base/utf.h"
#include "core/app/args.h"
#include "core/app/paths.h"
#include "core/app/paths_os.h"

namespace fs = std::filesystem;

namespace wisp {

PathBases CurrentPathBases() {
  PathBases b;
  b.exe = ExecutablePath();
  b.working_folder = WorkingFolder();
  b.home = GetEnv("USERPROFILE");
  if (b.home.empty()) b.home_error = "%userprofile% is not defined";
  wchar_t temp[MAX_PATH + 1];
  // GetTempPathW returns the length without the terminator, or 0 on failure, which leaves temp
  // empty.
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
  return b;
}

namespace internal {

// Folders take their access from the parent's inheritable entries.
std::error_code CreateAppFolder(const fs::path& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  return ec;
}

}  // namespace internal
}  // namespace wisp
