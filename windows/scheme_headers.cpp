/*
 * Puts header names into canonical capitalisation, stores and finds values in a platform::Header
 * that maps each name to its list of values, renders that map as CRLF-ended lines, and reads the
 * few headers that decide downloads and body length. Lookups try the canonical name first and fall
 * back to a case-insensitive scan, so maps filled without AddHeader still answer. ReasonPhrase is
 * a plain table from status code to text.
 */
#include "windows/scheme_headers.h"

#include <limits>

#include "base/ascii.h"

namespace wisp::windows {

namespace {

// ASCII-only case changes by fixed arithmetic, independent of the locale; any other byte passes
// through unchanged.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string CanonicalHeaderName(std::string_view name) {
  std::string out(name);
  bool upper = true;
  for (char& c : out) {
    c = upper ? Upper(c) : Lower(c);
    // The flag follows the character just written, so only the letter after a hyphen is raised:
    // "x-FOO-bar" becomes "X-Foo-Bar".
    upper = c == '-';
  }
  return out;
}

void AddHeader(platform::Header& header, std::string_view name, std::string_view value) {
  header[CanonicalHeaderName(name)].emplace_back(value);
}

std::string HeaderValue(const platform::Header& header, std::string_view name) {
  // The core writes canonical names; a handler of its own may not have.
  auto it = header.find(CanonicalHeaderName(name));
  // An exact match with an empty value list answers "" without trying the scan.
  if (it != header.end()) return it->second.empty() ? std::string() : it->second.front();
  std::string want = AsciiLower(name);
  // Linear over the whole map: the first key in map order that matches regardless of case and has
  // a value wins.
  for (const auto& [key, values] : header) {
    if (AsciiLower(key) == want && !values.empty()) return values.front();
  }
  return {};
}

std::string HeaderText(const platform::Header& header) {
  std::string out;
  for (const auto& [name, values] : header) {
    for (const std::string& value : values) {
      // An empty map gives "", and no blank line follows the last header.
      out.append(name).append(": ").append(value).append("\r\n");
    }
  }
  return out;
}

bool IsDownloadResponse(bool document, int64_t status, const platform::Header& header) {
  // Redirects, errors and non-document requests never count as downloads.
  if (!document || status >= 300) return false;
  // Trimmed and lower-cased, so " Attachment; filename=a.zip" counts.
  std::string disposition = AsciiLower(AsciiTrim(HeaderValue(header, "Content-Disposition")));
  if (disposition.starts_with("attachment")) return true;
  // A prefix test, so a type followed by parameters still counts.
  return HeaderValue(header, "Content-Type").starts_with("application/octet-stream");
}

int64_t ContentLengthOf(const platform::Header& header) {
  std::string text = HeaderValue(header, "Content-Length");
  if (text.empty()) return -1;
  int64_t value = 0;
  for (char c : text) {
    // Any character other than a digit, a sign or a space included, gives -1. Leading zeros are
    // accepted, so "007" reads as 7.
    if (c < '0' || c > '9') return -1;
    int digit = c - '0';
    // Checked before multiplying. With value 922337203685477580, digit 7 still fits and gives
    // INT64_MAX, while 8 fails because (INT64_MAX - 8) / 10 is 922337203685477579.
    if (value > (std::numeric_limits<int64_t>::max() - digit) / 10) return -1;
    value = value * 10 + digit;
  }
  return value;
}

std::string_view ReasonPhrase(int64_t status) {
  switch (status) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 102: return "Processing";
    case 103: return "Early Hints";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non-Authoritative Information";
    case 204: return "No Content";
    case 205: return "Reset Content";
    case 206: return "Partial Content";
    case 207: return "Multi-Status";
    case 208: return "Already Reported";
    case 226: return "IM Used";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 305: return "Use Proxy";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Request Entity Too Large";
    case 414: return "Request URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Requested Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 418: return "I'm a teapot";
    case 421: return "Misdirected Request";
    case 422: return "Unprocessable Entity";
    case 423: return "Locked";
    case 424: return "Failed Dependency";
    case 425: return "Too Early";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 451: return "Unavailable For Legal Reasons";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    case 506: return "Variant Also Negotiates";
    case 507: return "Insufficient Storage";
    case 508: return "Loop Detected";
    case 510: return "Not Extended";
    case 511: return "Network Authentication Required";
    // Codes not listed, such as 306 or 299, give "".
    default: return "";
  }
}

}  // namespace wisp::windows
