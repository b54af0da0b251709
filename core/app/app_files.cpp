#include "core/app/app_files.h"

#include <filesystem>
#include <thread>

#include "base/quote.h"
#include "core/app/paths.h"

#if defined(_WIN32)
#include <windows.h>

#include "base/utf.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#endif

namespace fs = std::filesystem;

namespace wisp {
namespace {

class Win32ErrorCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "win32"; }
  std::string message(int code) const override {
#if defined(_WIN32)
    wchar_t* buffer = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (n && buffer) {
      std::wstring text(buffer, n);
      LocalFree(buffer);
      while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
      return FromWide(text);
    }
#endif
    return "Windows error " + std::to_string(code);
  }
};

bool InUse(const std::error_code& ec) {
  return ec.category() == Win32Category() && (ec.value() == kErrorSharingViolation || ec.value() == kErrorAccessDenied);
}

bool NotExist(const std::error_code& ec) {
  if (ec.category() == Win32Category()) return ec.value() == 2 || ec.value() == 3;
  return ec == std::errc::no_such_file_or_directory;
}

#if defined(_WIN32)
std::error_code LastError() { return std::error_code(static_cast<int>(GetLastError()), Win32Category()); }
#endif

std::error_code ReadWhole(const std::string& path, std::string& out) {
  out.clear();
#if defined(_WIN32)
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
#else
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::error_code(errno, std::generic_category());
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      auto ec = std::error_code(errno, std::generic_category());
      ::close(fd);
      return ec;
    }
    if (n == 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
#endif
  return {};
}

// A replacement of `path` seems in progress: a file "." + base + "." … ".tmp" beside it.
bool ReplacementPending(const std::string& path) {
  fs::path p = PathOf(path);
  std::string prefix = "." + TextOf(p.filename()) + ".";
  std::error_code ec;
  fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = TextOf(it->path().filename());
    if (name.size() >= prefix.size() + 4 && name.rfind(prefix, 0) == 0 &&
        name.compare(name.size() - 4, 4, ".tmp") == 0)
      return true;
  }
  return false;
}

Error ReadError(const std::string& path, const std::error_code& ec) {
  return Error("wisp: cannot read " + GoQuote(path) + ": " + ec.message(),
               NotExist(ec) ? ErrKind::kNotFound : ErrKind::kOther);
}

}  // namespace

const std::error_category& Win32Category() {
  static const Win32ErrorCategory* category = new Win32ErrorCategory;
  return *category;
}

void RealSleep(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

std::error_code RetryInUse(const std::function<std::error_code()>& op, const Sleeper& sleep) {
  std::error_code ec;
  for (int attempt = 1; attempt <= 10; ++attempt) {
    ec = op();
    if (!ec || !InUse(ec)) return ec;
    if (attempt < 10) sleep(std::chrono::milliseconds(100 * attempt));
  }
  return ec;
}

Result<std::string> ReadAppFile(const std::string& path, const Sleeper& sleep) {
  std::string bytes;
  std::error_code ec;
  for (int attempt = 1; attempt <= 5; ++attempt) {
    ec = RetryInUse([&] { return ReadWhole(path, bytes); }, sleep);
    if (!ec) return bytes;
    if (!NotExist(ec)) return ReadError(path, ec);
    if (!ReplacementPending(path)) {
      ec = ReadWhole(path, bytes);
      if (!ec) return bytes;
      return ReadError(path, ec);
    }
    if (attempt < 5) sleep(std::chrono::milliseconds(10 * attempt));
  }
  return ReadError(path, ec);
}

namespace {

std::error_code RenameCode(const std::string& from, const std::string& to) {
  std::error_code ec;
#if defined(_WIN32)
  if (!MoveFileExW(ToWide(from).c_str(), ToWide(to).c_str(), MOVEFILE_REPLACE_EXISTING)) ec = LastError();
#else
  fs::path f = PathOf(from), t = PathOf(to);
  if (f.parent_path() == t.parent_path()) {
    // Within one folder, rename through that folder alone, so that a link swapped
    // in for a path component meanwhile cannot redirect the rename.
    std::string folder = f.has_parent_path() ? f.parent_path().string() : ".";
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
      ec = std::error_code(errno, std::generic_category());
    } else {
      if (::renameat(dir, f.filename().c_str(), dir, t.filename().c_str()) != 0)
        ec = std::error_code(errno, std::generic_category());
      ::close(dir);
    }
  } else if (::rename(from.c_str(), to.c_str()) != 0) {
    ec = std::error_code(errno, std::generic_category());
  }
#endif
  return ec;
}

Error RenameError(const std::string& from, const std::string& to, const std::error_code& ec) {
  return Error("wisp: rename " + GoQuote(from) + " " + GoQuote(to) + ": " + ec.message());
}

}  // namespace

Status RenameOver(const std::string& from, const std::string& to) {
  std::error_code ec = RetryInUse([&] { return RenameCode(from, to); });
  if (ec) return RenameError(from, to, ec);
  return {};
}

Status WriteAppFile(const std::string& path, std::string_view bytes, int mode) {
  fs::path p = PathOf(path);
  std::error_code ec;
  if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
  if (ec) return Error("wisp: cannot create the folder of " + GoQuote(path) + ": " + ec.message());
  std::string tmp = path + ".tmp";
#if defined(_WIN32)
  (void)mode;
  ec = RetryInUse([&]() -> std::error_code {
    HANDLE h = CreateFileW(ToWide(tmp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return LastError();
    DWORD written = 0;
    BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    std::error_code result = ok ? std::error_code() : LastError();
    CloseHandle(h);
    return result;
  });
#else
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) {
    ec = std::error_code(errno, std::generic_category());
  } else {
    ::fchmod(fd, static_cast<mode_t>(mode));
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        ec = std::error_code(errno, std::generic_category());
        break;
      }
      done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0 && !ec) ec = std::error_code(errno, std::generic_category());
  }
#endif
  if (ec) return Error("wisp: cannot write " + GoQuote(tmp) + ": " + ec.message());
  std::error_code rename_ec = RetryInUse([&] { return RenameCode(tmp, path); });
  if (rename_ec) return RenameError(tmp, path, rename_ec);
  return {};
}

}  // namespace wisp
