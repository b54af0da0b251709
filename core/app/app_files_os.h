#pragma once
// What app_files.cpp asks of the operating system; app_files_posix.cpp and
// app_files_windows.cpp each provide it (CMake picks one). Windows failures
// come back in Win32Category, POSIX ones in the generic category.

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

namespace wisp::internal {

// The system's text for a Windows error code; empty where there is none.
std::string Win32ErrorText(int code);
// Reads the whole file at `path` into `out`.
std::error_code ReadWholeFile(const std::string& path, std::string& out);
// Renames `from` over `to` in one step.
std::error_code RenameFile(const std::string& from, const std::string& to);
// Creates or truncates `path` and writes `bytes` to it; `mode` is the POSIX
// mode (Windows files take their access from the folder).
std::error_code WriteWholeFile(const std::string& path, std::string_view bytes, int mode);
// Creates `path`, failing when it exists already, and writes `bytes` to it.
std::error_code WriteNewFile(const std::string& path, std::string_view bytes, int mode);
std::error_code RemoveFile(const std::string& path);

// An exclusive lock on `path` (created when missing) between processes, held
// until UnlockFile or the holder's death. Never waits: a lock held elsewhere
// answers std::errc::operation_would_block.
std::error_code TryLockFile(const std::string& path, intptr_t& handle);
void UnlockFile(intptr_t handle);

}  // namespace wisp::internal
