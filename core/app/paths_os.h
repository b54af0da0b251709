#pragma once
// What paths.cpp asks of the operating system; paths_posix.cpp and
// paths_windows.cpp each provide it (CMake picks one), together with
// `CurrentPathBases` of paths.h.

#include <filesystem>
#include <system_error>

namespace wisp::internal {

// Makes `path` and the parents it lacks.
std::error_code CreateAppFolder(const std::filesystem::path& path);

}  // namespace wisp::internal
