#pragma once
// The mapping between app-scheme URLs and the web form an engine sees.
//
//   app form:  s://localhost/p?q#f   <->  web form: http://s.localhost/p?q#f
//              s://h/p               <->            http://h.s.localhost/p
//
// Ports and user information are never mapped, and a URL is mapped only when it
// maps back unchanged, so the two directions are exact inverses. The scheme test
// tells whether a name is one of the window's app schemes.
//
// Any thread; pure.

#include <functional>
#include <string>
#include <string_view>

namespace wisp {

using SchemeTest = std::function<bool(std::string_view)>;

inline constexpr std::string_view kWebScheme = "http";

// A host name of 1 to 253 characters whose dot-separated labels have 1 to 63
// characters of a-z, 0-9 and "-", not starting or ending with "-".
bool ValidHost(std::string_view host);

struct AppHostResult {
  std::string scheme;
  std::string host;
  bool ok = false;
};

// The app scheme and host that a web-form host stands for.
AppHostResult AppHost(std::string_view web_host, const SchemeTest& is_scheme);

// App form to web form; anything else comes back unchanged.
std::string WebURLOf(std::string_view url, std::string_view web_scheme, const SchemeTest& is_scheme);
// Web form to app form; anything else comes back unchanged.
std::string AppURLOf(std::string_view url, std::string_view web_scheme, const SchemeTest& is_scheme);
// A web-form origin ("http://wisp.localhost") to its app form ("wisp://localhost").
std::string AppOrigin(std::string_view origin, const SchemeTest& is_scheme);

}  // namespace wisp
