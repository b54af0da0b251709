#pragma once
// The text rules of the COM and Win32 helpers (windows/com.h), kept free of
// <windows.h> so that they are tested on every platform.
//
// Portable; any thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace wisp::windows {

// "wisp: <operation> failed (HRESULT 0x80070005)": the low 32 bits of the result
// in hexadecimal with a "0x" prefix, zero-padded to eight characters in all
// (so a failure code shows all eight digits, and 5 reads 0x000005).
std::string HresultText(std::string_view operation, uint32_t result);

// UTF-8 to UTF-16 for Win32 calls: NUL characters inside the text are dropped
// (a C string would end there), characters above U+FFFF become surrogate pairs,
// invalid sequences become U+FFFD.
std::u16string Utf16Text(std::string_view text);

// The build number Windows version checks compare: the build on Windows 10 (and
// 11, which still reports major version 10), 0 below it, and the largest value
// above it, so that a check for "at least build N" holds on any later Windows.
uint32_t ComparableBuild(uint32_t major, uint32_t build);

}  // namespace wisp::windows
