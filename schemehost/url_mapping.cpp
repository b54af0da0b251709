/*
 * Converts URLs between an app-scheme form and a web form on a .localhost host. WebURLOf builds
 * the web host with WebHostOf and keeps the result only when AppHost reads it back as the same
 * scheme and host. AppURLOf and AppOrigin parse a web-form URL and let AppHost split its host.
 * AppHost alone decides which trailing labels name an app scheme, using the caller's scheme test,
 * so both directions agree.
 */
#include "schemehost/url_mapping.h"

#include "base/ascii.h"
#include "base/url.h"

namespace wisp {
namespace {

constexpr std::string_view kLocalhost = "localhost";
constexpr std::string_view kLocalSuffix = ".localhost";

// Only lower-case letters pass, so callers lowercase a host before validating it.
bool ValidLabel(std::string_view label) {
  if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
  for (char c : label)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  return true;
}

std::string WebHostOf(const std::string& scheme, const std::string& host) {
  if (host == kLocalhost) return scheme + std::string(kLocalSuffix);
  return host + "." + scheme + std::string(kLocalSuffix);
}

}  // namespace

bool ValidHost(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  size_t start = 0;
  for (;;) {
    size_t dot = host.find('.', start);
    // A leading dot, a trailing dot or two dots in a row yield an empty label, which fails here.
    if (!ValidLabel(host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start)))
      return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

AppHostResult AppHost(std::string_view web_host, const SchemeTest& is_scheme) {
  std::string host = AsciiLower(web_host);
  // Requires at least one character before ".localhost", so "localhost" and ".localhost" on their
  // own fail.
  if (host.size() <= kLocalSuffix.size() || host.compare(host.size() - kLocalSuffix.size(), kLocalSuffix.size(),
                                                         kLocalSuffix) != 0)
    return {};
  const std::string rest = host.substr(0, host.size() - kLocalSuffix.size());
  // Tries the whole prefix first, then each suffix after a dot, so the longest suffix that is a
  // scheme wins: for "a.b.app" with schemes "app" and "b.app" it stops at "b.app" with host "a".
  // An invalid host ends the search with ok false rather than trying a shorter scheme.
  for (size_t start = 0; start <= rest.size();) {
    std::string suffix = rest.substr(start);
    if (!suffix.empty() && is_scheme && is_scheme(suffix)) {
      AppHostResult r;
      r.scheme = suffix;
      if (start == 0) {
        r.host = std::string(kLocalhost);
        r.ok = true;
      } else {
        r.host = rest.substr(0, start - 1);
        r.ok = ValidHost(r.host);
      }
      return r;
    }
    size_t dot = rest.find('.', start);
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return {};
}

std::string WebURLOf(std::string_view url, std::string_view web_scheme, const SchemeTest& is_scheme) {
  auto u = ParseURL(url);
  if (!u.ok() || !u->opaque.empty() || u->user || u->scheme.empty() || !is_scheme || !is_scheme(u->scheme))
    return std::string(url);
  std::string host = AsciiLower(u->host);
  if (host != kLocalhost && !ValidHost(host)) return std::string(url);  // a port makes it neither
  std::string web_host = WebHostOf(u->scheme, host);
  AppHostResult back = AppHost(web_host, is_scheme);
  if (!back.ok || back.scheme != u->scheme || back.host != host) return std::string(url);
  URL out = *u;
  out.scheme = std::string(web_scheme);
  out.host = web_host;
  out.omit_host = false;
  return out.String();
}

std::string AppURLOf(std::string_view url, std::string_view web_scheme, const SchemeTest& is_scheme) {
  auto u = ParseURL(url);
  if (!u.ok() || u->scheme != web_scheme || u->user || !u->Port().empty() || !u->opaque.empty())
    return std::string(url);
  AppHostResult app = AppHost(u->host, is_scheme);
  if (!app.ok) return std::string(url);
  URL out = *u;
  out.scheme = app.scheme;
  out.host = app.host;
  return out.String();
}

std::string AppOrigin(std::string_view origin, const SchemeTest& is_scheme) {
  auto u = ParseURL(origin);
  if (!u.ok() || u->scheme != kWebScheme || u->user || !u->Port().empty() || !(u->path.empty() || u->path == "/"))
    return std::string(origin);
  AppHostResult app = AppHost(u->host, is_scheme);
  if (!app.ok) return std::string(origin);
  return app.scheme + "://" + app.host;
}

}  // namespace wisp
