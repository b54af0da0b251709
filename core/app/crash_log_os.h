#pragma once
// What crash_log.cpp asks of the operating system; crash_log_posix.cpp and
// crash_log_windows.cpp each provide it (CMake picks one), together with
// `CloseCrashLog` of crash_log.h.
//
// Everything here may run inside a signal handler or an exception filter:
// no allocation, no locks.

#include <cstddef>
#include <string>
#include <string_view>

namespace wisp::internal {

// Writes `text` to standard error and, once open, to the crash log.
void WriteCrashText(std::string_view text);
// Opens `path` for appending (created when missing) in place of the log open
// so far; false, leaving the old one, when it cannot be opened.
bool OpenCrashLogFile(const std::string& path);
// Installs the fatal-signal handlers (and on Windows the unhandled-exception
// filter), each writing one line through WriteCrashText.
void InstallFatalSignalHandlers();

// Formats `value` in `base` (10 or 16) into `out` without allocating; answers
// the digits written (at most 32).
size_t FormatNumber(char* out, unsigned long long value, int base);

}  // namespace wisp::internal
