/*
 * Keeps the crash log as a raw file descriptor and writes reports with write(2), with no
 * allocation and no lock. InstallFatalSignalHandlers saves each earlier disposition in g_previous,
 * indexed by signal number. OnSignal then logs one line and either passes the signal on to that
 * disposition or lets the default action end the process.
 */
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "core/app/crash_log.h"
#include "core/app/crash_log_os.h"

namespace wisp {
namespace {

// -1 while no log is open; WriteCrashText then writes to standard error only.
int g_log = -1;
struct sigaction g_previous[32];

constexpr int kFatalSignals[] = {SIGSEGV, SIGILL, SIGFPE, SIGABRT, SIGBUS};

void OnSignal(int sig, siginfo_t* info, void* context) {
  char line[64] = "wisp: fatal signal ";
  size_t n = std::strlen(line);
  n += internal::FormatNumber(line + n, static_cast<unsigned>(sig), 10);
  line[n++] = '\n';
  internal::WriteCrashText(std::string_view(line, n));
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
  // With no earlier handler to call, this restores the default action and raises the signal again,
  // so the process ends as it would have without this handler.
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

namespace internal {

void WriteCrashText(std::string_view text) {
  ssize_t ignored = ::write(2, text.data(), text.size());
  if (g_log >= 0) ignored = ::write(g_log, text.data(), text.size());
  (void)ignored;
}

bool OpenCrashLogFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // The new descriptor replaces the old one only after it opened, so a failed open leaves the
  // earlier log in use.
  if (g_log >= 0) ::close(g_log);
  g_log = fd;
  return true;
}

void InstallFatalSignalHandlers() {
  for (int sig : kFatalSignals) {
    struct sigaction action {};
    action.sa_sigaction = OnSignal;
    // SA_RESETHAND puts the default action back on entry, so a second fault of the same kind
    // during the report is not caught again.
    action.sa_flags = SA_SIGINFO | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, &g_previous[sig]);
  }
}

}  // namespace internal

void CloseCrashLog() {
  // g_log is cleared before the close, so a report written meanwhile goes to standard error rather
  // than to a closed descriptor.
  int fd = g_log;
  g_log = -1;
  if (fd >= 0) ::close(fd);
}

}  // namespace wisp
