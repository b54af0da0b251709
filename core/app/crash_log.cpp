/*
 * Sets up the crash log. LogCrashes empties an oversized log and opens it through the platform
 * layer. Only if the open succeeds does it install the handlers, which send Fatal's message,
 * std::terminate and fatal signals through WriteCrashText to standard error and the open log.
 * WriteCrashReport lets other code write through the same path.
 */
#include "core/app/crash_log.h"

#include <csignal>
#include <cstdlib>
#include <exception>
#include <filesystem>

#include "base/fatal.h"
#include "core/app/crash_log_os.h"
#include "core/app/paths.h"

namespace wisp {

namespace internal {

// Digits come out least significant first and are copied back reversed, with no terminator
// written. The do-while makes zero still give "0". Example: 300 in base 16 yields "c", "2", "1",
// written as "12c", and the call returns 3. The base must lie in 2..16 to stay inside the digit
// table.
size_t FormatNumber(char* out, unsigned long long value, int base) {
  char digits[32];
  size_t n = 0;
  do {
    digits[n++] = "0123456789abcdef"[value % base];
    value /= base;
  } while (value && n < sizeof digits);
  for (size_t i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  return n;
}

}  // namespace internal

namespace {

void OnTerminate() {
  std::string text = "wisp: fatal: terminate called";
  if (auto current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& e) {
      text += " after an uncaught exception: ";
      text += e.what();
    } catch (...) {
      text += " after an uncaught exception";
    }
  }
  text += "\n";
  internal::WriteCrashText(text);
  // Restores the default action first, so abort ends the process without the fatal-signal handler
  // adding its own line after this report.
  std::signal(SIGABRT, SIG_DFL);
  std::abort();
}

void InstallHandlers() {
  // Fatal's reason goes where the signal line that follows it goes.
  SetFatalWriter(internal::WriteCrashText);
  std::set_terminate(OnTerminate);
  internal::InstallFatalSignalHandlers();
}

}  // namespace

void TrimCrashLog(const std::string& path) {
  std::error_code ec;
  auto size = std::filesystem::file_size(PathOf(path), ec);
  // A missing or unreadable file leaves ec set and nothing changes. A file of exactly
  // kCrashLogLimit bytes is kept.
  if (ec || size <= kCrashLogLimit) return;
  std::filesystem::resize_file(PathOf(path), 0, ec);
}

void LogCrashes(const std::string& path) {
  TrimCrashLog(path);
  // Trimming happens before the open. When the open fails, no handler is installed.
  if (!internal::OpenCrashLogFile(path)) return;
  InstallHandlers();
}

void WriteCrashReport(std::string_view text) { internal::WriteCrashText(text); }

}  // namespace wisp
