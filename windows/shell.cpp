#include "windows/shell.h"

#include <windows.h>

#include <cstdint>

#include "base/system_dlls.h"
#include "base/utf.h"
#include "windows/external_url.h"

namespace wisp::windows {

void WinShell::Beep() {
  if (User32().MessageBeep) User32().MessageBeep(0);
}

Status WinShell::OpenExternal(const std::string& url) {
  if (Status allowed = CheckExternalURL(url); !allowed.ok()) return allowed;
  if (Status ready = RequireFunctions(Shell32().module, {"ShellExecuteExW"}); !ready.ok()) return ready;
  std::wstring target = ToWide(url);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // The handler may be started on another thread; NOASYNC makes the call wait
  // for that, so the result is known and nothing is lost if the program ends
  // right after.
  info.fMask = SEE_MASK_NOASYNC;
  info.lpVerb = L"open";
  info.lpFile = target.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (Shell32().ShellExecuteExW(&info)) return {};
  // hInstApp holds the old ShellExecute error code (32 or less) on failure.
  auto code = static_cast<int>(reinterpret_cast<intptr_t>(info.hInstApp));
  if (code > 32) code = static_cast<int>(GetLastError());
  return Errorf("wisp: cannot open {} (error {})", url, code);
}

}  // namespace wisp::windows
