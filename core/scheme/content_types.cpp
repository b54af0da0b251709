/*
 * Maps file extensions to content types, checking a fixed built-in list first and then a platform
 * table that is read once and kept for the life of the process. Outside Windows, the platform
 * table comes from mime.types and shared MIME globs2 files, read in list order. Because map
 * emplace never replaces a key, an extension keeps the first type any file gives it. Every
 * extension and type read from outside goes through NormalizeExtension and NormalizeContentType,
 * which turn down anything that is not a plain key or a header-fit type.
 */
#include "core/scheme/content_types.h"

#include <cstring>
#include <fstream>
#include <utility>

#include "base/ascii.h"

namespace wisp {
namespace {

// What a page needs to load and play, answered the same on every machine. The
// engine enforces some of these (module scripts, style sheets, WebAssembly
// streaming compilation), so no system setting may change them.
constexpr std::pair<std::string_view, std::string_view> kBuiltin[] = {
    {".apng", "image/apng"},
    {".avif", "image/avif"},
    {".bmp", "image/bmp"},
    {".css", "text/css; charset=utf-8"},
    {".gif", "image/gif"},
    {".htm", "text/html; charset=utf-8"},
    {".html", "text/html; charset=utf-8"},
    {".ico", "image/vnd.microsoft.icon"},
    {".jpeg", "image/jpeg"},
    {".jpg", "image/jpeg"},
    {".js", "text/javascript; charset=utf-8"},
    {".json", "application/json"},
    {".map", "application/json"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".mp3", "audio/mpeg"},
    {".mp4", "video/mp4"},
    {".oga", "audio/ogg"},
    {".ogg", "audio/ogg"},
    {".ogv", "video/ogg"},
    {".otf", "font/otf"},
    {".pdf", "application/pdf"},
    {".png", "image/png"},
    {".svg", "image/svg+xml"},
    {".ttf", "font/ttf"},
    {".txt", "text/plain; charset=utf-8"},
    {".wasm", "application/wasm"},
    {".wav", "audio/wav"},
    {".webm", "video/webm"},
    {".webmanifest", "application/manifest+json"},
    {".webp", "image/webp"},
    {".woff", "font/woff"},
    {".woff2", "font/woff2"},
    {".xhtml", "application/xhtml+xml"},
    {".xml", "text/xml; charset=utf-8"},
};

#ifndef _WIN32
// The usual places of the system's tables, most specific first. The globs of
// the shared MIME database fill in what the mime.types files leave out.
const std::vector<std::string>& SystemMimeFiles() {
  // Allocated on the heap and never deleted, so the list outlives static destructors. The order
  // matters because LoadMimeFiles keeps the first type it sees for each extension.
  static const auto* kFiles = new std::vector<std::string>{
      "/etc/mime.types",
      "/etc/apache2/mime.types",
      "/etc/apache/mime.types",
      "/etc/httpd/conf/mime.types",
      "/usr/local/etc/mime.types",
      "/usr/local/share/mime/globs2",
      "/usr/share/mime/globs2",
  };
  return *kFiles;
}
#endif

// Larger files are not tables; a broken link to /dev/zero must not hang a request.
constexpr std::streamsize kMaxTableFile = 8 << 20;

// Tests ASCII ranges directly, so the answer does not depend on the locale, and bytes above 0x7f,
// negative chars included, never count.
bool IsAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The c != 0 test is needed because strchr also finds the string's terminating NUL, so without it
// a NUL byte would pass as a token character.
bool IsTokenChar(char c) { return IsAlnum(c) || (c != 0 && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr); }

// An empty string is not a token. Spaces, slashes, quotes, '=' and ';' all fail, which is what
// lets the type, subtype and parameter names be split on those characters.
bool IsToken(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!IsTokenChar(c)) return false;
  return true;
}

// Newline is left out because ForEachLine has already split on it; a '\r' left over from CRLF
// files is stripped here as space.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Calls `line` for each line of `text`, without its line break.
template <typename F>
void ForEachLine(std::string_view text, F&& line) {
  // Example: "a\nb" calls `line` with "a" and then "b". "a\n" calls it once, since the loop ends
  // when nothing is left. In "a\n\nb" the middle line is passed as "".
  while (!text.empty()) {
    size_t nl = text.find('\n');
    line(text.substr(0, nl));
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
}

}  // namespace

// Allows one leading dot, then 1 to 32 letters, digits, '-', '+', '_' or '~'. So "PNG" and ".png"
// both give ".png", while "tar.gz", "*.png" and "a/b" give "".
std::string NormalizeExtension(std::string_view ext) {
  if (!ext.empty() && ext.front() == '.') ext.remove_prefix(1);
  if (ext.empty() || ext.size() > 32) return "";
  for (char c : ext)
    if (!IsAlnum(c) && c != '-' && c != '+' && c != '_' && c != '~') return "";
  return "." + AsciiLower(ext);
}

// Example: " Text/HTML ;Charset=UTF-8 " gives "text/html; charset=UTF-8". The type and parameter
// names are lower-cased, values are kept as written, and each parameter is rejoined after "; ".
// "text/plain" alone becomes "text/plain; charset=utf-8".
std::string NormalizeContentType(std::string_view text) {
  text = Trim(text);
  size_t semi = text.find(';');
  std::string_view essence = Trim(text.substr(0, semi));
  size_t slash = essence.find('/');
  if (slash == std::string_view::npos || !IsToken(essence.substr(0, slash)) || !IsToken(essence.substr(slash + 1)))
    return "";
  std::string out = AsciiLower(essence);
  bool has_charset = false;
  std::string_view params = semi == std::string_view::npos ? std::string_view() : text.substr(semi + 1);
  // Any control or non-ASCII byte in the parameters rejects the whole type, so no line break or
  // stray byte can reach a header.
  for (char c : params)
    if (c < 0x20 || c > 0x7e) return "";
  while (!params.empty()) {
    size_t next = params.find(';');
    std::string_view param = Trim(params.substr(0, next));
    params = next == std::string_view::npos ? std::string_view() : params.substr(next + 1);
    // Empty pieces left by doubled or trailing semicolons are dropped. A piece without '=', or
    // with an empty value, rejects the whole type.
    if (param.empty()) continue;
    size_t eq = param.find('=');
    if (eq == std::string_view::npos) return "";
    std::string name = AsciiLower(Trim(param.substr(0, eq)));
    std::string_view value = Trim(param.substr(eq + 1));
    if (!IsToken(name) || value.empty()) return "";
    has_charset = has_charset || name == "charset";
    out += "; " + name + "=" + std::string(value);
  }
  // Text served without a charset is decoded in the reader's locale.
  if (!has_charset && out.compare(0, 5, "text/") == 0) out += "; charset=utf-8";
  return out;
}

void ParseMimeTypes(std::string_view text, ExtensionTable& into) {
  ForEachLine(text, [&](std::string_view line) {
    // A '#' anywhere ends the useful part of the line, so trailing comments go too. What remains
    // is split on runs of whitespace.
    line = line.substr(0, line.find('#'));
    std::vector<std::string_view> fields;
    size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && IsSpace(line[i])) ++i;
      size_t start = i;
      while (i < line.size() && !IsSpace(line[i])) ++i;
      if (i > start) fields.push_back(line.substr(start, i - start));
    }
    // A type listed with no extensions adds nothing. An invalid type skips the whole line, while
    // an invalid extension skips only itself.
    if (fields.size() < 2) return;
    std::string type = NormalizeContentType(fields[0]);
    if (type.empty()) return;
    for (size_t f = 1; f < fields.size(); ++f) {
      std::string ext = NormalizeExtension(fields[f]);
      // emplace leaves an existing key as it is, which keeps the first type seen for an extension
      // across lines and across files.
      if (!ext.empty()) into.emplace(std::move(ext), type);
    }
  });
}

void ParseMimeGlobs(std::string_view text, ExtensionTable& into) {
  ForEachLine(text, [&](std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() == '#') return;
    std::vector<std::string_view> fields;
    // Splits on every colon, so "50:text/html:*.html" gives three fields: weight, type and glob.
    while (true) {
      size_t colon = line.find(':');
      fields.push_back(line.substr(0, colon));
      if (colon == std::string_view::npos) break;
      line.remove_prefix(colon + 1);
    }
    // Only globs that start with "*." are taken, and the rest must pass NormalizeExtension, so
    // "*.tar.gz" and "*.[ch]" are dropped.
    if (fields.size() < 3 || fields[2].substr(0, 2) != "*.") return;
    if (fields.size() > 3) {
      for (std::string_view flags = fields[3]; !flags.empty();) {
        size_t comma = flags.find(',');
        // Flags are separated by commas; a "cs" among them drops the entry.
        if (flags.substr(0, comma) == "cs") return;
        flags = comma == std::string_view::npos ? std::string_view() : flags.substr(comma + 1);
      }
    }
    std::string type = NormalizeContentType(fields[1]);
    // substr(1) keeps the dot, so "*.png" becomes the key ".png".
    std::string ext = NormalizeExtension(fields[2].substr(1));
    if (!type.empty() && !ext.empty()) into.emplace(std::move(ext), std::move(type));
  });
}

ExtensionTable LoadMimeFiles(const std::vector<std::string>& paths) {
  ExtensionTable table;
  for (const auto& path : paths) {
    std::ifstream in(path, std::ios::binary);
    if (!in) continue;
    std::string text;
    char chunk[65536];
    // Stops once more than kMaxTableFile bytes have been gathered, so at most one chunk past the
    // limit is ever held. Such a file is then skipped whole rather than parsed in part.
    while (in && static_cast<std::streamsize>(text.size()) <= kMaxTableFile) {
      in.read(chunk, sizeof chunk);
      text.append(chunk, static_cast<size_t>(in.gcount()));
    }
    if (static_cast<std::streamsize>(text.size()) > kMaxTableFile) continue;
    // Only the last path component, split on either kind of slash, picks the parser.
    size_t slash = path.find_last_of("/\\");
    std::string_view base = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    if (base == "globs2") {
      ParseMimeGlobs(text, table);
    } else {
      ParseMimeTypes(text, table);
    }
  }
  return table;
}

#ifndef _WIN32
ExtensionTable ReadPlatformContentTypes() { return LoadMimeFiles(SystemMimeFiles()); }
#endif

const ExtensionTable& PlatformContentTypes() {
  // Immortal: request workers may still look types up while the process exits.
  static const auto* table = new ExtensionTable(ReadPlatformContentTypes());
  return *table;
}

std::string BuiltinTypeByExtension(std::string_view ext) {
  std::string key = NormalizeExtension(ext);
  if (key.empty()) return "";
  // A linear scan over the small fixed list. The keys in kBuiltin are already in normalised form,
  // so an exact comparison is enough.
  for (const auto& [e, type] : kBuiltin)
    if (e == key) return std::string(type);
  return "";
}

std::string TypeByExtensionIn(std::string_view ext, const ExtensionTable& platform) {
  std::string key = NormalizeExtension(ext);
  if (key.empty()) return "";
  // BuiltinTypeByExtension normalises again; a key that is already normalised comes back
  // unchanged.
  std::string type = BuiltinTypeByExtension(key);
  if (!type.empty()) return type;
  auto it = platform.find(key);
  // Returns a copy of the platform's type, or "" when the key is absent.
  return it == platform.end() ? "" : it->second;
}

std::string TypeByExtension(std::string_view ext) {
  // The platform's table is read only when a file needs it: a page of HTML,
  // scripts and styles never costs a registry scan.
  std::string type = BuiltinTypeByExtension(ext);
  if (!type.empty()) return type;
  // Reached only when the built-in list has no answer, so the first call to PlatformContentTypes,
  // and with it the file or registry reads, waits for such an extension.
  return TypeByExtensionIn(ext, PlatformContentTypes());
}

}  // namespace wisp
