#pragma once
// What the stand-in WebView2 entry points (fake_runtime.cpp) were called with.
// The same DLL serves as "WebView2Loader.dll" beside a test and as a runtime
// folder's "EmbeddedBrowserWebView.dll"; each copy counts its own calls.

#include <windows.h>

namespace wisp::windows::testing {

struct FakeCall {
  const char* entry;  // which export was called
  int first, second;  // the runtime entry's first two arguments
  wchar_t user_data_folder[MAX_PATH];
  bool had_options;
  wchar_t language[64];
  wchar_t arguments[512];
};

// Exported as "FakeCalls" and "FakeCallAt".
using FakeCallsFn = int (*)();
using FakeCallAtFn = const FakeCall* (*)(int index);

}  // namespace wisp::windows::testing
