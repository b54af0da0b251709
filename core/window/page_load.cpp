// Page loading bookkeeping: the first page, load outcomes, the session blob,
// file resolution and downloads.

#include <cerrno>
#include <filesystem>

#include "base/quote.h"
#include "base/worker_pool.h"
#include "core/bridge/service.h"
#include "core/scheme/frontend.h"
#include "core/app/paths.h"
#include "core/scheme/scheme_serve.h"
#include "core/window/window_internal.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace wisp {
namespace {

// Every encoded session blob starts with these bytes and then this one version byte.
// DecodeSessionBlob rejects a blob whose prefix or version byte is different.
constexpr std::string_view kSessionMagic = "wisp-session";
constexpr char kSessionVersion = 1;

bool Exists(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::exists(p, ec);
}

// Creates `path` empty, failing when it already exists.
enum class Create { kMade, kExists, kFailed };
// O_CREAT with O_EXCL checks for the name and creates it in one atomic step. So when two callers
// race for the same name, at most one gets kMade, and ReserveUniquePath depends on that. EEXIST
// maps to kExists so the caller can try another name; any other errno is kFailed. On success the
// file is closed at once and stays on disk, empty, as the reservation.
Create CreateExclusive(const std::string& path) {
#if defined(_WIN32)
  std::wstring wide = PathOf(path).wstring();
  int fd = _wopen(wide.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) return errno == EEXIST ? Create::kExists : Create::kFailed;
  _close(fd);
#else
  int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0) return errno == EEXIST ? Create::kExists : Create::kFailed;
  ::close(fd);
#endif
  return Create::kMade;
}

}  // namespace

// Keeps the text before the first '/', or the whole name if it has none. For example,
// "windows/webview2" gives "windows" and "gtk" stays "gtk".
std::string PlatformOfBackend(std::string_view backend_name) {
  return std::string(backend_name.substr(0, backend_name.find('/')));
}

// The layout is magic, version byte, Platform, NUL, URL, NUL, Engine, and the 3 in the reserve
// counts the version byte and both NULs. Engine comes last with no terminator, so it may contain
// NULs itself. Platform and URL must not contain NULs, because the decoder splits on the first
// two.
platform::Bytes EncodeSessionBlob(const SessionBlob& blob) {
  platform::Bytes out;
  out.reserve(kSessionMagic.size() + 3 + blob.Platform.size() + blob.URL.size() + blob.Engine.size());
  out += kSessionMagic;
  out += kSessionVersion;
  out += blob.Platform;
  out += '\0';
  out += blob.URL;
  out += '\0';
  out += blob.Engine;
  return out;
}

// After the header, the text splits at the first two NULs, and everything past the second NUL is
// Engine. Too short a blob, another prefix, another version byte or fewer than two NULs gives
// none. For example, "wisp-session\x01windows\0url" has a single NUL and is rejected.
std::optional<SessionBlob> DecodeSessionBlob(const platform::Bytes& bytes) {
  std::string_view b(bytes);
  if (b.size() < kSessionMagic.size() + 1 || b.substr(0, kSessionMagic.size()) != kSessionMagic) return std::nullopt;
  if (b[kSessionMagic.size()] != kSessionVersion) return std::nullopt;
  std::string_view rest = b.substr(kSessionMagic.size() + 1);
  size_t first = rest.find('\0');
  if (first == std::string_view::npos) return std::nullopt;
  size_t second = rest.find('\0', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  SessionBlob out;
  out.Platform = std::string(rest.substr(0, first));
  out.URL = std::string(rest.substr(first + 1, second - first - 1));
  out.Engine = std::string(rest.substr(second + 1));
  return out;
}

// The blob wins only when it decodes, comes from the running platform, has a non-empty engine part
// and the engine accepts it; in that case nothing is loaded. Otherwise a non-empty saved URL
// replaces `url`, and a blob that does not decode is ignored. An empty target loads nothing and
// still succeeds.
Status LoadFirstPage(Window& w, const platform::Bytes& blob, const std::string& url) {
  auto native = w.NativeOrNull();
  if (!native) return WindowDestroyedError();
  std::string target = url;
  if (!blob.empty()) {
    if (auto decoded = DecodeSessionBlob(blob)) {
      // Only this platform's engine reads its own history blob.
      if (decoded->Platform == PlatformOfBackend(App().Backend().Name()) && !decoded->Engine.empty() &&
          native->RestoreSessionState(decoded->Engine))
        return {};
      if (!decoded->URL.empty()) target = decoded->URL;
    }
  }
  if (target.empty()) return {};
  std::string resolved = WISP_TRY(ResolveURL(target));
  PageState& page = w.Page()->State();
  // A load by URL drops any remembered text document, so a later reload cannot show it again.
  page.html.reset();
  ++page.loads;
  native->LoadURL(resolved);
  return {};
}

void WindowHandlerImpl::LoadFinished() {
  WISP_WINDOW_OR();
  // While a report is still pending after the commit, the bridge host's ThemeColor is called with
  // an empty string.
  if (w->PageData().theme_color_pending) w->bridge_host_->ThemeColor("");
  w->PageData().on_did_finish_load.Fire();
  w->FireReadyToShow();
}

void WindowHandlerImpl::LoadFailed(const std::string& url, int64_t code, const std::string& description) {
  WISP_WINDOW_OR();
  PageState& page = w->PageData();
  if (page.theme_color_pending) w->bridge_host_->ThemeColor("");
  // This snapshots the load count. If a failure listener starts another load, the count moves and
  // ready-to-show waits for that load instead of firing for the failed one.
  int64_t loads = page.loads;
  page.on_did_fail_load.Fire(LoadError{url, code, description});
  if (page.loads == loads) w->FireReadyToShow();
}

// Backslashes become slashes, so Windows-style names split too. Empty and "." elements are
// dropped, and ".." removes the previous element but never climbs above the root. Only the last
// element is returned: "C:\\Users\\x\\file.txt" gives "file.txt", "a/b/../c.zip" gives "c.zip",
// and "/", "" and "../.." give "download".
std::string DownloadName(std::string_view suggested) {
  std::string s(suggested);
  for (char& c : s)
    if (c == '\\') c = '/';
  // The last element of the cleaned, rooted path.
  std::vector<std::string> parts;
  size_t i = 0;
  // The `<=` lets the text after the last '/' be read as an element, or the whole string when
  // there is no '/'.
  while (i <= s.size()) {
    size_t j = s.find('/', i);
    if (j == std::string::npos) j = s.size();
    std::string part = s.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  return parts.empty() ? "download" : parts.back();
}

// The extension is split at the last '.' that follows the last separator, so "a.txt" tries
// "a.txt", then "a (2).txt", "a (3).txt" and so on, while "noext" tries "noext (2)". The first try
// never adds " (1)". Each candidate is created exclusively, and the caller owns the empty file
// that results. Any failure other than an existing name, such as a missing folder, ends the search
// at once.
Result<std::string> ReserveUniquePath(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  size_t dot = path.rfind('.');
  std::string stem = path, ext;
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    stem = path.substr(0, dot);
    ext = path.substr(dot);
  }
  for (int n = 1; n < 100000; ++n) {
    std::string candidate = n == 1 ? path : stem + " (" + std::to_string(n) + ")" + ext;
    switch (CreateExclusive(candidate)) {
      case Create::kMade:
        return candidate;
      case Create::kExists:
        continue;
      case Create::kFailed:
        return Error("wisp: cannot create " + candidate);
    }
  }
  return Error("wisp: no free name for " + path);
}

// An absolute path is only checked for existence. A relative path is tried against the current
// directory, then the executable's directory, then ../Resources beside that directory, and the
// first match is returned. If the current directory cannot be read, it is skipped.
Result<std::string> ResolvePageFile(const std::string& path, const std::string& exe_dir) {
  std::filesystem::path p = PathOf(path);
  if (p.is_absolute()) {
    if (!Exists(p)) return Error("wisp: file " + GoQuote(path) + " not found", ErrKind::kNotFound);
    return path;
  }
  std::error_code ec;
  std::vector<std::filesystem::path> tries;
  auto cwd = std::filesystem::current_path(ec);
  if (!ec) tries.push_back(cwd / p);
  if (!exe_dir.empty()) {
    tries.push_back(PathOf(exe_dir) / p);
    tries.push_back(PathOf(exe_dir) / ".." / "Resources" / p);
  }
  for (const auto& t : tries)
    if (Exists(t)) return TextOf(t);
  return Error("wisp: file " + GoQuote(path) + " not found", ErrKind::kNotFound);
}

// Returns the destination path, or "" to refuse the download. An untrusted page with no
// will-download listener is refused outright. Otherwise a unique file is reserved in the downloads
// folder and offered to listeners as event.Path. Listeners may prevent the download, clear the
// path or choose another. If the reservation fails, Path starts empty.
std::string WindowHandlerImpl::DownloadStarted(const std::string& url, const std::string& suggested) {
  WISP_WINDOW_OR("");
  PageState& page = w->PageData();
  if (!page.trusted && page.on_will_download.Len() == 0) return "";
  DownloadEvent event;
  event.URL = url;
  event.SuggestedName = DownloadName(suggested);
  std::string reserved;
  auto folder = App().Path("downloads");
  if (folder.ok()) {
    std::error_code ec;
    std::filesystem::create_directories(PathOf(folder.Value()), ec);
    auto path = ReserveUniquePath(TextOf(PathOf(folder.Value()) / PathOf(event.SuggestedName)));
    if (path.ok()) reserved = path.Value();
  }
  event.Path = reserved;
  page.on_will_download.Fire(event);
  bool keep = !event.DefaultPrevented() && !event.Path.empty();
  // The placeholder is deleted when the download is refused or sent elsewhere, so only an accepted
  // reservation stays on disk.
  if (!reserved.empty() && (!keep || event.Path != reserved)) {
    std::error_code ec;
    std::filesystem::remove(PathOf(reserved), ec);  // the name was only held for this download
  }
  return keep ? event.Path : "";
}

void WindowHandlerImpl::DownloadFinished(const std::string& url, const std::string& path, std::optional<Error> err) {
  WISP_WINDOW_OR();
  w->PageData().on_download_done.Fire(Download{url, path, std::move(err)});
}

void WindowHandlerImpl::SchemeDownload(const std::string& url) {
  // The hooks hold only a weak reference. If the window has gone, started returns "" and so
  // refuses the download, and finished does nothing.
  std::weak_ptr<Window> weak = w_;
  DownloadHooks hooks;
  hooks.started = [weak](const std::string& u, const std::string& name) -> std::string {
    auto w = weak.lock();
    if (!w) return "";
    return w->handler_->DownloadStarted(u, name);
  };
  hooks.finished = [weak](const std::string& u, const std::string& path, std::optional<Error> err) {
    if (auto w = weak.lock()) w->handler_->DownloadFinished(u, path, std::move(err));
  };
  // The download may wait on the UI thread (for its destination) and on the
  // handler: a worker of its own.
  RunOnWorker([url, hooks = std::move(hooks), ui = &App().Loop()] { DownloadScheme(url, hooks, *ui); });
}

}  // namespace wisp
