/*
 * Builds an HTTP handler that serves files from a FileSource. It refuses unsafe paths first, and
 * sends paths that name nothing and have no extension to the root index.html. Requests that name
 * something, or that carry an extension, go to ServeStatic. ServeStatic redirects index.html and
 * slash mismatches, lists folders that lack an index, and passes file bytes to
 * internal::ServeContent, which handles conditional requests and ranges.
 */
#include "core/scheme/file_server.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/scheme/file_server_internal.h"

namespace wisp {
namespace {

using internal::CleanPath;

// Trailing slashes are dropped first, so "/a/b/" gives "b". A lone "/" is never trimmed, and the
// part after its slash is "".
std::string BaseName(std::string_view p) {
  while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
  size_t slash = p.rfind('/');
  return std::string(slash == std::string_view::npos ? p : p.substr(slash + 1));
}

// Only the last segment is searched, so "a.b/c" has no extension. The result keeps its dot, and
// "x." gives ".".
std::string ExtensionOf(std::string_view name) {
  size_t slash = name.rfind('/');
  std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  size_t dot = last.rfind('.');
  if (dot == std::string_view::npos) return "";
  return std::string(last.substr(dot));
}

// "/a/b/" -> "a/b"; "/" -> ".".
std::string TreeName(std::string_view url_path) {
  // Adding "/" in front makes CleanPath treat the path as rooted, so ".." can never climb above
  // the root; the leading slash is then removed.
  std::string name = CleanPath("/" + std::string(url_path)).substr(1);
  return name.empty() ? "." : name;
}

void LocalRedirect(ResponseWriter& w, const HttpRequest& r, std::string target) {
  // Keeps the query string, so the redirected request keeps its parameters.
  if (!r.url.raw_query.empty()) target += "?" + r.url.raw_query;
  HeaderSet(w.Header(), "Location", std::move(target));
  w.WriteHeader(301);
}

std::string HTMLEscape(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&#34;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

void ServeListing(ResponseWriter& w, const HttpRequest& r, const FileSource& source, const std::string& name) {
  std::string body = "<!doctype html>\n<meta name=\"viewport\" content=\"width=device-width\">\n<pre>\n";
  for (const auto& entry : source.List(name)) {
    // Folder entries end in '/'. The slash is removed before escaping and put back afterwards, so
    // it stays a path separator in the link.
    std::string href = PathEscape(entry.back() == '/' ? entry.substr(0, entry.size() - 1) : entry);
    if (entry.back() == '/') href += "/";
    body += "<a href=\"" + HTMLEscape(href) + "\">" + HTMLEscape(entry) + "</a>\n";
  }
  body += "</pre>\n";
  HeaderSet(w.Header(), "Content-Type", "text/html; charset=utf-8");
  w.WriteHeader(200);
  if (r.method != "HEAD") (void)w.Write(body);
}

void ServeStatic(ResponseWriter& w, const HttpRequest& r, const FileSource& source) {
  std::string upath = r.url.path;
  if (upath.empty() || upath.front() != '/') upath = "/" + upath;
  constexpr std::string_view kIndex = "/index.html";
  // Any path ending in "/index.html" is sent to its folder through the relative "./", so
  // "/docs/index.html" goes to "/docs/".
  if (upath.size() >= kIndex.size() && upath.compare(upath.size() - kIndex.size(), kIndex.size(), kIndex) == 0) {
    LocalRedirect(w, r, "./");
    return;
  }
  std::string name = TreeName(upath);
  auto info = source.Stat(name);
  if (!info) {
    HttpError(w, "404 page not found", 404);
    return;
  }
  const bool trailing_slash = upath.back() == '/';
  if (info->is_dir && !trailing_slash) {
    // The targets are relative: "/docs" is sent to "docs/", which resolves to "/docs/", and
    // "/a.txt/" is sent to "../a.txt", which resolves to "/a.txt".
    LocalRedirect(w, r, BaseName(upath) + "/");
    return;
  }
  if (!info->is_dir && trailing_slash) {
    LocalRedirect(w, r, "../" + BaseName(upath));
    return;
  }
  if (info->is_dir) {
    std::string index = name == "." ? "index.html" : name + "/index.html";
    auto index_info = source.Stat(index);
    // A folder with no index file, or whose "index.html" is itself a folder, gets a listing. The
    // folder's own mod time feeds the conditional check.
    if (!index_info || index_info->is_dir) {
      if (internal::CheckNotModified(w, r, info->mod_time)) return;
      ServeListing(w, r, source, name);
      return;
    }
    name = index;
    // From here on the index file stands for the folder, so its name picks the content type and
    // its mod time is used.
    info = index_info;
  }
  std::string storage;
  // `storage` must live until ServeContent has written the body, since the view may point into it.
  auto bytes = source.Read(name, storage);
  if (!bytes.ok()) {
    HttpError(w, "500 Internal Server Error", 500);
    return;
  }
  internal::ServeContent(w, r, name, info->mod_time, *bytes);
}

}  // namespace

// Checks every slash-separated segment, the empty ones included, so "..", "/../x" and "a/.." all
// fail, while "..." and "a..b" pass.
bool SafeRequestPath(std::string_view path) {
  if (path.find('\\') != std::string_view::npos || path.find(':') != std::string_view::npos ||
      path.find('\0') != std::string_view::npos)
    return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string_view seg = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (seg == "..") return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

HttpHandler FileServer(std::shared_ptr<FileSource> source) {
  return [source](ResponseWriter& w, const HttpRequest& r) {
    if (!SafeRequestPath(r.url.path)) {
      HttpError(w, "400 Bad Request", 400);
      return;
    }
    std::string name = TreeName(r.url.path);
    std::string ext = ExtensionOf(name == "." ? "" : name);
    // A path that exists, or that has a real extension (more than a bare dot), takes the static
    // path, so a missing "app.js" gets a 404 rather than the page.
    if (source->Stat(name) || ext.size() > 1) {
      ServeStatic(w, r, *source);
      return;
    }
    // A client-side route: the application's own page decides what it shows.
    std::string storage;
    // The fallback page is written directly, with no conditional or range handling and no
    // Last-Modified header.
    auto index = source->Stat("index.html") ? source->Read("index.html", storage) : Result<std::string_view>(Error(""));
    if (!index.ok()) {
      HttpError(w, "404 page not found", 404);
      return;
    }
    HeaderSet(w.Header(), "Content-Type", "text/html; charset=utf-8");
    w.WriteHeader(200);
    (void)w.Write(*index);
  };
}

}  // namespace wisp
