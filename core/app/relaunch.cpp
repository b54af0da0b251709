#include "core/app/relaunch.h"

#include <cstdio>
#include <cstdlib>

#include "base/quote.h"
#include "core/app/crash_log.h"
#include "core/app/dev_mode.h"

#if defined(_WIN32)
#include <windows.h>

#include "base/utf.h"
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;
#endif

namespace wisp {

Status WriteRelaunchHandOver(const std::string& path, const std::vector<std::string>& args) {
  std::string bytes;
  for (const auto& arg : args) {
    bytes += arg;
    bytes += '\0';
  }
#if defined(_WIN32)
  HANDLE h = CreateFileW(ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Errorf("open {}: Windows error {}", path, static_cast<unsigned long>(GetLastError()));
  DWORD written = 0;
  BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(h);
  if (!ok || written != bytes.size()) return Errorf("write {}: short write", path);
#else
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return Errorf("open {}: {}", path, std::strerror(errno));
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      ::close(fd);
      return Errorf("write {}: {}", path, std::strerror(err));
    }
    done += static_cast<size_t>(n);
  }
  ::close(fd);
#endif
  return {};
}

std::string QuoteWindowsArg(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
    } else if (c == '"') {
      out.append(backslashes * 2 + 1, '\\');
      out += '"';
      backslashes = 0;
    } else {
      out.append(backslashes, '\\');
      out += c;
      backslashes = 0;
    }
  }
  out.append(backslashes * 2, '\\');
  out += '"';
  return out;
}

Status StartProcess(const std::string& exe, const std::vector<std::string>& args, const std::string& working_folder) {
#if defined(_WIN32)
  std::string command = QuoteWindowsArg(exe);
  for (const auto& arg : args) command += " " + QuoteWindowsArg(arg);
  std::wstring wide = ToWide(command);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  std::wstring folder = ToWide(working_folder);
  if (!CreateProcessW(ToWide(exe).c_str(), wide.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &si, &pi))
    return Errorf("wisp: cannot start {}: Windows error {}", GoQuote(exe), static_cast<unsigned long>(GetLastError()));
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
#else
  std::vector<char*> argv;
  std::string exe_copy = exe;
  std::vector<std::string> copies = args;
  argv.push_back(exe_copy.data());
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 29))
  if (!working_folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, working_folder.c_str());
#endif
  pid_t pid = 0;
  int err = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return Errorf("wisp: cannot start {}: {}", GoQuote(exe), std::strerror(err));
#endif
  return {};
}

void RelaunchNow(const std::string& exe, std::vector<std::string> args, const std::vector<std::string>& own_args,
                 const std::string& working_folder) {
  if (args.empty() && own_args.size() > 1) args.assign(own_args.begin() + 1, own_args.end());
  DevState dev = TakeDevMarker();
  if (dev.marker) {
    if (dev.relaunch_file.empty()) {
      std::fprintf(stderr, "wisp: this wisp dev cannot pass Relaunch's arguments to the build; update it\n");
    } else if (auto status = WriteRelaunchHandOver(dev.relaunch_file, args); !status.ok()) {
      std::fprintf(stderr, "wisp: cannot pass Relaunch's arguments to wisp dev: %s\n", status.Err().Text().c_str());
    }
    std::fflush(nullptr);
    std::_Exit(kRelaunchHandOverExit);
  }
  if (auto status = StartProcess(exe, args, working_folder); !status.ok())
    std::fprintf(stderr, "%s\n", status.Err().Text().c_str());
}

}  // namespace wisp
