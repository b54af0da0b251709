#include "core/bridge/thread_name.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#endif

#include "base/utf.h"

namespace wisp {

void SetThreadName(const std::string& name) {
#if defined(_WIN32)
  // SetThreadDescription exists from Windows 10 1607; look it up rather than link it.
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  static const auto fn = reinterpret_cast<SetDescription>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
  if (fn) fn(GetCurrentThread(), ToWide(name).c_str());
#else
  pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
#endif
}

}  // namespace wisp
