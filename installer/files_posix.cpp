/*
 * POSIX half of the installer's file layer: folder creation that reports an entry already there
 * instead of failing, a rename that removes its source when it fails, NewFile for creating and
 * writing a file that must not exist yet, and a bounded read of the start of a file. NewFile keeps
 * its descriptor in a private Handle. Create opens it, Write loops until every byte is out, and
 * Close marks the handle closed before closing it, so the destructor's own Close does nothing
 * after an explicit one. System errors are wrapped by PathError with the operation name, the path
 * and errno.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>

#include "base/utf_path.h"
#include "installer/files.h"
#include "installer/files_os.h"

namespace wisp::installer {

namespace fs = std::filesystem;

using internal::PathError;

namespace internal {

fs::path FallbackTempFolder() { return fs::path("/tmp"); }

// Error code for a path element that exists but is not a folder; the Windows build returns
// ERROR_ALREADY_EXISTS here.
unsigned long NotAFolderCode() { return ENOTDIR; }

Status MakeFolder(const fs::path& path, bool* exists) {
  *exists = false;
  // Mode 0700, less the umask: only the owner can list or enter the new folder.
  if (mkdir(path.c_str(), 0700) == 0) return {};
  int code = errno;
  // EEXIST counts as success with *exists set; the entry already there may be a file, and this
  // function does not check which.
  if (code == EEXIST) {
    *exists = true;
    return {};
  }
  return PathError("mkdir", path, code);
}

Status RenameOverOrDelete(const fs::path& from, const fs::path& to) {
  if (rename(from.c_str(), to.c_str()) != 0) {
    // errno is saved before unlink can overwrite it, so the reported code is the rename's.
    int code = errno;
    unlink(from.c_str());
    return PathError("rename", to, code);
  }
  return {};
}

}  // namespace internal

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
    // At most 1 GiB goes out per call. A short write advances the view by n and the loop goes on,
    // while EINTR retries the same chunk.
    ssize_t n = write(handle_->fd, bytes.data(), std::min<size_t>(bytes.size(), 1u << 30));
    if (n < 0) {
      if (errno == EINTR) continue;
      return PathError("write", path_, errno);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

// fd is cleared before close(), so a failed close is not retried and a second Close returns
// success; a moved-from NewFile, whose handle_ is null, returns success too.
Status NewFile::Close() {
  if (!handle_ || handle_->fd < 0) return {};
  int fd = handle_->fd;
  handle_->fd = -1;
  if (close(fd) != 0) return PathError("close", path_, errno);
  return {};
}

NewFile::NewFile(std::unique_ptr<Handle> handle, fs::path path) : handle_(std::move(handle)), path_(std::move(path)) {}
NewFile::NewFile(NewFile&& other) noexcept = default;
NewFile::~NewFile() { (void)Close(); }

// The buffer is sized to limit up front and cut down to the bytes read; a limit of 0 still opens
// the file and checks its type.
Result<std::string> ReadFilePrefix(const fs::path& path, size_t limit) {
  std::string out(limit, '\0');
  size_t got = 0;
  // Non-blocking, so that a FIFO planted at the name cannot hold the open (and
  // the caller) until some writer comes; only a regular file is read.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return PathError("open", path, errno);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return Errorf("wisp: open {}: not a regular file", TextOf(path));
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
  out.resize(got);
  return out;
}

}  // namespace wisp::installer
