/*
 * Parses URL references into URL and writes them back, with per-component escaping decided by one
 * Mode-switched predicate, ShouldEscape. ParseURL cuts the fragment at the first '#'; Parse
 * rejects control characters, then splits scheme, query, authority (ParseAuthority, ParseHost) and
 * path, decoding each part with Unescape. When the default Escape of a decoded path or fragment
 * would differ from the input, the input is kept in raw_path or raw_fragment. EscapedPath and
 * EscapedFragment return that raw form only while it still decodes to the current value; String
 * reassembles the parts, and Hostname and Port split the host field afresh.
 */
#include "base/url.h"

#include <algorithm>

#include "base/quote.h"

namespace wisp {

namespace {

// kZone is the part after "%25" inside a bracketed IPv6 host; kPathSegment differs from kPath by
// also escaping '/', ';', ',' and '?'.
enum class Mode { kPath, kPathSegment, kHost, kZone, kUserPassword, kQueryComponent, kFragment };

// ASCII only: a byte of 0x80 or above is never alphanumeric, so each byte of multi-byte UTF-8 is
// always percent-escaped.
bool IsAlnum(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int Unhex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// RFC 3986 escaping decisions per component.
bool ShouldEscape(unsigned char c, Mode mode) {
  if (IsAlnum(c)) return false;
  // Host and zone keep the sub-delimiters plus ':', '[' and ']', so "[::1]:8080" passes unchanged;
  // '/', '?', '@' and '%' fall through to the rules below and are escaped.
  if (mode == Mode::kHost || mode == Mode::kZone) {
    switch (c) {  // sub-delims and the characters of IPv6 literals and ports
      case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',':
      case ';': case '=': case ':': case '[': case ']': case '<': case '>': case '"':
        return false;
    }
  }
  switch (c) {
    case '-': case '_': case '.': case '~':
      return false;
    case '$': case '&': case '+': case ',': case '/': case ':': case ';': case '=': case '?': case '@':
      // A path escapes only '?' of these, a path segment four, a query component all ten and a
      // fragment none; host and zone reach here only for '/', '?' and '@', which they escape.
      switch (mode) {
        case Mode::kPath: return c == '?';
        case Mode::kPathSegment: return c == '/' || c == ';' || c == ',' || c == '?';
        case Mode::kUserPassword: return c == '@' || c == '/' || c == '?' || c == ':';
        case Mode::kQueryComponent: return true;
        case Mode::kFragment: return false;
        default: break;
      }
  }
  if (mode == Mode::kFragment && (c == '!' || c == '(' || c == ')' || c == '*')) return false;
  return true;
}

// Escapes with upper-case hex, so 'é' (bytes C3 A9) becomes "%C3%A9"; a space in a query component
// becomes '+' instead.
std::string Escape(std::string_view s, Mode mode) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (!ShouldEscape(c, mode)) {
      out += ch;
    } else if (c == ' ' && mode == Mode::kQueryComponent) {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Decodes %XX escapes (and "+" in query components). The host allows escapes
// only for non-ASCII bytes (and "%25"), and no character that needs escaping.
Result<std::string> Unescape(std::string_view s, Mode mode) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (c == '%') {
      if (i + 2 >= s.size() || !IsHex(s[i + 1]) || !IsHex(s[i + 2])) {
        return Errorf("invalid URL escape {}", GoQuote(s.substr(i, 3)));
      }
      // A first hex digit below 8 means an ASCII byte, which a host must hold literally; only
      // "%25" gets through, so "host%41" fails while "%E4" decodes.
      if (mode == Mode::kHost && Unhex(s[i + 1]) < 8 && s.substr(i, 3) != "%25") {
        return Errorf("invalid URL escape {}", GoQuote(s.substr(i, 3)));
      }
      const char decoded = static_cast<char>(Unhex(s[i + 1]) << 4 | Unhex(s[i + 2]));
      // A zone escape must decode to a space or to a character a host keeps as it is; "%25" itself
      // gives the '%', so "%25en0" decodes to "%en0".
      if (mode == Mode::kZone && s.substr(i, 3) != "%25" &&
          decoded != ' ' && ShouldEscape(static_cast<unsigned char>(decoded), Mode::kHost)) {
        return Errorf("invalid URL escape {}", GoQuote(s.substr(i, 3)));
      }
      out += decoded;
      i += 3;
    } else if (c == '+') {
      // '+' means space only in a query component: PathUnescape("a+b") stays "a+b".
      out += mode == Mode::kQueryComponent ? ' ' : '+';
      ++i;
    } else {
      // Literal ASCII in a host or zone must be a character the mode keeps, so "ho st" fails on
      // its space; non-ASCII bytes pass literally.
      if ((mode == Mode::kHost || mode == Mode::kZone) && static_cast<unsigned char>(c) < 0x80 &&
          ShouldEscape(static_cast<unsigned char>(c), mode)) {
        return Errorf("invalid character {} in host name", GoQuote(s.substr(i, 1)));
      }
      out += c;
      ++i;
    }
  }
  return out;
}

// True when `s` is empty or ":" followed by digits.
bool ValidOptionalPort(std::string_view s) {
  if (s.empty()) return true;
  if (s[0] != ':') return false;
  return std::all_of(s.begin() + 1, s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A space or any non-ASCII byte makes the whole userinfo invalid; '%' is allowed here and its
// escapes are checked later by Unescape.
bool ValidUserinfo(std::string_view s) {
  for (char ch : s) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (IsAlnum(c)) continue;
    if (std::string_view("-._:~!$&'()*+,;=%@").find(ch) == std::string_view::npos) return false;
  }
  return true;
}

// True when `s` holds only characters that `mode` leaves as they are or that
// are escapes already.
bool ValidEncoded(std::string_view s, Mode mode) {
  for (char ch : s) {
    // These reserved characters and '%' pass in any mode; others only when mode leaves them
    // unescaped, so a raw form with a literal space is refused.
    if (std::string_view("!$&'()*+,;=:@[]").find(ch) != std::string_view::npos) continue;
    if (ch == '%') continue;
    if (ShouldEscape(static_cast<unsigned char>(ch), mode)) return false;
  }
  return true;
}

Result<std::string> ParseHost(std::string_view host) {
  if (!host.empty() && host[0] == '[') {
    const size_t close = host.rfind(']');
    if (close == std::string_view::npos) return Errorf("missing ']' in host");
    const std::string_view colon_port = host.substr(close + 1);
    if (!ValidOptionalPort(colon_port)) return Errorf("invalid port {} after host", GoQuote(colon_port));
    // A zone starts at the first "%25" inside the brackets: "[fe80::1%25en0]" decodes as
    // "[fe80::1", "%en0" and "]", joined to "[fe80::1%en0]".
    const size_t zone = host.substr(0, close).find("%25");
    if (zone != std::string_view::npos) {
      std::string a = WISP_TRY(Unescape(host.substr(0, zone), Mode::kHost));
      std::string b = WISP_TRY(Unescape(host.substr(zone, close - zone), Mode::kZone));
      std::string c = WISP_TRY(Unescape(host.substr(close), Mode::kHost));
      return a + b + c;
    }
  } else if (size_t colon = host.rfind(':'); colon != std::string_view::npos) {
    const std::string_view colon_port = host.substr(colon);
    if (!ValidOptionalPort(colon_port)) return Errorf("invalid port {} after host", GoQuote(colon_port));
  }
  return Unescape(host, Mode::kHost);
}

// The last '@' splits, so an earlier '@' stays in the userinfo; the host is parsed first, so a bad
// host is reported before bad userinfo.
Status ParseAuthority(std::string_view authority, URL& u) {
  const size_t at = authority.rfind('@');
  u.host = WISP_TRY(ParseHost(at == std::string_view::npos ? authority : authority.substr(at + 1)));
  if (at == std::string_view::npos) return {};
  const std::string_view info = authority.substr(0, at);
  if (!ValidUserinfo(info)) return Errorf("invalid userinfo");
  UserInfo user;
  const size_t colon = info.find(':');
  user.username = WISP_TRY(Unescape(info.substr(0, colon), Mode::kUserPassword));
  if (colon != std::string_view::npos) {
    user.password = WISP_TRY(Unescape(info.substr(colon + 1), Mode::kUserPassword));
    user.password_set = true;
  }
  u.user = std::move(user);
  return {};
}

// Splits "scheme:rest". A text whose first character is no letter has no scheme.
Result<std::pair<std::string_view, std::string_view>> SplitScheme(std::string_view raw) {
  // A scheme must start with a letter: "1a:b" and "./a:b" have none and are checked as paths by
  // Parse, while ":x" is an error because its scheme would be empty.
  for (size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) continue;
    if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.') {
      if (i == 0) break;
      continue;
    }
    if (c == ':') {
      if (i == 0) return Errorf("missing protocol scheme");
      return std::pair{raw.substr(0, i), raw.substr(i + 1)};
    }
    break;
  }
  return std::pair{std::string_view(), raw};
}

Status Parse(std::string_view raw, URL& u) {
  for (char c : raw) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return Errorf("invalid control character in URL");
  }
  auto [scheme, rest] = WISP_TRY(SplitScheme(raw));
  u.scheme.assign(scheme);
  std::transform(u.scheme.begin(), u.scheme.end(), u.scheme.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });

  if (!rest.empty() && rest.back() == '?' && std::count(rest.begin(), rest.end(), '?') == 1) {
    u.force_query = true;
    rest.remove_suffix(1);
  } else if (size_t q = rest.find('?'); q != std::string_view::npos) {
    u.raw_query.assign(rest.substr(q + 1));
    rest = rest.substr(0, q);
  }

  if (rest.empty() || rest[0] != '/') {
    if (!u.scheme.empty()) {
      u.opaque.assign(rest);
      return {};
    }
    // "a:b/c" without a scheme would read back as scheme "a".
    const size_t colon = rest.find(':');
    if (colon != std::string_view::npos && colon < rest.find('/')) {
      return Errorf("first path segment in URL cannot contain colon");
    }
  }

  if ((!u.scheme.empty() || rest.substr(0, 3) != "///") && rest.substr(0, 2) == "//") {
    std::string_view authority = rest.substr(2);
    rest = {};
    if (size_t slash = authority.find('/'); slash != std::string_view::npos) {
      rest = authority.substr(slash);
      authority = authority.substr(0, slash);
    }
    WISP_TRY(ParseAuthority(authority, u));
  } else if (!u.scheme.empty() && !rest.empty() && rest[0] == '/') {
    u.omit_host = true;
  }

  u.path = WISP_TRY(Unescape(rest, Mode::kPath));
  // The spelling is kept only when default escaping would not reproduce it: "/a%20b/c%2Fd" decodes
  // to "/a b/c/d", whose Escape is "/a%20b/c/d".
  if (Escape(u.path, Mode::kPath) != rest) u.raw_path.assign(rest);
  return {};
}

// "host:port" split at the last colon when a valid port follows.
std::pair<std::string, std::string> SplitHostPort(std::string_view host_port) {
  std::string_view host = host_port, port;
  const size_t colon = host_port.rfind(':');
  // A colon inside an IPv6 literal never splits: for "[::1]" the last colon leaves ":1]", no valid
  // port, so only the brackets are stripped.
  if (colon != std::string_view::npos && ValidOptionalPort(host_port.substr(colon))) {
    host = host_port.substr(0, colon);
    port = host_port.substr(colon + 1);
  }
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  return {std::string(host), std::string(port)};
}

}  // namespace

std::string UserInfo::String() const {
  std::string s = Escape(username, Mode::kUserPassword);
  if (password_set) s += ":" + Escape(password, Mode::kUserPassword);
  return s;
}

// A raw_path that no longer decodes to path is ignored, so assigning a new path needs no reset of
// raw_path.
std::string URL::EscapedPath() const {
  if (!raw_path.empty() && ValidEncoded(raw_path, Mode::kPath)) {
    auto p = Unescape(raw_path, Mode::kPath);
    if (p.ok() && *p == path) return raw_path;
  }
  if (path == "*") return "*";
  return Escape(path, Mode::kPath);
}

std::string URL::EscapedFragment() const {
  if (!raw_fragment.empty() && ValidEncoded(raw_fragment, Mode::kFragment)) {
    auto f = Unescape(raw_fragment, Mode::kFragment);
    if (f.ok() && *f == fragment) return raw_fragment;
  }
  return Escape(fragment, Mode::kFragment);
}

std::string URL::String() const {
  std::string out;
  if (!scheme.empty()) out += scheme + ":";
  if (!opaque.empty()) {
    out += opaque;
  } else {
    if (!scheme.empty() || !host.empty() || user) {
      // "scheme:/path" forms (omit_host, no host, no user) skip the authority, and "//" is written
      // only when something follows it, so "https:" stays "https:".
      if (!(omit_host && host.empty() && !user)) {
        if (!host.empty() || !path.empty() || user) out += "//";
        if (user) out += user->String() + "@";
        if (!host.empty()) out += Escape(host, Mode::kHost);
      }
    }
    const std::string p = EscapedPath();
    if (!p.empty() && p[0] != '/' && !host.empty()) out += '/';
    if (out.empty()) {
      // A first segment with a colon would read back as a scheme.
      const std::string_view segment = std::string_view(p).substr(0, p.find('/'));
      if (segment.find(':') != std::string_view::npos) out += "./";
    }
    out += p;
  }
  if (force_query || !raw_query.empty()) out += "?" + raw_query;
  if (!fragment.empty()) out += "#" + EscapedFragment();
  return out;
}

std::string URL::Hostname() const { return SplitHostPort(host).first; }
std::string URL::Port() const { return SplitHostPort(host).second; }

// Only the first '#' splits; the fragment is decoded only after the rest parsed, so a path error
// wins over a fragment error.
Result<URL> ParseURL(std::string_view raw) {
  URL u;
  const size_t hash = raw.find('#');
  Status parsed = Parse(raw.substr(0, hash), u);
  if (parsed.ok() && hash != std::string_view::npos) {
    const std::string_view frag = raw.substr(hash + 1);
    auto f = Unescape(frag, Mode::kFragment);
    if (f.ok()) {
      u.fragment = std::move(f).TakeValue();
      if (Escape(u.fragment, Mode::kFragment) != frag) u.raw_fragment.assign(frag);
    } else {
      parsed = f.Err();
    }
  }
  if (!parsed.ok()) return Errorf("wisp: parse {}: {}", GoQuote(raw), parsed.Err());
  return u;
}

// The segment rules turn '/' into "%2F", while QueryEscape also escapes '&' and '=' and writes a
// space as '+'.
std::string PathEscape(std::string_view s) { return Escape(s, Mode::kPathSegment); }
Result<std::string> PathUnescape(std::string_view s) { return Unescape(s, Mode::kPathSegment); }
std::string QueryEscape(std::string_view s) { return Escape(s, Mode::kQueryComponent); }
Result<std::string> QueryUnescape(std::string_view s) { return Unescape(s, Mode::kQueryComponent); }

}  // namespace wisp
