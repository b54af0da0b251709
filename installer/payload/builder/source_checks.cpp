/*
 * Checks the text and PNG files of a payload source against the exact formats they must have. Text
 * files follow one path: CheckTextStart refuses a byte-order mark, invalid UTF-8 and empty files,
 * then SplitCrLf cuts the bytes into lines or names the first line with a bad ending.
 * CheckTranslation and ParseSignIndex then test the fields of each line. CheckSignPicture compares
 * a PNG's declared size with an entry from ParseSignIndex, and CheckInstallScript is the one check
 * that requires the mark. Each function stops at the first fault and returns it as an error.
 */
#include "installer/payload/builder/source_checks.h"

#include <set>

#include "base/quote.h"
#include "base/utf.h"
#include "installer/payload/builder/png.h"

namespace wisp::payload {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// The lines of a CR LF text, or the first line that is not ended by CR LF.
Result<std::vector<std::string_view>> SplitCrLf(std::string_view name, std::string_view bytes) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    size_t line_number = lines.size() + 1;
    if (end == std::string_view::npos)
      return Errorf("wisp: {} line {}: not ended by CR LF (the file must end with a line break)", name, line_number);
    // The end == start test keeps bytes[end - 1] from reading before the line when the line is
    // just an LF; that case also counts as a bare LF.
    if (end == start || bytes[end - 1] != '\r')
      return Errorf("wisp: {} line {}: ended by a bare LF; lines must end with CR LF", name, line_number);
    std::string_view line = bytes.substr(start, end - 1 - start);
    // A CR that survives the split lies inside the line, because only the one right before the LF
    // was dropped.
    if (line.find('\r') != std::string_view::npos)
      return Errorf("wisp: {} line {}: holds a bare CR; write a carriage return in a text as \\r", name, line_number);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

bool IsKey(std::string_view key) {
  if (key.size() != 16) return false;
  for (char c : key)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    // There is always at least one field: "" gives one empty field, and "a\t" gives "a" and "". So
    // a trailing tab adds a field and breaks the count of 7.
    fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

bool ParseCount(std::string_view text, int64_t* value) {
  // At most nine digits keeps the value below 10^9, so it cannot overflow. Signs, spaces and the
  // empty string are refused, while "0" and leading zeros are accepted.
  if (text.empty() || text.size() > 9) return false;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *value = v;
  return true;
}

// Texture names become file names in the archive and on the player's disk.
bool IsTextureName(std::string_view texture) {
  // Refusing a leading dot and every character outside the list rules out ".", "..", hidden names
  // and slashes, so a texture name cannot leave its folder.
  if (texture.empty() || texture.size() > 128 || texture[0] == '.') return false;
  for (char c : texture) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
              c == '.';
    if (!ok) return false;
  }
  return true;
}

Status CheckTextStart(std::string_view name, std::string_view bytes) {
  // The mark is tested before UTF-8 validity, so a file that has one is reported for the mark.
  // Emptiness is tested last, after the format checks.
  if (bytes.substr(0, 3) == kBom) return Errorf("wisp: {}: begins with a byte-order mark; write UTF-8 without one", name);
  if (!IsValidUTF8(bytes)) return Errorf("wisp: {}: not valid UTF-8", name);
  if (bytes.empty()) return Errorf("wisp: {}: empty", name);
  return {};
}

}  // namespace

Status CheckTranslation(std::string_view name, std::string_view bytes) {
  WISP_TRY(CheckTextStart(name, bytes));
  auto lines = WISP_TRY(SplitCrLf(name, bytes));
  std::string_view previous;
  for (size_t i = 0; i < lines.size(); ++i) {
    size_t tab = lines[i].find('\t');
    if (tab == std::string_view::npos) return Errorf("wisp: {} line {}: no tab between key and text", name, i + 1);
    std::string_view key = lines[i].substr(0, tab);
    if (!IsKey(key))
      return Errorf("wisp: {} line {}: key {} is not 16 lower-case hexadecimal digits", name, i + 1, GoQuote(key));
    if (i > 0 && key == previous) return Errorf("wisp: {} line {}: key {} repeats line {}", name, i + 1, key, i);
    if (i > 0 && key < previous)
      return Errorf("wisp: {} line {}: key {} comes after {}; the file must be sorted by key", name, i + 1, key, previous);
    previous = key;
  }
  return {};
}

Result<std::vector<SignEntry>> ParseSignIndex(std::string_view name, std::string_view bytes) {
  WISP_TRY(CheckTextStart(name, bytes));
  auto lines = WISP_TRY(SplitCrLf(name, bytes));
  if (lines.size() != kSignsPerLanguage)
    return Errorf("wisp: {}: has {} lines; a sign index has {}", name, lines.size(), kSignsPerLanguage);
  std::vector<SignEntry> entries;
  std::set<std::string_view> seen;
  for (size_t i = 0; i < lines.size(); ++i) {
    auto fields = SplitTabs(lines[i]);
    if (fields.size() != 7)
      return Errorf("wisp: {} line {}: has {} tab-separated fields; a sign line has 7", name, i + 1, fields.size());
    SignEntry e;
    e.texture = std::string(fields[0]);
    if (!IsTextureName(e.texture))
      return Errorf("wisp: {} line {}: texture name {} is not a plain file name (letters, digits, \"_\", \"-\", \".\")",
                    name, i + 1, GoQuote(e.texture));
    // `seen` holds views into `lines`, which point into `bytes`; those views stay valid for the
    // whole call.
    if (!seen.insert(fields[0]).second) return Errorf("wisp: {} line {}: texture {} is listed twice", name, i + 1, e.texture);
    int64_t* numbers[] = {&e.texture_width, &e.texture_height, &e.x0, &e.y0, &e.x1, &e.y1};
    for (int f = 0; f < 6; ++f)
      if (!ParseCount(fields[f + 1], numbers[f]))
        return Errorf("wisp: {} line {}: field {} ({}) is not a decimal number", name, i + 1, f + 2, GoQuote(fields[f + 1]));
    // Both ranges are half-open: x1 may equal the texture width, so the columns 0 to 512 fill a
    // 512-wide texture exactly.
    if (!(e.x0 < e.x1 && e.x1 <= e.texture_width && e.y0 < e.y1 && e.y1 <= e.texture_height))
      return Errorf("wisp: {} line {}: rectangle {},{}-{},{} is empty or outside the {}x{} texture", name, i + 1, e.x0, e.y0,
                    e.x1, e.y1, e.texture_width, e.texture_height);
    entries.push_back(std::move(e));
  }
  return entries;
}

Status CheckSignPicture(std::string_view name, std::string_view png, const SignEntry& entry) {
  auto size = ReadPngSize(png);
  if (!size.ok()) return Errorf("wisp: {}: {}", name, size.Err());
  // An entry with x0 = 8 and x1 = 112 needs a picture 104 pixels wide.
  int64_t want_w = entry.x1 - entry.x0, want_h = entry.y1 - entry.y0;
  if (size->width != want_w || size->height != want_h)
    return Errorf("wisp: {}: the picture is {}x{} pixels; its rectangle in the sign index is {}x{}", name, size->width,
                  size->height, want_w, want_h);
  return {};
}

Status CheckInstallScript(std::string_view bytes) {
  if (bytes.substr(0, 3) != kBom)
    return Error("wisp: gui-install.ps1: must begin with a UTF-8 byte-order mark (Windows PowerShell reads it as ANSI otherwise)");
  if (!IsValidUTF8(bytes)) return Error("wisp: gui-install.ps1: not valid UTF-8");
  return {};
}

}  // namespace wisp::payload
