/*
 * Provides the operating-system operations on Windows through wide-character file APIs. Failures
 * from GetLastError are reported in Win32Category, so the portable code recognizes sharing
 * violations and access denied.
 */
#include <windows.h>

#include "base/utf.h"
#include "core/app/app_files.h"
#include "core/app/app_files_os.h"

namespace wisp::internal {
namespace {

std::error_code LastError() { return std::error_code(static_cast<int>(GetLastError()), Win32Category()); }

}  // namespace

std::string Win32ErrorText(int code) {
  wchar_t* buffer = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (!n || !buffer) return {};
  std::wstring text(buffer, n);
  LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
  return FromWide(text);
}

std::error_code ReadWholeFile(const std::string& path, std::string& out) {
  out.clear();
  // Sharing read, write and delete lets another process replace or rename over the file while it
  // is being read.
  HANDLE h = CreateFileW(ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastError();
  char buffer[65536];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(h, buffer, sizeof buffer, &n, nullptr)) {
      auto ec = LastError();
      CloseHandle(h);
      return ec;
    }
    if (n == 0) break;
    out.append(buffer, n);
  }
  CloseHandle(h);
  return {};
}

std::error_code RenameFile(const std::string& from, const std::string& to) {
  // MOVEFILE_REPLACE_EXISTING lets the rename succeed when the target already exists, which every
  // replacement needs.
  if (!MoveFileExW(ToWide(from).c_str(), ToWide(to).c_str(), MOVEFILE_REPLACE_EXISTING)) return LastError();
  return {};
}

namespace {

std::error_code WriteFileAs(const std::string& path, std::string_view bytes, DWORD disposition) {
  // Share mode 0 keeps every other opener out while the file is written. CREATE_NEW fails when the
  // file exists, which gives WriteNewFile its exclusive creation; CREATE_ALWAYS replaces.
  HANDLE h = CreateFileW(ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastError();
  DWORD written = 0;
  BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  std::error_code result = ok ? std::error_code() : LastError();
  CloseHandle(h);
  return result;
}

}  // namespace

std::error_code WriteWholeFile(const std::string& path, std::string_view bytes, int) {
  return WriteFileAs(path, bytes, CREATE_ALWAYS);
}

std::error_code WriteNewFile(const std::string& path, std::string_view bytes, int) {
  return WriteFileAs(path, bytes, CREATE_NEW);
}

std::error_code RemoveFile(const std::string& path) {
  if (!DeleteFileW(ToWide(path).c_str())) return LastError();
  return {};
}

std::error_code TryLockFile(const std::string& path, intptr_t& handle) {
  HANDLE h = CreateFileW(ToWide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastError();
  OVERLAPPED at{};
  // Locks one byte at offset zero, taken from the zeroed OVERLAPPED, and fails at once instead of
  // waiting, which leaves the polling to Acquire.
  if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    DWORD code = GetLastError();
    CloseHandle(h);
    // Both lock-busy codes become the portable would-block code that Acquire waits on.
    if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) return std::make_error_code(std::errc::operation_would_block);
    return std::error_code(static_cast<int>(code), Win32Category());
  }
  handle = reinterpret_cast<intptr_t>(h);
  return {};
}

void UnlockFile(intptr_t handle) {
  HANDLE h = reinterpret_cast<HANDLE>(handle);
  OVERLAPPED at{};
  // Releases the same one-byte range that TryLockFile took, then closes the handle it kept open.
  UnlockFileEx(h, 0, 1, 0, &at);
  CloseHandle(h);
}

}  // namespace wisp::internal
