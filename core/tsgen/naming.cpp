/*
 * Turns native names and texts into pieces of TypeScript source: member, binding, type and event
 * names, string literals, doc comments and array forms. Every character class here is ASCII only,
 * so a byte at or above 0x80 fails IsIdentifier and is never re-cased. TypeName and PackagePrefix
 * finish through SafeName, and EventKey falls back to Quote. No function keeps state.
 */
#include "core/tsgen/naming.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "base/utf.h"

namespace wisp::tsgen {
namespace {

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsLetter(char c) { return IsUpper(c) || IsLower(c); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentStart(char c) { return IsLetter(c) || c == '_' || c == '$'; }
bool IsIdentPart(char c) { return IsIdentStart(c) || IsDigit(c); }
char Lower(char c) { return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

// Compared byte for byte, so case matters: "Delete" is not reserved.
constexpr std::array<std::string_view, 48> kReserved = {
    "arguments", "await",   "break",     "case",      "catch",    "class",  "const",      "continue",
    "debugger",  "default", "delete",    "do",        "else",     "enum",   "eval",       "export",
    "extends",   "false",   "finally",   "for",       "function", "if",     "implements", "import",
    "in",        "instanceof", "interface", "let",    "new",      "null",   "package",    "private",
    "protected", "public",  "return",    "static",    "super",    "switch", "this",       "throw",
    "true",      "try",     "typeof",    "var",       "void",     "while",  "with",       "yield",
};

std::string_view TrimSpace(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// The part of `piece` after its last ".", "/" or "::" (a package or namespace
// qualifier).
std::string_view LastElement(std::string_view piece) {
  // A single ":" cuts too, so "app::Item" gives "Item" just as "app.Item" does.
  size_t cut = piece.find_last_of("./:");
  return cut == std::string_view::npos ? piece : piece.substr(cut + 1);
}

}  // namespace

bool IsIdentifier(std::string_view name) {
  if (name.empty() || !IsIdentStart(name[0])) return false;
  return std::all_of(name.begin() + 1, name.end(), IsIdentPart);
}

bool IsReservedWord(std::string_view name) {
  return std::find(kReserved.begin(), kReserved.end(), name) != kReserved.end();
}

std::string MemberName(std::string_view method) {
  std::string out(method);
  size_t run = 0;
  while (run < out.size() && IsUpper(out[run])) ++run;
  // One capital, or nothing but capitals: all of them lowered. A longer run
  // followed by more: its last capital starts the next word (HTMLParser).
  size_t lower = (run <= 1 || run == out.size()) ? run : run - 1;
  for (size_t i = 0; i < lower; ++i) out[i] = Lower(out[i]);
  return out;
}

std::string SafeName(std::string_view name) {
  std::string out;
  if (IsIdentifier(name)) {
    out = name;
  } else {
    // Character by character, so one non-ASCII character gives one "_".
    size_t pos = 0;
    // DecodeUTF8 moves pos past a whole sequence, so the two-byte ï in "naïve" yields one "_",
    // giving "na_ve".
    while (pos < name.size()) {
      size_t start = pos;
      DecodeUTF8(name, &pos);
      out += (pos - start == 1 && IsIdentPart(name[start])) ? name[start] : '_';
    }
    // An empty input arrives here still empty and becomes "_"; "9lives" becomes "_9lives".
    if (out.empty() || IsDigit(out[0])) out.insert(out.begin(), '_');
  }
  // Applied on both paths: "delete" gives "delete_".
  if (IsReservedWord(out)) out += '_';
  return out;
}

std::string Quote(std::string_view text) {
  const std::string clean = SanitizeUTF8(text);
  std::string out = "\"";
  size_t pos = 0;
  while (pos < clean.size()) {
    size_t start = pos;
    char32_t c = DecodeUTF8(clean, &pos);
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case 0x2028: out += "\\u2028"; break;
      case 0x2029: out += "\\u2029"; break;
      default:
        if (c < 32) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u00%02x", static_cast<unsigned>(c));
          out += buf;
        } else {
          out.append(clean, start, pos - start);
        }
    }
  }
  out += '"';
  return out;
}

std::string EventKey(std::string_view event) {
  auto separator = [](char c) { return c == ' ' || c == '-' || c == '.' || c == '/' || c == ':' || c == '_'; };
  std::string key;
  bool up = false;
  for (char c : event) {
    if (separator(c)) {
      // Only a separator that follows some key text raises the next character. So leading
      // separators vanish (":leading" gives "leading") and a run counts once ("x--y" gives "xY").
      up = !key.empty();
      continue;
    }
    key += up ? Upper(c) : c;
    up = false;
  }
  if (!key.empty()) key[0] = Lower(key[0]);
  // The fallback quotes the original event name, not the partial key: "9lives" and "--" (which
  // leaves an empty key) both come back quoted.
  return IsIdentifier(key) ? key : Quote(event);
}

std::string TypeName(std::string_view qualified) {
  std::string out;
  size_t start = 0;
  auto flush = [&](size_t end) {
    std::string_view piece = LastElement(qualified.substr(start, end - start));
    if (!piece.empty()) {
      out += Upper(piece[0]);
      out.append(piece.substr(1));
    }
  };
  for (size_t i = 0; i < qualified.size(); ++i) {
    // Go's spelling of an instantiated type, and C++'s template brackets.
    if (std::string_view(" *,[]<>").find(qualified[i]) != std::string_view::npos) {
      flush(i);
      start = i + 1;
    }
  }
  flush(qualified.size());
  return SafeName(out);
}

std::string PackagePrefix(std::string_view package_path) {
  // Only "/" and ":" cut here, not ".": "gopkg.in/yaml.v3" keeps "yaml.v3", which SafeName turns
  // into Yaml_v3.
  size_t slash = package_path.find_last_of("/:");
  std::string_view last = slash == std::string_view::npos ? package_path : package_path.substr(slash + 1);
  if (last.empty()) return {};
  std::string out(last);
  out[0] = Upper(out[0]);
  return SafeName(out);
}

std::string DocComment(std::string_view indent, std::string_view text) {
  text = TrimSpace(text);
  if (text.empty()) return {};
  std::string body;
  for (size_t i = 0; i < text.size(); ++i) {
    // A star followed by a slash would end the comment, so the slash is escaped.
    if (text[i] == '*' && i + 1 < text.size() && text[i + 1] == '/') {
      body += "*\\/";
      ++i;
    } else {
      body += text[i];
    }
  }
  const std::string in(indent);
  if (body.find('\n') == std::string::npos) return in + "/** " + body + " */\n";
  std::string out = in + "/**\n";
  size_t start = 0;
  // The trimmed text has no final line feed, so the last line is taken when end reaches
  // body.size() and the loop then stops. Blank lines get a bare "*", and a "\r" before a line feed
  // is dropped.
  while (start <= body.size()) {
    size_t end = body.find('\n', start);
    if (end == std::string::npos) end = body.size();
    std::string_view line(body.data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out += line.empty() ? in + " *\n" : in + " * " + std::string(line) + "\n";
    start = end + 1;
  }
  out += in + " */\n";
  return out;
}

std::string ArrayForm(std::string_view form) {
  // Unions, intersections and forms starting with "(", such as function types, are wrapped;
  // without the parentheses "[]" would bind only to their last part.
  bool wrap = form.find_first_of("|&") != std::string_view::npos || (!form.empty() && form[0] == '(');
  return wrap ? "(" + std::string(form) + ")[]" : std::string(form) + "[]";
}

}  // namespace wisp::tsgen
