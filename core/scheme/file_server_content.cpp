// Conditional requests, byte ranges and content types of the static-file handler.
#include <cstdio>
#include <cstring>

#include "base/ascii.h"
#include "base/civil_date.h"
#include "core/scheme/content_types.h"
#include "core/scheme/file_server.h"
#include "core/scheme/file_server_internal.h"

namespace wisp::internal {
namespace {

// Indexed by weekday with Sunday as 0, and by month minus one. ParseHTTPDate also matches month
// names against kMonths.
constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};


// Only spaces and tabs are stripped, the optional whitespace around items in HTTP header lists.
std::string Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

// At most 18 digits keeps the value below 10^18, so it can never overflow int64_t. Signs, spaces
// and empty text are all refused.
bool ParseInt(std::string_view s, int64_t& out) {
  if (s.empty() || s.size() > 18) return false;
  out = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return true;
}

// Whether an If-None-Match / If-Match list names `etag` ("*" names any).
bool ETagListMatches(std::string_view list, std::string_view etag, bool weak) {
  // Example: for the list W/"a", "b" and the etag "a", weak comparison strips "W/" on both sides,
  // so the first item matches. Strong comparison could match only "b". An empty etag never matches
  // a named item, only "*".
  size_t start = 0;
  while (start < list.size()) {
    size_t comma = list.find(',', start);
    std::string item = Trim(list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (item == "*") return true;
    std::string_view a = item, b = etag;
    if (weak) {
      if (a.substr(0, 2) == "W/") a.remove_prefix(2);
      if (b.substr(0, 2) == "W/") b.remove_prefix(2);
    }
    if (!a.empty() && a == b) return true;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return false;
}

enum class Cond { kNone, kTrue, kFalse };

Cond CheckIfMatch(const HttpRequest& r, const std::string& etag) {
  std::string im = HeaderGet(r.header, "If-Match");
  if (im.empty()) return Cond::kNone;
  // If-Match uses strong comparison: a weak etag passes only when the header is exactly "*". A
  // miss gives kFalse, which ServeContent answers with 412.
  return ETagListMatches(im, etag, false) && (Trim(im) == "*" || etag.substr(0, 2) != "W/") ? Cond::kTrue
                                                                                           : Cond::kFalse;
}

Cond CheckIfUnmodifiedSince(const HttpRequest& r, int64_t mod_time) {
  std::string ius = HeaderGet(r.header, "If-Unmodified-Since");
  // A zero mod time means the time is unknown, so the date check is skipped. A date that cannot be
  // parsed is ignored rather than failing the request.
  if (ius.empty() || mod_time == 0) return Cond::kNone;
  auto t = ParseHTTPDate(ius);
  if (!t) return Cond::kNone;
  return mod_time <= *t ? Cond::kTrue : Cond::kFalse;
}

Cond CheckIfNoneMatch(const HttpRequest& r, const std::string& etag) {
  std::string inm = HeaderGet(r.header, "If-None-Match");
  if (inm.empty()) return Cond::kNone;
  // Uses weak comparison. A match gives kFalse, meaning the precondition fails, which
  // CheckNotModified turns into a 304 for GET and HEAD.
  return ETagListMatches(inm, etag, true) ? Cond::kFalse : Cond::kTrue;
}

Cond CheckIfModifiedSince(const HttpRequest& r, int64_t mod_time) {
  if (r.method != "GET" && r.method != "HEAD") return Cond::kNone;
  std::string ims = HeaderGet(r.header, "If-Modified-Since");
  if (ims.empty() || mod_time == 0) return Cond::kNone;
  auto t = ParseHTTPDate(ims);
  if (!t) return Cond::kNone;
  return mod_time <= *t ? Cond::kFalse : Cond::kTrue;
}

// Whether the "Range" header still applies after If-Range.
bool RangeApplies(const HttpRequest& r, const std::string& etag, int64_t mod_time) {
  std::string ir = HeaderGet(r.header, "If-Range");
  if (ir.empty()) return true;
  // An If-Range holding an entity tag needs an exact strong match with the response's Etag.
  // Anything else is read as a date that must equal the mod time to the second. With an unknown
  // mod time the range is dropped and the whole body is sent.
  if (ir.front() == '"' || ir.substr(0, 2) == "W/") return !etag.empty() && etag.substr(0, 2) != "W/" && ir == etag;
  if (mod_time == 0) return false;
  auto t = ParseHTTPDate(ir);
  return t && *t == mod_time;
}

void WriteNotModified(ResponseWriter& w) {
  auto& h = w.Header();
  HeaderDel(h, "Content-Type");
  HeaderDel(h, "Content-Length");
  HeaderDel(h, "Content-Encoding");
  // Last-Modified is kept only when there is no Etag to identify the version.
  if (!HeaderGet(h, "Etag").empty()) HeaderDel(h, "Last-Modified");
  w.WriteHeader(304);
}

}  // namespace

// Example: "/a/./b/../c//" gives "/a/c". A ".." above a rooted path is dropped, so "/../x" gives
// "/x", but in a relative path it is kept, so "../x" stays "../x". An empty result becomes ".".
std::string CleanPath(std::string_view p) {
  if (p.empty()) return ".";
  const bool rooted = p.front() == '/';
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= p.size()) {
    size_t slash = p.find('/', start);
    std::string_view seg = p.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (seg.empty() || seg == ".") {
    } else if (seg == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!rooted) {
        parts.push_back(seg);
      }
    } else {
      parts.push_back(seg);
    }
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  std::string out = rooted ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '/';
    out += parts[i];
  }
  return out.empty() ? "." : out;
}

std::string FormatHTTPDate(int64_t t) {
  // The division is floored for negative times, so one second before the epoch is day -1 at 86399
  // seconds (23:59:59), not day 0.
  int64_t days = t >= 0 ? t / 86400 : (t - 86399) / 86400;
  int64_t secs = t - days * 86400;
  int64_t y;
  unsigned m, d;
  CivilFromDays(days, y, m, d);
  // Example: day 0 gives (0 + 11) % 7 = 4, Thursday. Day -1 gives (-1 + 11) % 7 = 3, Wednesday,
  // because the C++ remainder keeps the sign and the +11 lifts it back above zero.
  int wday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %02u %s %04lld %02lld:%02lld:%02lld GMT", kDays[wday], d, kMonths[m - 1],
                static_cast<long long>(y), static_cast<long long>(secs / 3600),
                static_cast<long long>(secs / 60 % 60), static_cast<long long>(secs % 60));
  return buf;
}

std::optional<int64_t> ParseHTTPDate(std::string_view text) {
  char wd[16] = {0}, mon[4] = {0};
  int d = 0, y = 0, hh = 0, mm = 0, ss = 0;
  std::string s(text);
  int n = 0;
  // Each format must consume the whole string, checked by comparing %n with its length, so
  // trailing text rejects the format. The three layouts are tried in a fixed order.
  bool ok = std::sscanf(s.c_str(), "%3s, %2d %3s %4d %2d:%2d:%2d GMT%n", wd, &d, mon, &y, &hh, &mm, &ss, &n) == 7 &&
            static_cast<size_t>(n) == s.size();
  if (!ok) {  // RFC 850: "Monday, 02-Jan-06 15:04:05 GMT"
    n = 0;
    ok = std::sscanf(s.c_str(), "%15[A-Za-z], %2d-%3s-%2d %2d:%2d:%2d GMT%n", wd, &d, mon, &y, &hh, &mm, &ss, &n) == 7 &&
         static_cast<size_t>(n) == s.size();
    // Two-digit years below 70 become 20xx and the rest 19xx: "06" gives 2006, "94" gives 1994.
    if (ok) y += y < 70 ? 2000 : 1900;
  }
  if (!ok) {  // asctime: "Mon Jan  2 15:04:05 2006"
    n = 0;
    ok = std::sscanf(s.c_str(), "%3s %3s %d %2d:%2d:%2d %4d%n", wd, mon, &d, &hh, &mm, &ss, &y, &n) == 7 &&
         static_cast<size_t>(n) == s.size();
  }
  if (!ok) return std::nullopt;
  unsigned month = 0;
  for (unsigned i = 0; i < 12; ++i)
    if (std::strcmp(mon, kMonths[i]) == 0) month = i + 1;
  // A month name not found in kMonths leaves month at 0 and fails. Seconds up to 60 allow for a
  // leap second.
  if (!month || d < 1 || d > 31 || hh > 23 || mm > 59 || ss > 60) return std::nullopt;
  return DaysFromCivil(y, month, static_cast<unsigned>(d)) * 86400 + hh * 3600 + mm * 60 + ss;
}

Result<std::vector<ByteRange>> ParseRange(std::string_view value, int64_t size) {
  constexpr std::string_view kPrefix = "bytes=";
  // The unit is matched case-insensitively. Each comma-separated spec is trimmed, and empty specs
  // are skipped.
  if (AsciiLower(value.substr(0, kPrefix.size())) != kPrefix) return Error("invalid range");
  std::vector<ByteRange> ranges;
  bool no_overlap = false;
  std::string_view rest = value.substr(kPrefix.size());
  size_t start = 0;
  while (start <= rest.size()) {
    size_t comma = rest.find(',', start);
    std::string spec = Trim(rest.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    // Setting start past the end of the text ends the loop after the last spec.
    start = comma == std::string_view::npos ? rest.size() + 1 : comma + 1;
    if (spec.empty()) continue;
    size_t dash = spec.find('-');
    if (dash == std::string::npos) return Error("invalid range");
    std::string first = Trim(spec.substr(0, dash)), last = Trim(spec.substr(dash + 1));
    ByteRange r;
    // Example with size 100: "-30" gives start 70 and length 30; "-500" is clamped to the whole
    // file; "90-" gives start 90 and length 10; "90-200" is clamped to end at byte 99; "100-"
    // starts past the end and is skipped.
    if (first.empty()) {
      int64_t n;
      if (last.empty() || !ParseInt(last, n)) return Error("invalid range");
      if (n > size) n = size;
      if (n == 0) {  // the last zero bytes (or any suffix of an empty file) name nothing
        no_overlap = true;
        continue;
      }
      r.start = size - n;
      r.length = size - r.start;
    } else {
      int64_t a;
      if (!ParseInt(first, a)) return Error("invalid range");
      if (a >= size) {
        no_overlap = true;
        continue;
      }
      r.start = a;
      if (last.empty()) {
        r.length = size - a;
      } else {
        int64_t b;
        if (!ParseInt(last, b) || a > b) return Error("invalid range");
        if (b >= size) b = size - 1;
        r.length = b - a + 1;
      }
    }
    ranges.push_back(r);
  }
  // Only a header whose specs all lay past the end gets the "failed to overlap" error, whose exact
  // text ServeContent tests for. "bytes=" alone returns an empty list with no error. Ranges are
  // neither sorted nor merged.
  if (no_overlap && ranges.empty()) return Error("invalid range: failed to overlap");
  return ranges;
}

bool CheckNotModified(ResponseWriter& w, const HttpRequest& r, int64_t mod_time) {
  std::string etag = HeaderGet(w.Header(), "Etag");
  Cond c = CheckIfNoneMatch(r, etag);
  if (c == Cond::kFalse && (r.method == "GET" || r.method == "HEAD")) {
    WriteNotModified(w);
    return true;
  }
  // If-Modified-Since is consulted only when there is no If-None-Match header.
  if (c == Cond::kNone && CheckIfModifiedSince(r, mod_time) == Cond::kFalse) {
    WriteNotModified(w);
    return true;
  }
  return false;
}

void ServeContent(ResponseWriter& w, const HttpRequest& r, const std::string& name, int64_t mod_time,
                  std::string_view content) {
  auto& h = w.Header();
  // ServeContent never creates an Etag; it uses whatever the caller set. Without one, only the
  // date checks can apply.
  if (mod_time != 0) HeaderSet(h, "Last-Modified", FormatHTTPDate(mod_time));
  const std::string etag = HeaderGet(h, "Etag");

  // Preconditions, in the order HTTP gives them.
  Cond c = CheckIfMatch(r, etag);
  // If-Unmodified-Since counts only when there is no If-Match header.
  if (c == Cond::kNone) c = CheckIfUnmodifiedSince(r, mod_time);
  if (c == Cond::kFalse) {
    w.WriteHeader(412);
    return;
  }
  if (CheckNotModified(w, r, mod_time)) return;

  if (h.find("Content-Type") == h.end()) {
    size_t dot = name.rfind('.');
    size_t slash = name.rfind('/');
    std::string type;
    // The extension comes only from a dot after the last slash. When the extension gives no type
    // the bytes are sniffed, and a Content-Type the caller already set is left alone.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) type = TypeByExtension(name.substr(dot));
    if (type.empty()) type = DetectContentType(content);
    HeaderSet(h, "Content-Type", type);
  }

  const int64_t size = static_cast<int64_t>(content.size());
  std::string_view body = content;
  std::string storage;
  int status = 200;
  // GET is the one method whose ranges HTTP defines, and bytes the one unit we
  // know; anything else is ignored and gets the whole.
  std::string range = r.method == "GET" ? HeaderGet(r.header, "Range") : "";
  // A header whose unit before '=' is not "bytes" is cleared, and the full body is sent with 200.
  if (AsciiLower(range.substr(0, range.find('='))) != "bytes") range.clear();
  if (!range.empty() && RangeApplies(r, etag, mod_time)) {
    auto ranges = ParseRange(range, size);
    if (!ranges.ok()) {
      if (ranges.Err().Text() == "invalid range: failed to overlap") {
        HeaderSet(h, "Content-Range", "bytes */" + std::to_string(size));
      }
      HttpError(w, ranges.Err().Text(), 416);
      return;
    }
    // ApplyRanges returns the status and may point `body` at `storage`, which is why `storage` is
    // declared at function scope and outlives the Write below.
    status = ApplyRanges(h, content, *ranges, body, storage);
  }
  HeaderSet(h, "Accept-Ranges", "bytes");
  // Content-Length is the length of what is actually sent, whether the whole file or a range, and
  // is left out whenever a Content-Encoding header is present.
  if (HeaderGet(h, "Content-Encoding").empty()) HeaderSet(h, "Content-Length", std::to_string(body.size()));
  w.WriteHeader(status);
  // HEAD gets every header, including the Content-Length of the body it does not receive.
  if (r.method != "HEAD") (void)w.Write(body);
}

}  // namespace wisp::internal
