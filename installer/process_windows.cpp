/*
 * Runs a program with no window and collects everything it writes to standard output and standard
 * error through one anonymous pipe, with NUL as its standard input. RunHidden creates the pipe and
 * the NUL handle as inheritable, limits inheritance to those two handles with a thread attribute
 * list, and starts the child. It then closes the parent's copies of the child's handles, reads
 * until the pipe breaks, waits, and takes the exit code. PowerShellProgram builds the absolute
 * path of the Windows PowerShell executable from the system folder.
 */
#include <windows.h>

#include <memory>

#include "base/scope_guard.h"
#include "base/utf.h"
#include "installer/command_line.h"
#include "installer/os_error.h"
#include "installer/process.h"

namespace wisp::installer {

namespace {

// Closes its handle on destruction or Reset, treating both null and INVALID_HANDLE_VALUE as empty;
// Reset leaves null behind, so a second Reset or the destructor does nothing.
struct OwnedHandle {
  HANDLE h = nullptr;
  ~OwnedHandle() { Reset(); }
  void Reset() {
    if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    h = nullptr;
  }
};

// Reads GetLastError at the moment it is called, so it must come straight after the failing call,
// before anything else can change the thread's last error.
Error LastError(std::string_view what) {
  return Errorf("wisp: {}: {}", what, OsErrorText(GetLastError()));
}

}  // namespace

Result<ProcessOutcome> RunHidden(const std::filesystem::path& program, const std::vector<std::string>& args) {
  // bInheritHandle TRUE makes both pipe ends and the NUL handle inheritable; the parent's read end
  // is then taken back out.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  OwnedHandle read_end, write_end, null_in;
  if (!CreatePipe(&read_end.h, &write_end.h, &inherit, 0)) return LastError("CreatePipe");
  // Only the child's end is inherited.
  if (!SetHandleInformation(read_end.h, HANDLE_FLAG_INHERIT, 0)) return LastError("SetHandleInformation");
  // The child reads from NUL, so any read of its standard input ends at once instead of waiting.
  null_in.h = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
  if (null_in.h == INVALID_HANDLE_VALUE) return LastError("open NUL");

  // Exactly these two handles are inherited, even when other threads start
  // programs at the same time with handles of their own marked inheritable.
  HANDLE inherited[2] = {write_end.h, null_in.h};
  SIZE_T attr_size = 0;
  // This first call only reports the needed size in attr_size; its failure is expected and not
  // checked.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &attr_size);
  auto attr_storage = std::make_unique<char[]>(attr_size);
  auto attrs = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attr_storage.get());
  if (!InitializeProcThreadAttributeList(attrs, 1, 0, &attr_size)) return LastError("InitializeProcThreadAttributeList");
  // Registered only after a successful initialization, so every later return deletes the list
  // exactly once.
  ScopeGuard delete_attrs([attrs] { DeleteProcThreadAttributeList(attrs); });
  if (!UpdateProcThreadAttribute(attrs, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, sizeof inherited, nullptr,
                                 nullptr)) {
    return LastError("UpdateProcThreadAttribute");
  }

  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof si;
  // Without STARTF_USESTDHANDLES the three hStd fields below are ignored.
  si.StartupInfo.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
  si.StartupInfo.wShowWindow = SW_HIDE;
  si.StartupInfo.hStdInput = null_in.h;
  si.StartupInfo.hStdOutput = write_end.h;
  si.StartupInfo.hStdError = write_end.h;
  si.lpAttributeList = attrs;

  const std::wstring app = program.wstring();
  // The program's own path becomes the first argument; CreateProcessW may write into the command
  // line buffer, so it gets a mutable wstring.
  std::wstring command_line = ToWide(BuildCommandLine(FromWide(app), args));
  PROCESS_INFORMATION pi{};
  // bInheritHandles must be TRUE for the handle list to take effect; the list then narrows
  // inheritance to the two handles.
  if (!CreateProcessW(app.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                      CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT, nullptr,
                      nullptr, &si.StartupInfo, &pi)) {
    return Errorf("wisp: exec: {}: {}", FromWide(app), OsErrorText(GetLastError()));
  }
  OwnedHandle process{pi.hProcess}, thread{pi.hThread};
  // The parent drops its write end and its NUL copy here: while the parent still holds the write
  // end, ReadFile never sees the pipe break, and the loop below would block after the child exits.
  write_end.Reset();
  null_in.Reset();

  ProcessOutcome outcome;
  char buffer[65536];
  DWORD read_error = 0;
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(read_end.h, buffer, sizeof buffer, &n, nullptr)) {
      DWORD code = GetLastError();
      // ERROR_BROKEN_PIPE is the normal end once every writer has closed; any other failure is
      // kept and reported after the wait.
      if (code != ERROR_BROKEN_PIPE) read_error = code;
      break;
    }
    if (n == 0) break;
    outcome.output.append(buffer, n);
  }
  // The wait comes only after the pipe is drained, because waiting first could deadlock with a
  // child blocked on a full pipe.
  WaitForSingleObject(process.h, INFINITE);
  if (read_error) return Errorf("wisp: read output of {}: {}", FromWide(app), OsErrorText(read_error));
  DWORD code = 0;
  if (!GetExitCodeProcess(process.h, &code)) return LastError("GetExitCodeProcess");
  outcome.exit_status = code;
  return outcome;
}

Result<std::filesystem::path> PowerShellProgram() {
  // The system folder from the system, not from the SystemRoot variable: an
  // unset or altered variable must not turn this into a relative path that
  // resolves against the game folder.
  wchar_t system[MAX_PATH];
  UINT n = GetSystemDirectoryW(system, MAX_PATH);
  // A return of MAX_PATH or more is the size the buffer would need, so the path did not fit.
  if (n == 0 || n >= MAX_PATH) return LastError("GetSystemDirectoryW");
  return std::filesystem::path(std::wstring(system, n)) / L"WindowsPowerShell" / L"v1.0" / L"powershell.exe";
}

}  // namespace wisp::installer
