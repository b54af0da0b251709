/*
 * Turns an operating-system error number into readable English text: on Windows it asks
 * FormatMessageW for the US English system message and converts it to UTF-8; elsewhere it returns
 * strerror's text.
 */
#include "installer/os_error.h"

#include "base/error.h"

#ifdef _WIN32
#include <windows.h>

#include "base/utf.h"
#else
#include <cstring>
#endif

namespace wisp::installer {

std::string OsErrorText(unsigned long code) {
#ifdef _WIN32
  wchar_t* buffer = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, static_cast<DWORD>(code), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                           reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // A zero count means no message was found, so code 5 would then read "error 5".
  std::string text = n ? FromWide(std::wstring_view(buffer, n)) : Format("error {}", code);
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.')) text.pop_back();
  return text;
#else
  return std::strerror(static_cast<int>(code));
#endif
}

}  // namespace wisp::installer
