/*
 * Holds the front-end tree the application registers, under a mutex, and builds the app scheme's
 * handler from it: the embedded tree, else in development mode a folder named by
 * WISP_FRONTEND_DIST, else a 404 page. It also resolves relative window URLs against the
 * development server URL or kAppBaseURL, following RFC 3986 reference resolution with lexical
 * dot-segment removal. FrontendHandler copies the tree when it is called, so a later SetFrontend
 * only affects handlers built after it.
 */
#include "core/scheme/frontend.h"

#include <atomic>
#include <mutex>
#include <optional>

#include "base/ascii.h"
#include "base/env.h"
#include "core/scheme/file_server.h"
#include "core/scheme/file_server_internal.h"

namespace wisp {
namespace {

// Guards g_frontend.
std::mutex g_frontend_mu;
std::optional<FileTree> g_frontend;

// RFC 3986 5.2.4.
std::string RemoveDotSegments(const std::string& path) {
  if (path.empty()) return path;
  std::string cleaned = internal::CleanPath(path);
  // CleanPath drops a trailing slash that the reference meant.
  bool trailing = path.back() == '/' || (path.size() >= 2 && path.compare(path.size() - 2, 2, "/.") == 0) ||
                  (path.size() >= 3 && path.compare(path.size() - 3, 3, "/..") == 0);
  if (trailing && cleaned != "/") cleaned += "/";
  return cleaned;
}

}  // namespace

void SetFrontend(FileTree tree) {
  std::lock_guard lock(g_frontend_mu);
  g_frontend = std::move(tree);
}

void ClearFrontendForTesting() {
  std::lock_guard lock(g_frontend_mu);
  g_frontend.reset();
}

// Empty outside development mode, so ResolveURL and IsDevOrigin ignore the environment there.
std::string DevURL() { return DevelopmentMode() ? GetEnv("WISP_DEV_URL") : ""; }

bool IsDevOrigin(std::string_view origin) {
  std::string dev = DevURL();
  if (dev.empty()) return false;
  auto u = ParseURL(dev);
  if (!u.ok()) return false;
  return AsciiLower(u->scheme + "://" + u->host) == AsciiLower(origin);
}

URL ResolveReference(const URL& base, const URL& ref) {
  URL out = ref;
  // A reference with a scheme keeps everything of its own except dot segments in its path.
  if (!ref.scheme.empty()) {
    out.path = RemoveDotSegments(ref.path);
    return out;
  }
  out.scheme = base.scheme;
  if (!ref.host.empty() || ref.user) {
    out.path = RemoveDotSegments(ref.path);
    return out;
  }
  out.user = base.user;
  out.host = base.host;
  out.omit_host = base.omit_host;
  out.raw_path.clear();
  // An empty reference inherits the base path and query. It keeps its own query if it has one, or
  // if force_query asks for an empty one.
  if (ref.path.empty() && ref.opaque.empty()) {
    out.path = base.path;
    out.raw_path = base.raw_path;
    if (ref.raw_query.empty() && !ref.force_query) out.raw_query = base.raw_query;
  } else if (!ref.path.empty() && ref.path.front() == '/') {
    out.path = RemoveDotSegments(ref.path);
  } else {
    // Merges with the base directory. For example, base "/app/index.html" and "img/a.png" give
    // "/app/img/a.png"; a base path with no slash gives "/" as the directory.
    size_t slash = base.path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string("/") : base.path.substr(0, slash + 1);
    out.path = RemoveDotSegments(dir + ref.path);
  }
  return out;
}

Result<std::string> ResolveURL(std::string_view url) {
  auto u = ParseURL(url);
  if (!u.ok()) return u.Err();
  // A URL with a scheme comes back as the caller's text, not re-serialized.
  if (!u->scheme.empty()) return std::string(url);
  std::string base_text = DevURL();
  if (base_text.empty()) base_text = std::string(kAppBaseURL);
  auto base = ParseURL(base_text);
  if (!base.ok()) return base.Err();
  return ResolveReference(*base, *u).String();
}

void NoFrontend(ResponseWriter& w, const HttpRequest&) {
  static constexpr std::string_view kPage =
      "<!doctype html>\n"
      "<html><head><meta charset=\"utf-8\"><title>No frontend</title></head>\n"
      "<body style=\"font-family:sans-serif\">\n"
      "<h1>No frontend</h1>\n"
      "<p>This app has no front end yet. Run it with <code>wisp dev</code>, which loads\n"
      "<code>devUrl</code> from wisp.config.ts, or build it with <code>wisp build</code>, which\n"
      "embeds <code>frontendDist</code>.</p>\n"
      "</body></html>\n";
  HeaderSet(w.Header(), "Content-Type", "text/html; charset=utf-8");
  w.WriteHeader(404);
  (void)w.Write(kPage);
}

HttpHandler FrontendHandler() {
  std::optional<FileTree> tree;
  {
    std::lock_guard lock(g_frontend_mu);
    // The tree is copied under the lock, and the server is built outside it.
    tree = g_frontend;
  }
  if (tree) return FileServer(EmbeddedSource(std::move(*tree)));
  if (DevelopmentMode()) {
    std::string dist = GetEnv("WISP_FRONTEND_DIST");
    if (!dist.empty()) return FileServer(FolderSource(dist));
  }
  return NoFrontend;
}

}  // namespace wisp
