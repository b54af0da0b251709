#pragma once
// The options the WebView2 environment is created with, as the COM object the
// runtime asks: our own ICoreWebView2EnvironmentOptions holding a language
// and browser arguments. Every other option answers the runtime's default, and
// every setter is accepted and ignored (the runtime only reads it).
//
// Like the callback objects (windows/com_handler.h), live objects sit in a
// process-wide registry keyed by address, so a release that races with
// process exit never touches freed memory twice.
//
// Any thread (the runtime may read the options on a thread of its own).

#include "base/system_dlls.h"  // first: <windows.h>, without its clashing macros

#include <unknwn.h>

#include <cstddef>
#include <string_view>

namespace wisp::windows {

// The version the program was written against, which the runtime checks.
inline constexpr wchar_t kTargetBrowserVersion[] = L"86.0.616.0";

// A new options object with one reference owned by the caller; empty texts
// read as null.
IUnknown* NewEnvironmentOptions(std::string_view language, std::string_view arguments);

// How many options objects are alive (for tests and leak checks).
size_t LiveEnvironmentOptions();

}  // namespace wisp::windows
