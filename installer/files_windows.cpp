/*
 * Windows half of the installer's file layer, with the same functions and NewFile type as the
 * POSIX build, written against Win32 calls on wide-character paths. Error codes come from
 * GetLastError and are read before any cleanup call, such as DeleteFileW or CloseHandle, can
 * change them. NewFile's Handle holds INVALID_HANDLE_VALUE once closed, so a Close after Close, or
 * the destructor after Close, returns success.
 */
#include <windows.h>

#include <algorithm>

#include "base/utf_path.h"
#include "installer/files.h"
#include "installer/files_os.h"

namespace wisp::installer {

namespace fs = std::filesystem;

using internal::PathError;

namespace internal {

fs::path FallbackTempFolder() { return fs::path(L"C:\\Windows\\Temp"); }

// Stands where the POSIX build returns ENOTDIR, because CreateDirectoryW reports an entry in the
// way with this same code.
unsigned long NotAFolderCode() { return ERROR_ALREADY_EXISTS; }

Status MakeFolder(const fs::path& path, bool* exists) {
  *exists = false;
  // With no security attributes, the folder gets the default permissions inherited from its
  // parent, not an owner-only mode as on POSIX.
  if (CreateDirectoryW(path.c_str(), nullptr)) return {};
  DWORD code = GetLastError();
  if (code == ERROR_ALREADY_EXISTS) {
    *exists = true;
    return {};
  }
  return PathError("mkdir", path, code);
}

Status RenameOverOrDelete(const fs::path& from, const fs::path& to) {
  // MOVEFILE_REPLACE_EXISTING lets an existing `to` be overwritten. On failure the source is
  // deleted and the destination is named in the error.
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DWORD code = GetLastError();
    DeleteFileW(from.c_str());
    return PathError("rename", to, code);
  }
  return {};
}

}  // namespace internal

struct NewFile::Handle {
  HANDLE h = INVALID_HANDLE_VALUE;
};

// Share mode 0 keeps any other handle from opening the file while this one is open.
Result<NewFile> NewFile::Create(const fs::path& path) {
  // CREATE_NEW fails on anything already there, links included.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return PathError("open", path, GetLastError());
  auto handle = std::make_unique<Handle>();
  handle->h = h;
  return NewFile(std::move(handle), path);
}

Status NewFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    // Each chunk is capped at 1 GiB so its size fits a DWORD; WriteFile may report fewer bytes
    // written, and the loop sends the rest.
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(handle_->h, bytes.data(), chunk, &written, nullptr)) {
      return PathError("write", path_, GetLastError());
    }
    bytes.remove_prefix(written);
  }
  return {};
}

Status NewFile::Close() {
  if (!handle_ || handle_->h == INVALID_HANDLE_VALUE) return {};
  HANDLE h = handle_->h;
  handle_->h = INVALID_HANDLE_VALUE;
  if (!CloseHandle(h)) return PathError("close", path_, GetLastError());
  return {};
}

NewFile::NewFile(std::unique_ptr<Handle> handle, fs::path path) : handle_(std::move(handle)), path_(std::move(path)) {}
NewFile::NewFile(NewFile&& other) noexcept = default;
NewFile::~NewFile() { (void)Close(); }

Result<std::string> ReadFilePrefix(const fs::path& path, size_t limit) {
  std::string out(limit, '\0');
  size_t got = 0;
  // Read, write and delete sharing let the file be read while another program holds it open.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return PathError("open", path, GetLastError());
  // A pipe or a device behind the name would block or answer with anything.
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    return Errorf("wisp: open {}: not a regular file", TextOf(path));
  }
  while (got < limit) {
    DWORD n = 0;
    // Each request is capped at 1 GiB to fit a DWORD; a short read adds n and asks for the rest.
    if (!ReadFile(h, out.data() + got, static_cast<DWORD>(std::min<size_t>(limit - got, 1u << 30)), &n, nullptr)) {
      DWORD code = GetLastError();
      CloseHandle(h);
      return PathError("read", path, code);
    }
    if (n == 0) break;
    got += n;
  }
  CloseHandle(h);
  out.resize(got);
  return out;
}

}  // namespace wisp::installer
