#pragma once
// The Windows backend: native Win32 windows holding WebView2 web views.
//
// The UI thread is the process's first thread, a single-threaded COM
// apartment. `Signal`, `Wake`, `IsMainThread`, `Name` and the service
// accessors may be called from any thread; the rest on the UI thread only.

#include <memory>

#include "platform/backend.h"

namespace wisp::windows {

std::unique_ptr<platform::Backend> NewBackend();

}  // namespace wisp::windows
