#include "core/bridge/thread_name.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#endif

#include <string>

#include "base/utf.h"

namespace wisp {

void SetThreadName(std::string_view name) {
  // What this thread was last named through here. A name set some other way
  // is not seen, which costs at most one redundant rename.
  thread_local std::string current;
  if (name == current) return;
  current.assign(name);
#if defined(_WIN32)
  // SetThreadDescription exists from Windows 10 1607; look it up rather than link it.
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  static const auto fn = reinterpret_cast<SetDescription>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
  if (fn) fn(GetCurrentThread(), ToWide(name).c_str());
#else
  // The system keeps at most 15 bytes.
  pthread_setname_np(pthread_self(), std::string(name.substr(0, 15)).c_str());
#endif
}

}  // namespace wisp
