/*
 * Provides the Windows side of relaunching. It writes the hand-over file with one WriteFile call,
 * and it starts the new program with CreateProcessW from a single quoted command line.
 */
#include <windows.h>

#include "base/quote.h"
#include "base/utf.h"
#include "core/app/relaunch.h"
#include "core/app/relaunch_os.h"

namespace wisp {

Status internal::WriteOwnerOnlyFile(const std::string& path, const std::string& bytes) {
  // Share mode 0 keeps other openers out while writing, and CREATE_ALWAYS truncates an existing
  // file.
  HANDLE h = CreateFileW(ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Errorf("open {}: Windows error {}", path, static_cast<unsigned long>(GetLastError()));
  DWORD written = 0;
  BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(h);
  if (!ok || written != bytes.size()) return Errorf("write {}: short write", path);
  return {};
}

Status StartProcess(const std::string& exe, const std::vector<std::string>& args, const std::string& working_folder) {
  std::string command = QuoteWindowsArg(exe);
  // The child splits this line by CommandLineToArgvW rules, so each part is quoted, the program
  // path included as argv[0].
  for (const auto& arg : args) command += " " + QuoteWindowsArg(arg);
  std::wstring wide = ToWide(command);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  std::wstring folder = ToWide(working_folder);
  if (!CreateProcessW(ToWide(exe).c_str(), wide.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &si, &pi))
    return Errorf("wisp: cannot start {}: Windows error {}", GoQuote(exe), static_cast<unsigned long>(GetLastError()));
  // Both handles are closed at once, and the new process runs on without being waited for.
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return {};
}

}  // namespace wisp
