/*
 * Implements the non-template helpers behind the JSON codecs. It builds the error texts for type
 * mismatches and can rewrite them to name a record field. It converts byte lists to and from
 * base64 and time points to and from RFC 3339 text. It also decides emptiness for omitempty,
 * parses typed map keys and field tags, splits a compiler-spelled type name into a namespace path
 * and a name, and converts numbers for the "string" tag option. The functions share no mutable
 * state; the only table is a constant alphabet.
 */
#include "core/bridge/codec.h"

#include <charconv>
#include <cstdio>
#include "base/civil_date.h"

namespace wisp::internal {

// Names a value's JSON kind for error texts. Numbers also carry their value, so 1.5 gives "number
// 1.5" and an integer 3 gives "number 3"; other kinds give only the kind.
std::string KindOf(const json::Value& v) {
  switch (v.type()) {
    case json::Value::value_t::null: return "null";
    case json::Value::value_t::boolean: return "bool";
    case json::Value::value_t::number_integer: return "number " + std::to_string(v.get<int64_t>());
    case json::Value::value_t::number_unsigned: return "number " + std::to_string(v.get<uint64_t>());
    case json::Value::value_t::number_float: return "number " + json::FormatNumber(v.get<double>());
    case json::Value::value_t::string: return "string";
    case json::Value::value_t::array: return "array";
    case json::Value::value_t::object: return "object";
    default: return "value";
  }
}

// Builds the top-level form of the message, such as "json: cannot unmarshal string into value of
// type int64". InField looks for the " into value of type " phrase in it.
Error Mismatch(const json::Value& got, const std::string& type_name) {
  return Error("json: cannot unmarshal " + KindOf(got) + " into value of type " + type_name, ErrKind::kInvalid);
}

// Rewrites a mismatch to name the field, so "... string into value of type int64" becomes "...
// string into field Options.count of type int64". Errors without the plain phrase pass unchanged.
// An error that already names a field also passes unchanged, so as it travels out through
// enclosing records the innermost field is kept (Inner.label, not Options.child).
Error InField(Error err, std::string_view record, std::string_view json_name) {
  static constexpr std::string_view kPlain = " into value of type ";
  const std::string& text = err.Text();
  size_t at = text.find(kPlain);
  if (at == std::string::npos || text.find(" into field ") != std::string::npos) return err;
  std::string out = text.substr(0, at) + " into field " + std::string(record) + "." + std::string(json_name) + " of type " +
                    text.substr(at + kPlain.size());
  return Error(std::move(out), err.Kind());
}

namespace {
constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Inverse of kB64: maps a character back to its 6-bit value. It returns -1 for anything outside
// the alphabet, including '=', which the decoder handles itself.
int B64Index(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}
}  // namespace

// Packs each 3 bytes into a 24-bit number and emits four 6-bit indexes. One leftover byte gives
// two characters and "=="; two leftover bytes give three characters and "=". For 'h','i','!',0xff,
// the full group gives "aGkh" and 0xff gives "/w==", so the output is always a multiple of 4
// characters, matching the reserve.
std::string Base64Encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    uint32_t n = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
    out += kB64[n >> 18];
    out += kB64[(n >> 12) & 63];
    out += kB64[(n >> 6) & 63];
    out += kB64[n & 63];
  }
  if (i + 1 == bytes.size()) {
    uint32_t n = uint8_t(bytes[i]) << 16;
    out += kB64[n >> 18];
    out += kB64[(n >> 12) & 63];
    out += "==";
  } else if (i + 2 == bytes.size()) {
    uint32_t n = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8);
    out += kB64[n >> 18];
    out += kB64[(n >> 12) & 63];
    out += kB64[(n >> 6) & 63];
    out += '=';
  }
  return out;
}

// Requires padded input: after CR and LF are dropped, the length must be a multiple of 4, else the
// error reports the offset of the last incomplete group. '=' counts as padding only in the last
// group and only at its third or fourth place, and any other character after it fails. Each group
// yields three bytes minus one per '=', so "aGkh/w==" gives four bytes.
Result<std::string> Base64Decode(std::string_view text) {
  // Line breaks are skipped, as the standard decoder does.
  std::string clean;
  clean.reserve(text.size());
  for (char c : text)
    if (c != '\r' && c != '\n') clean += c;
  if (clean.size() % 4 != 0) return Errorf("illegal base64 data at input byte {}", clean.size() / 4 * 4);
  std::string out;
  out.reserve(clean.size() / 4 * 3);
  for (size_t i = 0; i < clean.size(); i += 4) {
    int v[4];
    int pad = 0;
    for (int j = 0; j < 4; ++j) {
      char c = clean[i + j];
      // For "a===", the '=' at j = 1 is below the third place, so it falls through to the alphabet
      // lookup and is rejected as an illegal byte.
      if (c == '=' && i + 4 == clean.size() && j >= 2) {
        v[j] = 0;
        ++pad;
        continue;
      }
      if (pad > 0) return Errorf("illegal base64 data at input byte {}", i + j);
      v[j] = B64Index(c);
      if (v[j] < 0) return Errorf("illegal base64 data at input byte {}", i + j);
    }
    uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    out += char(n >> 16);
    if (pad < 2) out += char((n >> 8) & 0xFF);
    if (pad < 1) out += char(n & 0xFF);
  }
  return out;
}

namespace {
// Reads exactly n decimal digits starting at `at` into out. It fails if the string is too short or
// any character is not 0-9, so signs and spaces are refused.
bool Digits(std::string_view s, size_t at, size_t n, int& out) {
  if (at + n > s.size()) return false;
  out = 0;
  for (size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}
}  // namespace

// Writes UTC with a "Z" suffix. C++ division truncates toward zero, so negative remainders are
// brought back into range by borrowing one second, then one day. For example, 1 ns before the
// epoch gives secs -1 and frac 999999999, then days -1 and rem 86399, which prints as 23:59:59.
std::string FormatRFC3339(std::chrono::system_clock::time_point t) {
  int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
  int64_t secs = ns / 1000000000;
  int64_t frac = ns % 1000000000;
  if (frac < 0) {
    frac += 1000000000;
    --secs;
  }
  int64_t days = secs / 86400;
  int64_t rem = secs % 86400;
  if (rem < 0) {
    rem += 86400;
    --days;
  }
  int64_t y;
  unsigned m, d;
  CivilFromDays(days, y, m, d);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02d:%02d:%02d", static_cast<long long>(y), m, d,
                static_cast<int>(rem / 3600), static_cast<int>(rem / 60 % 60), static_cast<int>(rem % 60));
  std::string out = buf;
  // The fraction is printed as nine digits and trailing zeros are dropped, so 500000000 ns becomes
  // ".5". A whole second prints no fraction at all.
  if (frac) {
    std::snprintf(buf, sizeof buf, ".%09lld", static_cast<long long>(frac));
    std::string f = buf;
    while (f.back() == '0') f.pop_back();
    out += f;
  }
  return out + "Z";
}

// Accepts YYYY-MM-DDTHH:MM:SS, an optional fraction, and a zone of Z or ±HH:MM; T and Z may be
// lower case. Checking a length of at least 20 (the shortest form, with a bare Z) keeps every
// fixed index read below in range, and a space in place of T fails.
Result<std::chrono::system_clock::time_point> ParseRFC3339(std::string_view s) {
  auto bad = [&] { return Errorf("parsing time {} as RFC 3339: invalid syntax", json::Quote(s)); };
  int y, mo, d, h, mi, se;
  if (!Digits(s, 0, 4, y) || s.size() < 20 || s[4] != '-' || !Digits(s, 5, 2, mo) || s[7] != '-' || !Digits(s, 8, 2, d) ||
      (s[10] != 'T' && s[10] != 't') || !Digits(s, 11, 2, h) || s[13] != ':' || !Digits(s, 14, 2, mi) || s[16] != ':' ||
      !Digits(s, 17, 2, se))
    return bad();
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 59) return bad();
  size_t at = 19;
  int64_t frac = 0;
  // Fraction digits beyond nine are read but ignored, so precision stops at nanoseconds. Shorter
  // fractions are scaled up: ".5" reads frac 5 with n 1, then eight multiplications by 10 give
  // 500000000.
  if (at < s.size() && s[at] == '.') {
    ++at;
    int n = 0;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9') {
      if (n < 9) frac = frac * 10 + (s[at] - '0');
      ++n;
      ++at;
    }
    if (n == 0) return bad();
    for (; n < 9; ++n) frac *= 10;
  }
  int64_t offset = 0;
  if (at < s.size() && (s[at] == 'Z' || s[at] == 'z')) {
    ++at;
  } else if (at < s.size() && (s[at] == '+' || s[at] == '-')) {
    int oh, om;
    if (!Digits(s, at + 1, 2, oh) || at + 3 >= s.size() || s[at + 3] != ':' || !Digits(s, at + 4, 2, om) || oh > 23 || om > 59)
      return bad();
    // The offset is subtracted below to reach UTC. "+01:00" gives 3600, so 23:59:58.5+01:00
    // becomes 22:59:58.5Z.
    offset = (oh * 3600 + om * 60) * (s[at] == '-' ? -1 : 1);
    at += 6;
  } else {
    return bad();
  }
  // Any text after the zone makes the parse fail.
  if (at != s.size()) return bad();
  // Seconds since the epoch are the day count times 86400 plus the time of day, shifted by the
  // zone. They are turned into nanoseconds, fraction added, before conversion to the clock's own
  // duration.
  int64_t secs = DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + se - offset;
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(secs * 1000000000 + frac)));
}

// Decides omitempty from the encoded value: null, false, 0, "", [] and {} are empty. Members of
// kind kRecord or kArray never count as empty, whatever they encode to.
bool IsEmptyJSON(const json::Value& v, TypeKind kind) {
  if (kind == TypeKind::kRecord || kind == TypeKind::kArray) return false;
  switch (v.type()) {
    case json::Value::value_t::null: return true;
    case json::Value::value_t::boolean: return !v.get<bool>();
    case json::Value::value_t::number_integer: return v.get<int64_t>() == 0;
    case json::Value::value_t::number_unsigned: return v.get<uint64_t>() == 0;
    case json::Value::value_t::number_float: return v.get<double>() == 0;
    case json::Value::value_t::string: return v.get_ref<const std::string&>().empty();
    case json::Value::value_t::array:
    case json::Value::value_t::object: return v.empty();
    default: return false;
  }
}

// Map keys arrive as JSON member names, so they are parsed from text and the whole key must be
// consumed. "-2" gives -2, while "x", "", "1x", " 1", "+1" and values outside int64 give "invalid
// number".
Result<int64_t> ParseIntKey(std::string_view s) {
  int64_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || s.empty()) return Error("invalid number");
  return v;
}
// Same rule for unsigned keys. from_chars takes no minus sign for unsigned types, so "-1" fails.
Result<uint64_t> ParseUintKey(std::string_view s) {
  uint64_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || s.empty()) return Error("invalid number");
  return v;
}
// Float keys are parsed with the JSON parser and must come out as a number. "1e300" is read here
// as a double, while "NaN" fails.
Result<double> ParseFloatKey(std::string_view s) {
  auto v = json::Parse(s);
  if (!v.ok() || !v->is_number()) return Error("invalid number");
  return v->get<double>();
}

// Splits a tag at commas: the first part is the JSON name, the rest are options.
// "'count',omitempty" gives name "count" with omit_empty set. Only a whole tag of "-" skips the
// field, while "-,omitempty" names the field "-". Unknown or empty options are ignored.
TagParts ParseTag(std::string_view tag) {
  TagParts t;
  if (tag == "-") {
    t.skip = true;
    return t;
  }
  size_t comma = tag.find(',');
  t.name = tag.substr(0, comma);
  if (t.name.size() >= 2 && t.name.front() == '\'' && t.name.back() == '\'') t.name = t.name.substr(1, t.name.size() - 2);
  while (comma != std::string_view::npos) {
    size_t next = tag.find(',', comma + 1);
    std::string_view option = tag.substr(comma + 1, next == std::string_view::npos ? std::string_view::npos : next - comma - 1);
    if (option == "omitempty") t.omit_empty = true;
    else if (option == "omitzero") t.omit_zero = true;
    else if (option == "string") t.quoted = true;
    else if (option == "embed") t.embed = true;
    comma = next;
  }
  return t;
}

namespace {

bool IsAnonymous(std::string_view segment) {
  return segment == "(anonymous namespace)" || segment == "{anonymous}";
}

// Splits at "::" outside template brackets.
std::vector<std::string_view> Segments(std::string_view name) {
  std::vector<std::string_view> out;
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    // All three bracket kinds share one depth counter, so a "::" nested inside them never splits.
    // "wisp::Page<wisp::Item>" gives "wisp" and "Page<wisp::Item>".
    if (c == '<' || c == '(' || c == '[') ++depth;
    else if (c == '>' || c == ')' || c == ']') --depth;
    else if (depth == 0 && c == ':' && i + 1 < name.size() && name[i + 1] == ':') {
      out.push_back(name.substr(start, i - start));
      start = i + 2;
      ++i;
    }
  }
  out.push_back(name.substr(start));
  return out;
}

// "Page<wisp::(anonymous namespace)::Item>" as "Page[wisp.Item]".
std::string BracketArguments(std::string_view own) {
  std::string out;
  for (size_t i = 0; i < own.size();) {
    // Anonymous-namespace qualifiers are dropped together with their trailing "::", and 23 and 13
    // are the lengths of those two prefixes. Each remaining "::" becomes '.', and angle brackets
    // become square ones.
    if (own.compare(i, 23, "(anonymous namespace)::") == 0) {
      i += 23;
    } else if (own.compare(i, 13, "{anonymous}::") == 0) {
      i += 13;
    } else if (own.compare(i, 2, "::") == 0) {
      out += '.';
      i += 2;
    } else {
      char c = own[i++];
      out += c == '<' ? '[' : c == '>' ? ']' : c;
    }
  }
  // "Pair<A, B<C> >" from older spellings: no space before a closing bracket.
  std::string tidy;
  for (size_t i = 0; i < out.size(); ++i)
    if (!(out[i] == ' ' && i + 1 < out.size() && out[i + 1] == ']')) tidy += out[i];
  return tidy;
}

}  // namespace

// Extracts the template argument T from a compiler's function signature text. The scan stops at
// the first ';' or unmatched ']' outside brackets. The last segment becomes the name, and the
// earlier ones, minus anonymous namespaces, are joined by '/' into the package: "a::b::Page<a::X>"
// gives pkg "a/b" and name "Page[a.X]". Without "T = ", the whole text is the name and the package
// is empty.
QualifiedName SplitPrettyName(std::string_view pretty) {
  // g++: "... PrettyFunction() [with T = wisp::Options; std::string_view = ...]"
  // clang: "... PrettyFunction() [T = wisp::Options]"
  size_t at = pretty.find("T = ");
  if (at == std::string_view::npos) return {std::string(pretty), ""};
  at += 4;
  size_t end = at;
  for (int depth = 0; end < pretty.size(); ++end) {
    char c = pretty[end];
    if (c == '<' || c == '(' || c == '[') ++depth;
    else if (c == '>' || c == ')') --depth;
    else if (c == ']' && depth-- == 0) break;
    else if (c == ';' && depth == 0) break;
  }
  std::vector<std::string_view> segments = Segments(pretty.substr(at, end - at));
  QualifiedName q;
  q.name = BracketArguments(segments.back());
  segments.pop_back();
  for (std::string_view seg : segments) {
    if (IsAnonymous(seg)) continue;
    if (!q.pkg.empty()) q.pkg += '/';
    q.pkg += seg;
  }
  return q;
}

// Applies the "string" tag option on encode: a number is replaced by a JSON string holding its
// JSON text, so 12 becomes "12". If writing fails, "0" is used, and non-numbers are left alone.
void QuoteNumber(json::Value& v) {
  if (v.is_number()) v = json::Write(v).ValueOr("0");
}

// Reverse of QuoteNumber for decoding. null passes through as null, and any other non-string is
// refused with a message quoting the value's JSON text.
Status UnquoteNumber(const json::Value& v, json::Value& out, const std::string& type_name) {
  if (v.is_null()) {
    out = nullptr;
    return {};
  }
  auto invalid = [&] {
    std::string got = json::Write(v).ValueOr("value");
    return Error("json: invalid use of ,string struct tag, trying to unmarshal " + got + " into " + type_name,
                 ErrKind::kInvalid);
  };
  if (!v.is_string()) return invalid();
  // Exactly a number literal: no white space around it.
  const std::string& text = v.get_ref<const std::string&>();
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  // The first and last characters catch surrounding junk, so " 12", "12 ", "+1" and "1." are
  // refused before parsing.
  if (text.empty() || !(text[0] == '-' || digit(text[0])) || !digit(text.back())) return invalid();
  auto parsed = json::Parse(text);
  // The parse must also give a number, so text such as "1e" or "12-3" still fails.
  if (!parsed.ok() || !parsed->is_number()) return invalid();
  out = std::move(parsed).TakeValue();
  return {};
}

}  // namespace wisp::internal
