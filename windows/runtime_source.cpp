/*
 * Reads environment variables, string values from the registry's 32-bit view and file attributes
 * through Win32, and finds the running executable's folder. Registry reads go through the Advapi32
 * function table and give nullopt on any failure, while the executable path buffer grows until the
 * name fits.
 */
#include "windows/runtime_source.h"

#include "base/system_dlls.h"  // first: <windows.h>, without its clashing macros

#include <vector>

#include "base/env.h"
#include "base/utf.h"

namespace wisp::windows {

std::string MachineSource::Env(std::string_view name) { return GetEnv(name); }

std::optional<std::string> MachineSource::RegistryString(webview2::Root root, std::string_view key,
                                                          std::string_view value) {
  const Advapi32Fns& advapi = Advapi32();
  // Any missing Advapi32 entry point means no registry access, reported the same as a missing
  // value.
  if (!advapi.RegOpenKeyExW || !advapi.RegQueryValueExW || !advapi.RegCloseKey) return std::nullopt;
  HKEY hkey = nullptr;
  HKEY parent = root == webview2::Root::kLocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  if (advapi.RegOpenKeyExW(parent, ToWide(key).c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, &hkey) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::wstring name = ToWide(value);
  std::optional<std::string> out;
  DWORD type = 0;
  DWORD bytes = 0;
  // Sized first, then read; a value that grows in between is read again.
  for (int tries = 0; tries < 3 && !out; ++tries) {
    if (advapi.RegQueryValueExW(hkey, name.c_str(), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) break;
    // Only string types are read; a DWORD or binary value under that name counts as absent.
    if (type != REG_SZ && type != REG_EXPAND_SZ) break;
    // The buffer holds one wchar_t beyond the reported size, and the read limit leaves that unit
    // out, so it stays NUL. For example, 12 bytes give 7 units and a limit of 12 bytes.
    std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
    DWORD size = static_cast<DWORD>((buffer.size() - 1) * sizeof(wchar_t));
    LONG status =
        advapi.RegQueryValueExW(hkey, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size);
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS) break;
    // The stored string need not end in a NUL; the buffer's extra unit does.
    std::wstring_view text(buffer.data(), size / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0') text.remove_suffix(1);
    out = FromWide(text);
  }
  // Every path after a successful open reaches this line, including the breaks and three
  // ERROR_MORE_DATA answers, which leave out empty.
  advapi.RegCloseKey(hkey);
  return out;
}

bool MachineSource::FileExists(std::string_view path) {
  DWORD attributes = GetFileAttributesW(ToWide(path).c_str());
  // Missing paths and directories both answer false.
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string ExecutableFolder() {
  std::vector<wchar_t> buffer(MAX_PATH);
  while (true) {
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return "";
    // n equal to the buffer size means the path was cut short, so the buffer doubles (260 to 520,
    // and so on) and the call is repeated.
    if (n < buffer.size()) {
      std::wstring_view path(buffer.data(), n);
      size_t slash = path.find_last_of(L"\\/");
      // Either separator counts. A path without one yields "", and C:\app\x.exe yields C:\app.
      return FromWide(slash == std::wstring_view::npos ? std::wstring_view() : path.substr(0, slash));
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace wisp::windows
