// Saving an app-scheme URL that a page navigated to as a download.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>

#include "base/random.h"
#include "core/app/app_files.h"
#include "core/app/paths.h"
#include "core/scheme/scheme_serve.h"

namespace wisp {
namespace {

// The "filename" parameter of a Content-Disposition value, or "".
std::string DispositionFilename(std::string_view value) {
  // Scanning starts after the first ';', so the disposition type itself is never read as a
  // parameter; a value with no ';' gives "".
  size_t semi = value.find(';');
  while (semi != std::string_view::npos) {
    size_t start = semi + 1;
    semi = value.find(';', start);
    // Each parameter runs to the next ';' or to the end. semi is advanced before any continue, so
    // the loop always moves on.
    std::string_view param = value.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start);
    while (!param.empty() && param.front() == ' ') param.remove_prefix(1);
    size_t eq = param.find('=');
    if (eq == std::string_view::npos) continue;
    std::string key(param.substr(0, eq));
    // The key is lower-cased and its trailing spaces are cut, so "FileName =x" matches. Only the
    // exact key "filename" counts, so "filename*" is passed over.
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (!key.empty() && key.back() == ' ') key.pop_back();
    if (key != "filename") continue;
    std::string_view v = param.substr(eq + 1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    // A quoted value loses its quotes, and each backslash escape keeps just the escaped character:
    // "a\"b" becomes a"b. A backslash right before the closing quote is kept as it is.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') {
      std::string out;
      for (size_t i = 1; i + 1 < v.size(); ++i) {
        if (v[i] == '\\' && i + 2 < v.size()) ++i;
        out += v[i];
      }
      return out;
    }
    return std::string(v);
  }
  return "";
}

// Gives the last path segment once trailing slashes are dropped, so "/a/b/" gives "b". An
// unparsable URL gives "", an empty path ".", and a path of only slashes "/".
std::string NameFromURL(const std::string& url) {
  auto u = ParseURL(url);
  if (!u.ok()) return "";
  std::string p = u->path;
  if (p.empty()) return ".";
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (p == "/") return "/";
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Writer that DownloadScheme hands to the scheme handler. WriteHeader decides whether to save and
// where, Write streams the body into a temporary file, and End settles the outcome and posts it to
// the finished hook.
class DownloadWriter final : public ResponseWriter {
 public:
  DownloadWriter(const std::string& url, const DownloadHooks& hooks, UIQueue& ui)
      : url_(url), hooks_(hooks), ui_(ui) {}

  wisp::Header& Header() override { return header_; }

  void WriteHeader(int status) override {
    // Only the first call counts. Write and End call it with 200, so a handler that never sets a
    // status still has its body saved.
    if (wrote_) return;
    wrote_ = true;
    // A redirect or "not modified" carries no file: saving its empty body would
    // report an empty download as a success.
    if (status >= 300) {
      err_ = Errorf("wisp: downloading {}: {} {}", url_, status, StatusText(status));
      return;
    }
    std::string name = DispositionFilename(HeaderGet(header_, "Content-Disposition"));
    if (name.empty()) name = NameFromURL(url_);
    std::string path;
    // The capture of path by reference depends on OnMain having run the hook by the time it
    // returns.
    if (hooks_.started) ui_.OnMain([&] { path = hooks_.started(url_, name); });
    // An empty path means the download was refused, or there is no started hook. No file is opened
    // and no error is set, so End reports nothing.
    if (path.empty()) return;
    path_ = path;
    // The bytes go to a hidden sibling that replaces the destination only once
    // the body is whole: a download that breaks off never costs the user the
    // file it would have replaced.
    auto suffix = RandomBase32(12);
    if (!suffix.ok()) {
      err_ = suffix.Err();
      path_.clear();
      return;
    }
    auto dest = PathOf(path);
    // For /d/report.bin the temporary file is /d/.report.bin.<12 random characters>.part, in the
    // destination's own folder.
    temp_ = TextOf(dest.parent_path() / PathOf("." + TextOf(dest.filename()) + "." + *suffix + ".part"));
    file_.open(PathOf(temp_), std::ios::binary | std::ios::out | std::ios::trunc);
    if (!file_) {
      err_ = Errorf("wisp: cannot create {}", path);
      path_.clear();
    }
  }

  Result<size_t> Write(std::string_view data) override {
    WriteHeader(200);
    // Once the bytes have nowhere to go, they are dropped but reported as written. The handler
    // runs to its end, and End reports the single recorded error.
    if (!file_.is_open() || err_) return data.size();
    file_.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!file_) err_ = Errorf("wisp: cannot write {}", path_);
    return data.size();
  }

  // Marking the header as written keeps End's WriteHeader(200) from starting a save when the
  // handler threw before writing. An earlier error, such as a bad status, is kept in place of the
  // exception.
  void Panic(const std::string& what) {
    wrote_ = true;
    if (!err_) err_ = Errorf("wisp: downloading {}: panic: {}", url_, what);
  }

  void End() {
    WriteHeader(200);
    // The hook and fields are copied into the posted task because this writer lives on
    // DownloadScheme's stack and is gone by the time the task runs.
    auto finished = hooks_.finished;
    if (file_.is_open()) {
      file_.close();
      if (!file_ && !err_) err_ = Errorf("wisp: cannot close {}", path_);
      if (!err_) {
        if (auto moved = RenameOver(temp_, path_); !moved.ok()) err_ = moved.Err();
      }
      // After any failure the partial temporary file is removed, and errors while removing it are
      // ignored.
      if (err_) {
        std::error_code ec;
        std::filesystem::remove(PathOf(temp_), ec);
      }
      ui_.Post([finished, url = url_, path = path_, err = err_] {
        if (finished) finished(url, path, err);
      });
      return;
    }
    // No file was opened. Report the error with an empty path, or report nothing when the download
    // was refused.
    if (err_) {
      ui_.Post([finished, url = url_, err = err_] {
        if (finished) finished(url, "", err);
      });
    }
  }

 private:
  const std::string url_;
  const DownloadHooks& hooks_;
  UIQueue& ui_;
  wisp::Header header_;
  bool wrote_ = false;
  std::string path_;
  std::string temp_;  // where the body is written until it is whole
  std::ofstream file_;
  std::optional<Error> err_;
};

}  // namespace

void DownloadScheme(const std::string& url, const DownloadHooks& hooks, UIQueue& ui) {
  HttpHandler handler = ProtocolModule::Get().HandlerFor(url);
  auto parsed = ParseURL(url);
  if (!handler || !parsed.ok()) {
    auto finished = hooks.finished;
    ui.Post([finished, url] {
      if (finished) finished(url, "", Errorf("wisp: cannot download {}", url));
    });
    return;
  }
  // The request is a GET with an empty body, no request header, a content length of 0 and a
  // background context.
  HttpRequest r;
  r.method = "GET";
  r.url = *parsed;
  r.request_uri = parsed->EscapedPath().empty() ? "/" : parsed->EscapedPath();
  r.body = std::make_shared<platform::BufferBody>(std::string());
  r.context = Context::Background();
  DownloadWriter w(url, hooks, ui);
  // Exceptions are caught so that End still runs, cleans up the temporary file and reports the
  // outcome.
  try {
    handler(w, r);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "wisp: panic serving %s: %s\n", url.c_str(), e.what());
    w.Panic(e.what());
  } catch (...) {
    std::fprintf(stderr, "wisp: panic serving %s: unknown exception\n", url.c_str());
    w.Panic("unknown exception");
  }
  w.End();
}

}  // namespace wisp
