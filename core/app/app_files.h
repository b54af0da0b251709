#pragma once
// Reading and replacing the framework's own small files (window states, the
// locale, recent documents, the kept state) while another process of the same
// program may be replacing them at the same moment.
//
// A replacement writes the path plus ".tmp" and renames that over the path, so
// a reader sees the old file or the new one, never half of one. On Windows a
// file held open by another process refuses for a moment (sharing violation,
// access denied); those operations are retried briefly.
//
// Any thread; blocking.

#include <chrono>
#include <functional>
#include <string>
#include <system_error>

#include "base/result.h"

namespace wisp {

// Windows error codes (GetLastError values), on every platform so the retry rule
// is the same everywhere; only Windows file operations produce them.
const std::error_category& Win32Category();
inline constexpr int kErrorAccessDenied = 5;
inline constexpr int kErrorSharingViolation = 32;

using Sleeper = std::function<void(std::chrono::milliseconds)>;
void RealSleep(std::chrono::milliseconds duration);

// Runs `op` up to 10 times: stops at the first success or at the first error that
// is neither a sharing violation nor access denied; otherwise sleeps attempt ×
// 100 ms (100 ms, 200 ms, …) and tries again. Returns the last result.
std::error_code RetryInUse(const std::function<std::error_code()>& op, const Sleeper& sleep = RealSleep);

// The whole file, opened so that a writer may replace it meanwhile. A missing file
// is read again (up to 5 attempts, attempt × 10 ms apart) while a replacement of
// it seems in progress: a file "." + base name + "." … ".tmp" in the same folder.
Result<std::string> ReadAppFile(const std::string& path, const Sleeper& sleep = RealSleep);

// Renames `from` over `to` under RetryInUse; within one folder through that
// folder alone.
Status RenameOver(const std::string& from, const std::string& to);

// Writes `bytes` to `path` + ".tmp" (mode `mode` where the platform has modes, the
// folder created with mode 0755) and renames it over `path` under RetryInUse.
Status WriteAppFile(const std::string& path, std::string_view bytes, int mode = 0644);

}  // namespace wisp
