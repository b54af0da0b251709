/*
 * Runs a program through posix_spawn with standard input on /dev/null and both output streams on
 * one pipe's write end, reads that pipe until end of file, then reaps the child and reports its
 * exit status or terminating signal.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "installer/os_error.h"
#include "installer/process.h"

// Handed to the spawn calls so the child inherits this process's environment.
extern char** environ;

namespace wisp::installer {

namespace {

// Owns one descriptor and closes it on scope exit; Reset closes it early.
struct Fd {
  int fd = -1;
  ~Fd() { Reset(); }
  void Reset() {
    if (fd >= 0) close(fd);
    fd = -1;
  }
};

}  // namespace

Result<ProcessOutcome> RunHidden(const std::filesystem::path& program, const std::vector<std::string>& args) {
  // Both ends close on exec, so programs started meanwhile by other threads do
  // not hold our pipe open; dup2 in the child clears the flag on 1 and 2.
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return Errorf("wisp: pipe: {}", OsErrorText(errno));
  Fd read_end{ends[0]}, write_end{ends[1]};
  Fd null_in{open("/dev/null", O_RDONLY | O_CLOEXEC)};
  if (null_in.fd < 0) return Errorf("wisp: open /dev/null: {}", OsErrorText(errno));

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, null_in.fd, 0);
  posix_spawn_file_actions_adddup2(&actions, write_end.fd, 1);
  posix_spawn_file_actions_adddup2(&actions, write_end.fd, 2);

  std::vector<std::string> argv_text;
  argv_text.push_back(program.string());
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  // A program name without "/" is searched on PATH by posix_spawnp; any other path is used as
  // given.
  const bool search = program.string().find('/') == std::string::npos;
  int rc = search ? posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ)
                  : posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return Errorf("wisp: exec: {}: {}", program.string(), OsErrorText(rc));
  // The parent must drop its write end: while any copy stays open, read never returns 0 and the
  // loop below would wait forever.
  write_end.Reset();
  null_in.Reset();

  ProcessOutcome outcome;
  char buffer[65536];
  Status read_status;
  for (;;) {
    ssize_t n = read(read_end.fd, buffer, sizeof buffer);
    if (n > 0) {
      outcome.output.append(buffer, static_cast<size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      read_status = Errorf("wisp: read output of {}: {}", program.string(), OsErrorText(errno));
      break;
    }
  }
  // The child is reaped only after the pipe is drained, so a child filling the pipe is not left
  // blocked; a read error is returned only after this wait, so the child is reaped either way.
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return Errorf("wisp: wait for {}: {}", program.string(), OsErrorText(errno));
  }
  if (!read_status.ok()) return read_status.Err();
  if (WIFSIGNALED(status)) {
    outcome.signaled = true;
    outcome.exit_status = static_cast<unsigned long>(WTERMSIG(status));
  } else {
    outcome.exit_status = static_cast<unsigned long>(WEXITSTATUS(status));
  }
  return outcome;
}

// A bare name, so RunHidden looks it up on PATH.
Result<std::filesystem::path> PowerShellProgram() { return std::filesystem::path("pwsh"); }

}  // namespace wisp::installer
