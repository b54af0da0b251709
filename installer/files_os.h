#pragma once
// What files.cpp asks of the operating system; files_posix.cpp and
// files_windows.cpp each provide it (CMake picks one), together with `NewFile`
// and `ReadFilePrefix` of files.h.

#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace wisp::installer::internal {

// "wisp: <op> <path>: <system text for code>" (errno or a Win32 error code).
Error PathError(std::string_view op, const std::filesystem::path& path, unsigned long code);

// The temporary folder when the system names none.
std::filesystem::path FallbackTempFolder();
// The error code of "something that is not a folder is in the way".
unsigned long NotAFolderCode();

// Creates one folder with mode 0700. Sets *exists when something was already
// there (and leaves it alone).
Status MakeFolder(const std::filesystem::path& path, bool* exists);

// Renames `from` over `to` in one step; on failure `from` is deleted.
Status RenameOverOrDelete(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace wisp::installer::internal
