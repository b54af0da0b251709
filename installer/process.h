#pragma once
// Running a helper program hidden, without a shell, and collecting its
// standard output and standard error together through one pipe, so the text
// keeps the order in which the program wrote it.
//
// Windows: CreateProcessW with the window hidden and CREATE_NO_WINDOW; the
// command line is built with BuildCommandLine. Linux: posix_spawn. The current
// folder and the environment are inherited; standard input is the null device.
//
// Blocks until the program ends. Any thread except the UI thread.

#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"

namespace wisp::installer {

struct ProcessOutcome {
  std::string output;  // standard output and standard error, interleaved
  // The exit status, or on Linux the signal number when `signaled`.
  unsigned long exit_status = 0;
  bool signaled = false;
};

// Starts `program` with `args` and waits for it. An error means it could not
// be started (or its output could not be read); any exit status is a result.
// On Linux a program without "/" is looked up on PATH.
Result<ProcessOutcome> RunHidden(const std::filesystem::path& program, const std::vector<std::string>& args);

// The Windows PowerShell executable: the system folder (GetSystemDirectoryW)
// joined with "WindowsPowerShell\v1.0\powershell.exe". On Linux, where this
// program is only developed and tested, PowerShell 7's "pwsh" from PATH.
Result<std::filesystem::path> PowerShellProgram();

}  // namespace wisp::installer
