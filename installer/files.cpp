#include "installer/files.h"

#include <system_error>

#include "base/random.h"
#include "installer/os_error.h"

#ifdef _WIN32
#include <windows.h>

#include "base/utf.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace wisp::installer {

namespace fs = std::filesystem;

namespace {

Error PathError(std::string_view op, const fs::path& path, unsigned long code) {
#ifdef _WIN32
  return Errorf("wisp: {} {}: {}", op, FromWide(path.wstring()), OsErrorText(code));
#else
  return Errorf("wisp: {} {}: {}", op, path.string(), OsErrorText(code));
#endif
}

// Creates one folder with mode 0700. Sets *exists when something was already
// there (and leaves it alone).
Status MakeFolder(const fs::path& path, bool* exists) {
  *exists = false;
#ifdef _WIN32
  if (CreateDirectoryW(path.c_str(), nullptr)) return {};
  DWORD code = GetLastError();
  if (code == ERROR_ALREADY_EXISTS) {
    *exists = true;
    return {};
  }
  return PathError("mkdir", path, code);
#else
  if (mkdir(path.c_str(), 0700) == 0) return {};
  int code = errno;
  if (code == EEXIST) {
    *exists = true;
    return {};
  }
  return PathError("mkdir", path, code);
#endif
}

}  // namespace

fs::path UserTempFolder() {
  std::error_code ec;
  fs::path temp = fs::temp_directory_path(ec);
  if (ec || temp.empty()) {
#ifdef _WIN32
    return fs::path(L"C:\\Windows\\Temp");
#else
    return fs::path("/tmp");
#endif
  }
  return temp;
}

Result<fs::path> MakeTempFolder(const fs::path& parent, std::string_view prefix) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix = WISP_TRY(RandomBase32(12));
    for (char& c : suffix) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    fs::path path = parent / (std::string(prefix) + suffix);
    bool exists = false;
    WISP_TRY(MakeFolder(path, &exists));
    if (!exists) return path;
  }
  return Errorf("wisp: mkdir {}: no unused name found", (parent / std::string(prefix)).string());
}

Status MakeFolders(const fs::path& path) {
  if (path.empty()) return {};
  std::error_code ec;
  if (fs::is_directory(fs::symlink_status(path, ec))) return {};
  if (path.has_parent_path() && path.parent_path() != path) WISP_TRY(MakeFolders(path.parent_path()));
  bool exists = false;
  WISP_TRY(MakeFolder(path, &exists));
  if (exists && !fs::is_directory(fs::symlink_status(path, ec))) {
#ifdef _WIN32
    return PathError("mkdir", path, ERROR_ALREADY_EXISTS);
#else
    return PathError("mkdir", path, ENOTDIR);
#endif
  }
  return {};
}

#ifdef _WIN32
struct NewFile::Handle {
  HANDLE h = INVALID_HANDLE_VALUE;
};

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
#else
struct NewFile::Handle {
  int fd = -1;
};

Result<NewFile> NewFile::Create(const fs::path& path) {
  // O_EXCL fails on anything already there, links included.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return PathError("open", path, errno);
  auto handle = std::make_unique<Handle>();
  handle->fd = fd;
  return NewFile(std::move(handle), path);
}

Status NewFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(handle_->fd, bytes.data(), std::min<size_t>(bytes.size(), 1u << 30));
    if (n < 0) {
      if (errno == EINTR) continue;
      return PathError("write", path_, errno);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

Status NewFile::Close() {
  if (!handle_ || handle_->fd < 0) return {};
  int fd = handle_->fd;
  handle_->fd = -1;
  if (close(fd) != 0) return PathError("close", path_, errno);
  return {};
}
#endif

NewFile::NewFile(std::unique_ptr<Handle> handle, fs::path path) : handle_(std::move(handle)), path_(std::move(path)) {}
NewFile::NewFile(NewFile&& other) noexcept = default;
NewFile::~NewFile() { (void)Close(); }

Status ReplaceFileSafely(const fs::path& path, std::string_view bytes) {
  std::string suffix = WISP_TRY(RandomBase32(8));
  fs::path temp = path;
  temp += "." + suffix + ".tmp";
  {
    NewFile file = WISP_TRY(NewFile::Create(temp));
    Status written = file.Write(bytes);
    Status closed = file.Close();
    if (!written.ok() || !closed.ok()) {
      std::error_code ec;
      fs::remove(temp, ec);
      return written.ok() ? closed : written;
    }
  }
#ifdef _WIN32
  if (!MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DWORD code = GetLastError();
    DeleteFileW(temp.c_str());
    return PathError("rename", path, code);
  }
#else
  if (rename(temp.c_str(), path.c_str()) != 0) {
    int code = errno;
    unlink(temp.c_str());
    return PathError("rename", path, code);
  }
#endif
  return {};
}

Result<std::string> ReadFilePrefix(const fs::path& path, size_t limit) {
  std::string out(limit, '\0');
  size_t got = 0;
#ifdef _WIN32
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return PathError("open", path, GetLastError());
  // A pipe or a device behind the name would block or answer with anything.
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    return Errorf("wisp: open {}: not a regular file", FromWide(path.wstring()));
  }
  while (got < limit) {
    DWORD n = 0;
    if (!ReadFile(h, out.data() + got, static_cast<DWORD>(std::min<size_t>(limit - got, 1u << 30)), &n, nullptr)) {
      DWORD code = GetLastError();
      CloseHandle(h);
      return PathError("read", path, code);
    }
    if (n == 0) break;
    got += n;
  }
  CloseHandle(h);
#else
  // Non-blocking, so that a FIFO planted at the name cannot hold the open (and
  // the caller) until some writer comes; only a regular file is read.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return PathError("open", path, errno);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return Errorf("wisp: open {}: not a regular file", path.string());
  }
  while (got < limit) {
    ssize_t n = read(fd, out.data() + got, limit - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int code = errno;
      close(fd);
      return PathError("read", path, code);
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
#endif
  out.resize(got);
  return out;
}

void RemoveAllQuietly(const fs::path& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
}

}  // namespace wisp::installer
