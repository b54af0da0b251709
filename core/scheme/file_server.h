#pragma once
// Serving a read-only file tree over the app scheme: a static-file handler with
// a single-page fallback, over the embedded front end or over a folder.
//
// The static handler serves a folder through its "index.html", redirects
// ".../index.html" to the folder and a folder without its trailing slash to the
// path with one, picks the content type from the extension (content_types.h) or
// by sniffing, honours byte ranges (several as multipart/byteranges) and
// conditional requests, and answers a missing file with
// 404 "404 page not found". A path that names nothing and has no extension (a
// client-side route) gets the root "index.html".
//
// Request paths holding "..", "\", ":" or NUL are refused before any lookup, so
// no request can name a file outside the tree, whatever the platform's path rules.
//
// Any thread (the sources are read-only).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_tree.h"
#include "core/scheme/scheme_http.h"

namespace wisp {

struct FileInfo {
  bool is_dir = false;
  int64_t size = 0;
  int64_t mod_time = 0;  // seconds since the epoch; 0 when unknown
};

// The tree a FileServer reads. Names are slash-separated, relative, already
// cleaned ("." is the root).
class FileSource {
 public:
  virtual ~FileSource() = default;
  virtual std::optional<FileInfo> Stat(const std::string& name) const = 0;
  // The bytes of a file. `storage` holds them when the source cannot lend a view.
  virtual Result<std::string_view> Read(const std::string& name, std::string& storage) const = 0;
  // The entries of a folder, sorted; folders end in "/".
  virtual std::vector<std::string> List(const std::string& name) const = 0;
};

std::shared_ptr<FileSource> EmbeddedSource(FileTree tree);
std::shared_ptr<FileSource> FolderSource(std::string root);

// Whether a request path is one a file tree may be asked about.
bool SafeRequestPath(std::string_view path);

HttpHandler FileServer(std::shared_ptr<FileSource> source);

}  // namespace wisp
