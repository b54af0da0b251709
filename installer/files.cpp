/*
 * Portable file-system helpers built on std::filesystem and the per-system internal calls:
 * temporary folders with random names, folder chains created parent first, and whole-file
 * replacement by writing a random-named sibling and renaming it over the target. Failures from
 * those calls come back as errors carrying the operation, the path and the system's text.
 */
#include "installer/files.h"

#include <system_error>

#include "base/random.h"
#include "base/utf_path.h"
#include "installer/files_os.h"
#include "installer/os_error.h"

namespace wisp::installer {

namespace fs = std::filesystem;

namespace internal {

Error PathError(std::string_view op, const fs::path& path, unsigned long code) {
  return Errorf("wisp: {} {}: {}", op, TextOf(path), OsErrorText(code));
}

}  // namespace internal

using internal::PathError;

fs::path UserTempFolder() {
  std::error_code ec;
  fs::path temp = fs::temp_directory_path(ec);
  if (ec || temp.empty()) return internal::FallbackTempFolder();
  return temp;
}

Result<fs::path> MakeTempFolder(const fs::path& parent, std::string_view prefix) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    // 12 random base32 characters, lowered; up to 100 tries are made before giving up.
    std::string suffix = WISP_TRY(RandomBase32(12));
    for (char& c : suffix) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    fs::path path = parent / (std::string(prefix) + suffix);
    bool exists = false;
    WISP_TRY(internal::MakeFolder(path, &exists));
    if (!exists) return path;
  }
  return Errorf("wisp: mkdir {}: no unused name found", (parent / std::string(prefix)).string());
}

Status MakeFolders(const fs::path& path) {
  if (path.empty()) return {};
  std::error_code ec;
  // symlink_status means a link to a folder does not count as a folder, so it is reported below as
  // something in the way.
  if (fs::is_directory(fs::symlink_status(path, ec))) return {};
  // Parents are made first; the recursion stops at a root, whose parent path is itself.
  if (path.has_parent_path() && path.parent_path() != path) WISP_TRY(MakeFolders(path.parent_path()));
  bool exists = false;
  WISP_TRY(internal::MakeFolder(path, &exists));
  if (exists && !fs::is_directory(fs::symlink_status(path, ec))) return PathError("mkdir", path, internal::NotAFolderCode());
  return {};
}

Status ReplaceFileSafely(const fs::path& path, std::string_view bytes) {
  std::string suffix = WISP_TRY(RandomBase32(8));
  fs::path temp = path;
  temp += "." + suffix + ".tmp";
  {
    NewFile file = WISP_TRY(NewFile::Create(temp));
    Status written = file.Write(bytes);
    Status closed = file.Close();
    if (!written.ok() || !closed.ok()) {
      std::error_code ec;
      fs::remove(temp, ec);
      // When both fail, the write error is the one returned.
      return written.ok() ? closed : written;
    }
  }
  return internal::RenameOverOrDelete(temp, path);
}

void RemoveAllQuietly(const fs::path& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
}

}  // namespace wisp::installer
