#pragma once
// The system's own text for an error number: errno on Linux, a Win32 error
// code (GetLastError) on Windows, without the trailing full stop and newline.

#include <string>

namespace wisp::installer {

std::string OsErrorText(unsigned long code);

}  // namespace wisp::installer
