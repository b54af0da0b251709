/*
 * Provides the header-map helpers, reason phrases, content sniffing and plain-text error page that
 * scheme handlers and writers share. Every accessor canonicalizes its key before touching the map,
 * so "content-type" and "Content-Type" reach the same entry. DetectContentType checks HTML tags
 * and XML first on the text with leading whitespace skipped, then fixed byte signatures on the raw
 * start, and finally falls back on a scan for control bytes. HttpError uses the header helpers to
 * reshape any prepared headers before it writes.
 */
#include "core/scheme/scheme_http.h"

#include <algorithm>
#include <cstring>

namespace wisp {

// Upper-cases an ASCII letter at the start or right after '-', lower-cases every other letter and
// leaves other bytes alone: "x-REQUEST-id" becomes "X-Request-Id". A leading digit turns off the
// first capital, so "1abc" stays "1abc".
std::string CanonicalHeaderKey(std::string_view key) {
  std::string out(key);
  bool upper = true;
  for (char& c : out) {
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    upper = c == '-';
  }
  return out;
}

std::string HeaderGet(const Header& header, std::string_view key) {
  auto it = header.find(CanonicalHeaderKey(key));
  // A key that is present but holds no values also yields "".
  if (it == header.end() || it->second.empty()) return "";
  return it->second.front();
}

void HeaderSet(Header& header, std::string_view key, std::string value) {
  // Replaces every earlier value of the key with the single new one, where HeaderAdd appends.
  header[CanonicalHeaderKey(key)] = {std::move(value)};
}

void HeaderAdd(Header& header, std::string_view key, std::string value) {
  header[CanonicalHeaderKey(key)].push_back(std::move(value));
}

void HeaderDel(Header& header, std::string_view key) { header.erase(CanonicalHeaderKey(key)); }

std::string StatusText(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 412: return "Precondition Failed";
    case 413: return "Request Entity Too Large";
    case 415: return "Unsupported Media Type";
    case 416: return "Requested Range Not Satisfiable";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    // Codes not listed, such as 418, give "".
    default: return "";
  }
}

namespace {

// The bytes skipped before the tag checks; IsTT gives the bytes that may end a tag name.
bool IsWS(unsigned char c) { return c == '\t' || c == '\n' || c == '\x0c' || c == '\r' || c == ' '; }
bool IsTT(unsigned char c) { return c == ' ' || c == '>'; }

// Case-insensitive HTML tag signature: "<TAG" followed by a space or ">".
bool MatchHTML(std::string_view data, std::string_view sig) {
  // One byte past the signature is needed for the terminator, so "<P" with nothing after it never
  // matches.
  if (data.size() < sig.size() + 1) return false;
  for (size_t i = 0; i < sig.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(data[i]);
    unsigned char s = static_cast<unsigned char>(sig[i]);
    // Masking with 0xDF folds a lower-case ASCII letter to upper case. It is applied only where
    // the signature has a letter, so '<', '!', '1' and '-' must match exactly: "<html>" and "<HtMl
    // " match "<HTML", but "<htmlx" does not.
    if (s >= 'A' && s <= 'Z') b &= 0xDF;
    if (b != s) return false;
  }
  return IsTT(static_cast<unsigned char>(data[sig.size()]));
}

bool Prefix(std::string_view data, std::string_view sig) { return data.substr(0, sig.size()) == sig; }

}  // namespace

std::string DetectContentType(std::string_view data) {
  // At most 512 bytes are examined; an empty input falls through every check to plain text.
  data = data.substr(0, 512);
  size_t ws = 0;
  while (ws < data.size() && IsWS(static_cast<unsigned char>(data[ws]))) ++ws;
  // Leading whitespace is skipped for the HTML and XML checks only; the byte signatures below are
  // matched against the raw start of the data.
  std::string_view text = data.substr(ws);
  static constexpr std::string_view kHTMLTags[] = {"<!DOCTYPE HTML", "<HTML", "<HEAD", "<SCRIPT", "<IFRAME", "<H1",
                                                   "<DIV", "<FONT", "<TABLE", "<A", "<STYLE", "<TITLE", "<B",
                                                   "<BODY", "<BR", "<P", "<!--"};
  for (auto tag : kHTMLTags)
    if (MatchHTML(text, tag)) return "text/html; charset=utf-8";
  if (Prefix(text, "<?xml")) return "text/xml; charset=utf-8";
  struct Sig {
    std::string_view prefix;
    const char* type;
  };
  using namespace std::string_view_literals;
  // The sv suffix keeps embedded zero bytes inside each prefix, where a plain const char* would
  // end at the first one.
  static const Sig kSigs[] = {
      {"%PDF-"sv, "application/pdf"},
      {"%!PS-Adobe-"sv, "application/postscript"},
      {"\xFE\xFF"sv, "text/plain; charset=utf-16be"},
      {"\xFF\xFE"sv, "text/plain; charset=utf-16le"},
      {"\xEF\xBB\xBF"sv, "text/plain; charset=utf-8"},
      {"\x00\x00\x01\x00"sv, "image/x-icon"},
      {"\x00\x00\x02\x00"sv, "image/x-icon"},
      {"BM"sv, "image/bmp"},
      {"GIF87a"sv, "image/gif"},
      {"GIF89a"sv, "image/gif"},
      {"\x89PNG\x0D\x0A\x1A\x0A"sv, "image/png"},
      {"\xFF\xD8\xFF"sv, "image/jpeg"},
      {"\x1A\x45\xDF\xA3"sv, "video/webm"},
      {"OggS\x00"sv, "application/ogg"},
      {"ID3"sv, "audio/mpeg"},
      {"wOFF"sv, "font/woff"},
      {"wOF2"sv, "font/woff2"},
      {"\x00\x01\x00\x00"sv, "font/ttf"},
      {"OTTO"sv, "font/otf"},
      {"ttcf"sv, "font/collection"},
      {"\x1F\x8B\x08"sv, "application/x-gzip"},
      {"PK\x03\x04"sv, "application/zip"},
      {"Rar!\x1A\x07\x00"sv, "application/x-rar-compressed"},
      {"Rar!\x1A\x07\x01\x00"sv, "application/x-rar-compressed"},
      {"\x00\x61\x73\x6D"sv, "application/wasm"},
  };
  for (const auto& s : kSigs)
    if (Prefix(data, s.prefix)) return s.type;
  // A RIFF container names its kind at bytes 8 to 11, and an ftyp box has its tag at bytes 4 to 7;
  // both checks need at least 12 bytes.
  if (data.size() >= 12 && Prefix(data, "RIFF")) {
    std::string_view kind = data.substr(8, 4);
    if (kind == "WEBP") return "image/webp";
    if (kind == "WAVE") return "audio/wave";
    if (kind == "AVI ") return "video/avi";
  }
  if (data.size() >= 12 && data.substr(4, 4) == "ftyp") return "video/mp4";
  // Any byte in these control ranges marks the data as binary; tab, LF, FF, CR and 0x1B are still
  // allowed in text.
  for (unsigned char c : data)
    if (c <= 0x08 || c == 0x0B || (c >= 0x0E && c <= 0x1A) || (c >= 0x1C && c <= 0x1F))
      return "application/octet-stream";
  return "text/plain; charset=utf-8";
}

// Content-Length is dropped because it may describe a body other than this one, and nosniff keeps
// the message from being taken as another type. Both are set before WriteHeader, since later
// header changes have no effect. The body gains a newline, so "404 page not found" is sent as "404
// page not found\n".
void HttpError(ResponseWriter& w, std::string_view body, int status) {
  auto& h = w.Header();
  HeaderDel(h, "Content-Length");
  HeaderSet(h, "Content-Type", "text/plain; charset=utf-8");
  HeaderSet(h, "X-Content-Type-Options", "nosniff");
  w.WriteHeader(status);
  std::string line(body);
  line += "\n";
  (void)w.Write(line);
}

}  // namespace wisp
