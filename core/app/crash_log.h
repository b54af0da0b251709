#pragma once
// The crash log: "crash.log" in the application's "logs" folder, where the
// process's fatal-error report goes (Fatal's message, an uncaught exception
// through std::terminate, a fatal signal, an unhandled Windows exception),
// besides standard error. Kept small: a log above 1 MiB is emptied before it is opened.
//
// Set up once on the UI thread by Run; the handlers run on whichever thread fails.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace wisp {

inline constexpr uint64_t kCrashLogLimit = 1048576;

// Empties the file at `path` when it is larger than kCrashLogLimit.
void TrimCrashLog(const std::string& path);

// Trims and opens `path` for appending (created when missing, mode 0644) and
// installs the handlers that write fatal reports to it. Failures are silent.
void LogCrashes(const std::string& path);

// Closes the crash log; later reports go to standard error only. The handlers
// stay installed.
void CloseCrashLog();

// Writes `text` to standard error and, once open, to the crash log. Safe inside a
// signal handler (no allocation, one write per stream).
void WriteCrashReport(std::string_view text);

}  // namespace wisp
