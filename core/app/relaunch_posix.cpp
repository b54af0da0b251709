/*
 * Provides the POSIX side of relaunching. It writes the hand-over file with owner-only permission,
 * and it starts the new program with posix_spawn, passing the current environment and not waiting
 * for it.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/quote.h"
#include "core/app/relaunch.h"
#include "core/app/relaunch_os.h"

extern char** environ;

namespace wisp {

Status internal::WriteOwnerOnlyFile(const std::string& path, const std::string& bytes) {
  // O_CLOEXEC keeps the descriptor out of spawned children; mode 0600 applies only when the file
  // is created.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return Errorf("open {}: {}", path, std::strerror(errno));
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // errno is saved before close, which may overwrite it.
      int err = errno;
      ::close(fd);
      return Errorf("write {}: {}", path, std::strerror(err));
    }
    // write may take fewer bytes than asked, so the loop goes on from where it stopped.
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  return {};
}

Status StartProcess(const std::string& exe, const std::vector<std::string>& args, const std::string& working_folder) {
  std::vector<char*> argv;
  std::string exe_copy = exe;
  // argv needs mutable char pointers, so the program path and arguments are copied into strings
  // that own their buffers for the call.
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
  return {};
}

}  // namespace wisp
