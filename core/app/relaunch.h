#pragma once
// Starting a new copy of the program at the end of the application's life.
// In development mode the arguments are handed to the development tool instead,
// which rebuilds and starts the program itself; the process then ends with 75.
//
// UI thread (called by finish).

#include <string>
#include <vector>

#include "base/result.h"

namespace wisp {

inline constexpr int kRelaunchHandOverExit = 75;

// Writes each argument followed by a NUL byte to `path` (mode 0600).
Status WriteRelaunchHandOver(const std::string& path, const std::vector<std::string>& args);

// Starts `exe` with `args` in `working_folder` without waiting for it.
Status StartProcess(const std::string& exe, const std::vector<std::string>& args, const std::string& working_folder);

// The Windows command-line form of one argument (the rules CommandLineToArgvW reads).
std::string QuoteWindowsArg(const std::string& arg);

// Relaunches as described above; `args` empty means the process's own arguments
// after the program path.
void RelaunchNow(const std::string& exe, std::vector<std::string> args, const std::vector<std::string>& own_args,
                 const std::string& working_folder);

}  // namespace wisp
