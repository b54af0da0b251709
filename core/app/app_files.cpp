#include "core/app/app_files.h"

#include <filesystem>
#include <thread>

#include "base/quote.h"
#include "core/app/app_files_os.h"
#include "core/app/paths.h"

namespace fs = std::filesystem;

namespace wisp {
namespace {

class Win32ErrorCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "win32"; }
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
    ec = RetryInUse([&] { return internal::ReadWholeFile(path, bytes); }, sleep);
    if (!ec) return bytes;
    if (!NotExist(ec)) return ReadError(path, ec);
    if (!ReplacementPending(path)) {
      ec = internal::ReadWholeFile(path, bytes);
      if (!ec) return bytes;
      return ReadError(path, ec);
    }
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

Status WriteAppFile(const std::string& path, std::string_view bytes, int mode) {
  fs::path p = PathOf(path);
  std::error_code ec;
  if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
  if (ec) return Error("wisp: cannot create the folder of " + GoQuote(path) + ": " + ec.message());
  std::string tmp = path + ".tmp";
  ec = RetryInUse([&] { return internal::WriteWholeFile(tmp, bytes, mode); });
  if (ec) return Error("wisp: cannot write " + GoQuote(tmp) + ": " + ec.message());
  std::error_code rename_ec = RetryInUse([&] { return internal::RenameFile(tmp, path); });
  if (rename_ec) return RenameError(tmp, path, rename_ec);
  return {};
}

}  // namespace wisp
