#include "core/app/crash_log.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>

#include "base/fatal.h"
#include "core/app/paths.h"

#if defined(_WIN32)
#include <windows.h>

#include "base/utf.h"
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace wisp {
namespace {

#if defined(_WIN32)
HANDLE g_log = INVALID_HANDLE_VALUE;
#else
int g_log = -1;
struct sigaction g_previous[32];
#endif

constexpr int kFatalSignals[] = {SIGSEGV, SIGILL, SIGFPE, SIGABRT
#if !defined(_WIN32)
                                 ,
                                 SIGBUS
#endif
};

void WriteAll(std::string_view text) {
#if defined(_WIN32)
  DWORD n = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
  if (g_log != INVALID_HANDLE_VALUE) WriteFile(g_log, text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
#else
  ssize_t ignored = ::write(2, text.data(), text.size());
  if (g_log >= 0) ignored = ::write(g_log, text.data(), text.size());
  (void)ignored;
#endif
}

// Formats a number without allocating (signal handlers).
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
  WriteAll(text);
  std::signal(SIGABRT, SIG_DFL);
  std::abort();
}

#if defined(_WIN32)
LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* info) {
  char line[128] = "wisp: fatal exception 0x";
  size_t n = std::strlen(line);
  n += FormatNumber(line + n, info->ExceptionRecord->ExceptionCode, 16);
  const char at[] = " at 0x";
  std::memcpy(line + n, at, sizeof at - 1);
  n += sizeof at - 1;
  n += FormatNumber(line + n, reinterpret_cast<uintptr_t>(info->ExceptionRecord->ExceptionAddress), 16);
  line[n++] = '\n';
  WriteAll(std::string_view(line, n));
  return EXCEPTION_CONTINUE_SEARCH;
}

void OnSignal(int sig) {
  char line[64] = "wisp: fatal signal ";
  size_t n = std::strlen(line);
  n += FormatNumber(line + n, static_cast<unsigned>(sig), 10);
  line[n++] = '\n';
  WriteAll(std::string_view(line, n));
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}
#else
void OnSignal(int sig, siginfo_t* info, void* context) {
  char line[64] = "wisp: fatal signal ";
  size_t n = std::strlen(line);
  n += FormatNumber(line + n, static_cast<unsigned>(sig), 10);
  line[n++] = '\n';
  WriteAll(std::string_view(line, n));
  // Hand the signal on to whoever handled it before (a sanitizer's reporter, or
  // the default action that ends the process).
  struct sigaction& previous = g_previous[sig];
  if (previous.sa_flags & SA_SIGINFO) {
    if (previous.sa_sigaction) {
      previous.sa_sigaction(sig, info, context);
      return;
    }
  } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN && previous.sa_handler) {
    previous.sa_handler(sig);
    return;
  }
  signal(sig, SIG_DFL);
  raise(sig);
}
#endif

void InstallHandlers() {
  // Fatal's reason goes where the signal line that follows it goes.
  SetFatalWriter(WriteAll);
  std::set_terminate(OnTerminate);
#if defined(_WIN32)
  SetUnhandledExceptionFilter(OnUnhandledException);
  for (int sig : kFatalSignals) std::signal(sig, OnSignal);
#else
  for (int sig : kFatalSignals) {
    struct sigaction action {};
    action.sa_sigaction = OnSignal;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, &g_previous[sig]);
  }
#endif
}

}  // namespace

void TrimCrashLog(const std::string& path) {
  std::error_code ec;
  auto size = std::filesystem::file_size(PathOf(path), ec);
  if (ec || size <= kCrashLogLimit) return;
  std::filesystem::resize_file(PathOf(path), 0, ec);
}

void LogCrashes(const std::string& path) {
  TrimCrashLog(path);
#if defined(_WIN32)
  HANDLE h = CreateFileW(ToWide(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  CloseCrashLog();
  g_log = h;
#else
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  if (g_log >= 0) ::close(g_log);
  g_log = fd;
#endif
  InstallHandlers();
}

void CloseCrashLog() {
#if defined(_WIN32)
  HANDLE h = g_log;
  g_log = INVALID_HANDLE_VALUE;
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
#else
  int fd = g_log;
  g_log = -1;
  if (fd >= 0) ::close(fd);
#endif
}

void WriteCrashReport(std::string_view text) { WriteAll(text); }

}  // namespace wisp
