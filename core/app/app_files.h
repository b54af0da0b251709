#pragma once
// Reading and replacing the framework's own small files (window states, the
// locale, recent documents, the kept state) while another process of the same
// program may be replacing them at the same moment.
//
// A replacement writes a temporary file of its own beside the path ("." + file
// name + "." + random + ".tmp", created exclusively, so two writers never share
// one) and renames that over the path, so a reader sees the old file or the
// new one, never half of one. On Windows a
// file held open by another process refuses for a moment (sharing violation,
// access denied); those operations are retried briefly.
//
// Any thread; blocking.

#include <chrono>
#include <cstdint>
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

// Writes `bytes` to a new temporary file beside `path` (mode `mode` where the
// platform has modes, the folder created with mode 0755) and renames it over
// `path` under RetryInUse. The temporary file is removed when the rename fails.
Status WriteAppFile(const std::string& path, std::string_view bytes, int mode = 0644);

// Tests only: runs in WriteAppFile after the temporary file is written and
// before it is renamed over the path (a test ends its process there, as a
// kill at the worst moment would). None turns it off.
void SetBeforeRenameForTesting(std::function<void(const std::string& temp)> hook);

// The temporary name a replacement of `path` writes first: "." + file name +
// "." + `unique` + ".tmp" in the same folder.
std::string AppFileTempPath(const std::string& path, const std::string& unique);

// An exclusive lock between the processes of the program, for a change that
// reads a file, merges and replaces it. The operating system drops it when
// its holder dies, so a killed process never leaves it held.
class AppFileLock {
 public:
  // Takes the lock on `lock_path` (created when missing), trying for at most
  // `wait`. A lock still held by another process after that (one that hangs)
  // is not waited for any longer: the answer then does not hold it, and the
  // caller goes on without it rather than freeze its thread.
  static AppFileLock Acquire(const std::string& lock_path,
                             std::chrono::milliseconds wait = std::chrono::milliseconds(2000));
  AppFileLock(AppFileLock&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }
  AppFileLock& operator=(AppFileLock&&) = delete;
  ~AppFileLock();
  bool Held() const { return handle_ != -1; }

 private:
  AppFileLock() = default;
  intptr_t handle_ = -1;
};

}  // namespace wisp
