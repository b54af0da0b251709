/*
 * Reads, writes and locks small files that several processes of one program share, retrying
 * through brief conflicts. RetryInUse repeats an operation while Windows reports a sharing
 * violation or access denied. ReadAppFile wraps it in a second loop for a file that is briefly
 * missing while another writer's temporary file sits beside it. WriteAppFile writes an exclusively
 * created temporary file and renames it over the path. Platform work goes through the internal
 * functions, and AppFileLock polls a non-blocking operating-system lock until a deadline.
 */
#include "core/app/app_files.h"

#include <filesystem>
#include <thread>

#include "base/ascii.h"
#include "base/quote.h"
#include "base/random.h"
#include "core/app/app_files_os.h"
#include "core/app/paths.h"

namespace fs = std::filesystem;

namespace wisp {
namespace {

class Win32ErrorCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "win32"; }
  // Falls back to a numbered text when the system has none, which is always the case on POSIX
  // builds, where Win32ErrorText returns empty.
  std::string message(int code) const override {
    std::string text = internal::Win32ErrorText(code);
    return text.empty() ? "Windows error " + std::to_string(code) : text;
  }
};

bool InUse(const std::error_code& ec) {
  return ec.category() == Win32Category() && (ec.value() == kErrorSharingViolation || ec.value() == kErrorAccessDenied);
}

bool NotExist(const std::error_code& ec) {
  if (ec.category() == Win32Category()) return ec.value() == 2 || ec.value() == 3;
  return ec == std::errc::no_such_file_or_directory;
}

// A replacement of `path` seems in progress: a file "." + base + "." … ".tmp" beside it.
bool ReplacementPending(const std::string& path) {
  fs::path p = PathOf(path);
  std::string prefix = "." + TextOf(p.filename()) + ".";
  std::error_code ec;
  fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
  // Scan errors end the loop quietly and count as no replacement. For "locale" the prefix is
  // ".locale.", so ".locale.x7.tmp" matches, while ".locale.tmp" is one character too short.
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
  // Allocated once and never destroyed, so comparisons against it stay valid even during static
  // destruction.
  static const Win32ErrorCategory* category = new Win32ErrorCategory;
  return *category;
}

void RealSleep(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

std::error_code RetryInUse(const std::function<std::error_code()>& op, const Sleeper& sleep) {
  std::error_code ec;
  // At most ten calls with nine sleeps between them, 100 + 200 + … + 900 = 4500 ms in all; no
  // sleep follows the last call.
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
    ec = RetryInUse([&] { return internal::ReadWholeFile(path, bytes); }, sleep);
    if (!ec) return bytes;
    if (!NotExist(ec)) return ReadError(path, ec);
    // With no temporary file beside it, one more plain read covers a replacement that landed
    // between the failed read and the folder scan, which leaves no temporary file but a present
    // path.
    if (!ReplacementPending(path)) {
      ec = internal::ReadWholeFile(path, bytes);
      if (!ec) return bytes;
      return ReadError(path, ec);
    }
    // The waits add up to at most 100 ms (10 + 20 + 30 + 40), with none after the fifth attempt.
    if (attempt < 5) sleep(std::chrono::milliseconds(10 * attempt));
  }
  return ReadError(path, ec);
}

namespace {

Error RenameError(const std::string& from, const std::string& to, const std::error_code& ec) {
  return Error("wisp: rename " + GoQuote(from) + " " + GoQuote(to) + ": " + ec.message());
}

}  // namespace

Status RenameOver(const std::string& from, const std::string& to) {
  std::error_code ec = RetryInUse([&] { return internal::RenameFile(from, to); });
  if (ec) return RenameError(from, to, ec);
  return {};
}

namespace {

std::function<void(const std::string&)>& BeforeRename() {
  static auto* hook = new std::function<void(const std::string&)>;
  return *hook;
}

}  // namespace

void SetBeforeRenameForTesting(std::function<void(const std::string& temp)> hook) { BeforeRename() = std::move(hook); }

std::string AppFileTempPath(const std::string& path, const std::string& unique) {
  fs::path p = PathOf(path);
  fs::path name = PathOf("." + TextOf(p.filename()) + "." + unique + ".tmp");
  return TextOf(p.has_parent_path() ? p.parent_path() / name : name);
}

Status WriteAppFile(const std::string& path, std::string_view bytes, int mode) {
  fs::path p = PathOf(path);
  std::error_code ec;
  if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
  if (ec) return Error("wisp: cannot create the folder of " + GoQuote(path) + ": " + ec.message());
  // A name no other writer draws: two processes replacing the file at once
  // each write their own temporary file, and the last rename wins whole.
  std::string tmp;
  // A name that collides with an existing file is drawn again, up to three times; any other
  // outcome, success included, ends the loop.
  for (int attempt = 0; attempt < 3; ++attempt) {
    auto unique = RandomBase32(16);
    if (!unique.ok()) return unique.Err();
    tmp = AppFileTempPath(path, AsciiLower(unique.Value()));
    ec = RetryInUse([&] { return internal::WriteNewFile(tmp, bytes, mode); });
    if (ec != std::errc::file_exists && !(ec.category() == Win32Category() && ec.value() == 80)) break;
  }
  if (ec) {
    (void)internal::RemoveFile(tmp);
    return Error("wisp: cannot write " + GoQuote(tmp) + ": " + ec.message());
  }
  // Runs after the temporary file is complete and closed, so a test stopping here leaves exactly
  // what a crash before the rename would.
  if (auto& hook = BeforeRename()) hook(tmp);
  std::error_code rename_ec = RetryInUse([&] { return internal::RenameFile(tmp, path); });
  if (rename_ec) {
    (void)internal::RemoveFile(tmp);
    return RenameError(tmp, path, rename_ec);
  }
  return {};
}

AppFileLock AppFileLock::Acquire(const std::string& lock_path, std::chrono::milliseconds wait) {
  AppFileLock lock;
  // The steady clock keeps a wall-clock change from stretching or cutting the wait; the default
  // 2000 ms with 5 ms polls gives about 400 attempts.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    intptr_t handle = -1;
    std::error_code ec = internal::TryLockFile(lock_path, handle);
    if (!ec) {
      lock.handle_ = handle;
      return lock;
    }
    // Only a lock held elsewhere is worth waiting for; a lock file that cannot
    // be made at all will not appear by waiting.
    if (ec != std::errc::operation_would_block || std::chrono::steady_clock::now() >= deadline) return lock;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// A moved-from lock holds -1, so only one object ever unlocks a given handle.
AppFileLock::~AppFileLock() {
  if (handle_ != -1) internal::UnlockFile(handle_);
}

}  // namespace wisp
