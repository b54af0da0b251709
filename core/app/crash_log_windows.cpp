/*
 * The Windows side of the crash log: a file handle opened for appending, an unhandled-exception
 * filter that logs the exception code and address, and C runtime signal handlers that log the
 * signal number. Both handlers build their line in a stack buffer with FormatNumber. They hand it
 * to WriteCrashText, which writes to standard error and then to the open log.
 */
#include <windows.h>

#include <csignal>
#include <cstdint>
#include <cstring>

#include "base/utf.h"
#include "core/app/crash_log.h"
#include "core/app/crash_log_os.h"

namespace wisp {
namespace {

HANDLE g_log = INVALID_HANDLE_VALUE;

constexpr int kFatalSignals[] = {SIGSEGV, SIGILL, SIGFPE, SIGABRT};

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* info) {
  char line[128] = "wisp: fatal exception 0x";
  size_t n = std::strlen(line);
  n += internal::FormatNumber(line + n, info->ExceptionRecord->ExceptionCode, 16);
  const char at[] = " at 0x";
  std::memcpy(line + n, at, sizeof at - 1);
  n += sizeof at - 1;
  n += internal::FormatNumber(line + n, reinterpret_cast<uintptr_t>(info->ExceptionRecord->ExceptionAddress), 16);
  line[n++] = '\n';
  internal::WriteCrashText(std::string_view(line, n));
  // The filter only logs. The search goes on, so the exception is then handled as it would be
  // without this filter.
  return EXCEPTION_CONTINUE_SEARCH;
}

void OnSignal(int sig) {
  char line[64] = "wisp: fatal signal ";
  size_t n = std::strlen(line);
  n += internal::FormatNumber(line + n, static_cast<unsigned>(sig), 10);
  line[n++] = '\n';
  internal::WriteCrashText(std::string_view(line, n));
  // Restores the default action and raises again, so the process ends as it would without this
  // handler.
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace

namespace internal {

void WriteCrashText(std::string_view text) {
  DWORD n = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
  if (g_log != INVALID_HANDLE_VALUE) WriteFile(g_log, text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
}

bool OpenCrashLogFile(const std::string& path) {
  // FILE_APPEND_DATA alone makes each write land at the end of the file, and OPEN_ALWAYS creates a
  // missing file. The share flags let others read, write or delete the log while it is open.
  HANDLE h = CreateFileW(ToWide(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  // The earlier log is closed only once the new handle is valid, so a failed open keeps it.
  CloseCrashLog();
  g_log = h;
  return true;
}

void InstallFatalSignalHandlers() {
  SetUnhandledExceptionFilter(OnUnhandledException);
  for (int sig : kFatalSignals) std::signal(sig, OnSignal);
}

}  // namespace internal

void CloseCrashLog() {
  HANDLE h = g_log;
  g_log = INVALID_HANDLE_VALUE;
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
}

}  // namespace wisp
