/*
 * Provides the operating-system operations on POSIX with raw descriptors. It turns errno into
 * generic-category codes, retries calls interrupted by signals, and opens every descriptor
 * close-on-exec so that child processes inherit no file or lock.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "core/app/app_files_os.h"
#include "core/app/paths.h"

namespace fs = std::filesystem;

namespace wisp::internal {
namespace {

std::error_code LastError() { return std::error_code(errno, std::generic_category()); }

}  // namespace

// POSIX has no Windows error texts; the empty answer makes the category fall back to its numbered
// message.
std::string Win32ErrorText(int) { return {}; }

std::error_code ReadWholeFile(const std::string& path, std::string& out) {
  out.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return LastError();
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      auto ec = LastError();
      ::close(fd);
      return ec;
    }
    if (n == 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return {};
}

std::error_code RenameFile(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::path f = PathOf(from), t = PathOf(to);
  // Paths compare as written, so "a" and "./a" count as different folders and take plain rename.
  if (f.parent_path() == t.parent_path()) {
    // Within one folder, rename through that folder alone, so that a link swapped
    // in for a path component meanwhile cannot redirect the rename.
    std::string folder = f.has_parent_path() ? f.parent_path().string() : ".";
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
      ec = LastError();
    } else {
      if (::renameat(dir, f.filename().c_str(), dir, t.filename().c_str()) != 0) ec = LastError();
      ::close(dir);
    }
  } else if (::rename(from.c_str(), to.c_str()) != 0) {
    ec = LastError();
  }
  return ec;
}

namespace {

std::error_code WriteOpened(int fd, std::string_view bytes, int mode);

}  // namespace

std::error_code WriteWholeFile(const std::string& path, std::string_view bytes, int mode) {
  // The mode given to open applies only when the file is created, and the umask reduces it;
  // WriteOpened sets it again with fchmod.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return LastError();
  return WriteOpened(fd, bytes, mode);
}

std::error_code WriteNewFile(const std::string& path, std::string_view bytes, int mode) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return LastError();
  return WriteOpened(fd, bytes, mode);
}

std::error_code RemoveFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return LastError();
  return {};
}

std::error_code TryLockFile(const std::string& path, intptr_t& handle) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return LastError();
  // Non-blocking: a lock held through another open description fails with EWOULDBLOCK, which is
  // mapped to the portable code Acquire waits on; other failures close the descriptor and come
  // back unchanged.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    std::error_code ec = errno == EWOULDBLOCK ? std::make_error_code(std::errc::operation_would_block) : LastError();
    ::close(fd);
    return ec;
  }
  // The descriptor stays open as the lock's handle, and the flock lock lasts as long as it does.
  handle = fd;
  return {};
}

void UnlockFile(intptr_t handle) {
  // Closing the only descriptor releases the lock.
  ::close(static_cast<int>(handle));
}

namespace {

std::error_code WriteOpened(int fd, std::string_view bytes, int mode) {
  std::error_code ec;
  ::fchmod(fd, static_cast<mode_t>(mode));
  size_t done = 0;
  while (done < bytes.size()) {
    // A write may store fewer bytes than asked, so the loop continues from where it stopped.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ec = LastError();
      break;
    }
    done += static_cast<size_t>(n);
  }
  // A close failure is reported only when no write failed first, so the earliest error is kept.
  if (::close(fd) != 0 && !ec) ec = LastError();
  return ec;
}

}  // namespace

}  // namespace wisp::internal
