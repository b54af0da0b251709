#pragma once
// What relaunch.cpp asks of the operating system; relaunch_posix.cpp and
// relaunch_windows.cpp each provide it (CMake picks one).

#include <string>

#include "base/result.h"

namespace wisp::internal {

// Creates or truncates `path`, readable by its owner only where the system has
// such modes, and writes `bytes` to it.
Status WriteOwnerOnlyFile(const std::string& path, const std::string& bytes);

}  // namespace wisp::internal
