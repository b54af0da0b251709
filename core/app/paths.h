#pragma once
// The named application folders behind `App().Path(name)`. The conversions
// between the framework's UTF-8 texts and filesystem paths (`PathOf`, `TextOf`)
// come with it from base/utf_path.h.
//
// Any thread.

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/utf_path.h"

namespace wisp {

// The folders the defaults are built from; an empty field means the platform
// could not tell, and `error` says why.
struct PathBases {
  std::string exe;
  std::string home;
  std::string temp;
  std::string app_data;        // roaming application data (%AppData%; ~/.config)
  std::string local_app_data;  // local application data (%LocalAppData%; ~/.cache)
  std::string working_folder;
  std::string home_error;
  std::string app_data_error;
  std::string local_app_data_error;
};

PathBases CurrentPathBases();

// The default folder for `name` (no override), creating the folders the table
// says are created, with parents; only the folders made here get mode 0755.
// Unknown names fail with "wisp: unknown path %q"; names are matched exactly
// ("temp", not "Temp").
Result<std::string> DefaultPath(std::string_view name, std::string_view app_name, const PathBases& bases);

// The folder of the executable with links resolved; the "Resources" folder beside
// a "MacOS" folder inside "Contents"; or the working folder's "resources" when the
// executable lives in a temporary build folder of the development tool chain.
std::string ResourcesFolder(const std::string& exe, const std::string& working_folder);

// The prefix that marks a temporary build folder of the development tool chain.
inline constexpr std::string_view kDevBuildPrefix = "wisp-build-";
// True when the executable's folder or one of the two folders above it begins
// with kDevBuildPrefix.
bool InDevBuildFolder(const std::string& exe);

}  // namespace wisp
