#pragma once
// The file-system operations of the installer, with the modes and open flags
// its unpacking and logging need, for Linux and Windows alike.
//
// Any thread.

#include <filesystem>
#include <memory>
#include <string_view>

#include "base/result.h"

namespace wisp::installer {

// The user's temporary folder (TMPDIR or /tmp; GetTempPathW on Windows).
std::filesystem::path UserTempFolder();

// Creates a new folder in `parent` named `prefix` plus a random suffix, mode
// 0700. Never reuses an existing folder.
Result<std::filesystem::path> MakeTempFolder(const std::filesystem::path& parent, std::string_view prefix);

// Creates `path` and any missing parents with mode 0700; folders that exist
// already are fine, anything else in the way is an error.
Status MakeFolders(const std::filesystem::path& path);

// A file created for writing only, with mode 0600, failing if anything (a
// file, a folder, a link) already exists at its path.
class NewFile {
 public:
  static Result<NewFile> Create(const std::filesystem::path& path);
  NewFile(NewFile&&) noexcept;
  NewFile& operator=(NewFile&&) = delete;
  ~NewFile();  // closes without reporting

  Status Write(std::string_view bytes);
  Status Close();

 private:
  struct Handle;
  explicit NewFile(std::unique_ptr<Handle> handle, std::filesystem::path path);
  std::unique_ptr<Handle> handle_;
  std::filesystem::path path_;
};

// Reads at most `limit` bytes from the start of the file at `path` (following
// links). Only a regular file is read: a folder, a pipe, a device or any other
// entry is an error, returned without waiting for it.
Result<std::string> ReadFilePrefix(const std::filesystem::path& path, size_t limit);

// Writes `bytes` to `path` with mode 0600, replacing whatever file was there.
// The bytes go to a new file beside it first, which then is renamed over the
// old one: a link planted at `path` is replaced, never followed.
Status ReplaceFileSafely(const std::filesystem::path& path, std::string_view bytes);

// Removes `path` and everything below it; errors are ignored.
void RemoveAllQuietly(const std::filesystem::path& path);

}  // namespace wisp::installer
