#pragma once
// URL: a parsed URL reference and its canonical re-serialisation, with the
// semantics of Go's net/url (Parse, String, Hostname, Port, the escaping
// rules per component). Used to check the installer's release link and to map
// app-scheme URLs.
//
// Hand-written because no URL library serves both the Linux and the mingw
// build without a large dependency.
//
//   auto u = ParseURL("HTTPS://example.org/a%20b?q#top");
//   u->scheme == "https"; u->path == "/a b"; u->String() == "https://example.org/a%20b?q#top"
//
// Any thread.

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace wisp {

struct UserInfo {
  std::string username;
  std::string password;
  bool password_set = false;
  // "user" or "user:password", escaped.
  std::string String() const;
};

struct URL {
  std::string scheme;      // lower case
  std::string opaque;      // the rest of "scheme:opaque" when it does not start with "/"
  std::optional<UserInfo> user;
  std::string host;        // "host" or "host:port" (IPv6 literals in brackets)
  std::string path;        // unescaped
  std::string raw_path;    // the original escaped form when it differs from the default escaping
  bool omit_host = false;  // "scheme:/path": no "//" to write back
  bool force_query = false;  // a "?" with nothing after it
  std::string raw_query;   // escaped, without "?"
  std::string fragment;    // unescaped, without "#"
  std::string raw_fragment;

  // The canonical form of the URL.
  std::string String() const;
  std::string EscapedPath() const;
  std::string EscapedFragment() const;
  // The host without a port and without IPv6 brackets.
  std::string Hostname() const;
  // The port without ":", or empty.
  std::string Port() const;
};

// Parses an absolute or relative URL reference. The scheme is lower-cased.
// Errors read "wisp: parse "<input>": <reason>".
Result<URL> ParseURL(std::string_view raw);

// Escaping for one path segment ("/" escaped) and for query components
// (space as "+"), and their inverses.
std::string PathEscape(std::string_view s);
Result<std::string> PathUnescape(std::string_view s);
std::string QueryEscape(std::string_view s);
Result<std::string> QueryUnescape(std::string_view s);

}  // namespace wisp
