// The message syntax parser. Offsets count bytes; every error carries the
// offset where it was detected and the whole message.
#include <algorithm>

#include "base/quote.h"
#include "base/utf.h"
#include "i18n/message.h"

namespace wisp::i18n {

// Builds the text shown to callers: a fixed prefix, the reason, the byte offset and the whole
// message quoted by GoQuote, e.g. "i18n: unmatched } at offset 1 of \"a}\"".
std::string SyntaxError::Error() const {
  return "i18n: " + Err + " at offset " + std::to_string(Offset) + " of " + GoQuote(Message);
}

namespace {

// Unicode Pattern_White_Space.
bool IsPatternSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0x200E || c == 0x200F || c == 0x2028 ||
         c == 0x2029;
}

// Unicode Pattern_Syntax (a stable property: these ranges never change).
bool IsPatternSyntax(char32_t c) {
  static constexpr char32_t kRanges[][2] = {
      {0x21, 0x2F},     {0x3A, 0x40},     {0x5B, 0x5E},     {0x60, 0x60},     {0x7B, 0x7E},     {0xA1, 0xA7},
      {0xA9, 0xA9},     {0xAB, 0xAC},     {0xAE, 0xAE},     {0xB0, 0xB1},     {0xB6, 0xB6},     {0xBB, 0xBB},
      {0xBF, 0xBF},     {0xD7, 0xD7},     {0xF7, 0xF7},     {0x2010, 0x2027}, {0x2030, 0x203E}, {0x2041, 0x2053},
      {0x2055, 0x205E}, {0x2190, 0x245F}, {0x2500, 0x2775}, {0x2794, 0x2BFF}, {0x2E00, 0x2E7F}, {0x3001, 0x3003},
      {0x3008, 0x3020}, {0x3030, 0x3030}, {0xFD3E, 0xFD3F}, {0xFE45, 0xFE46}};
  // A linear scan over the ranges; a code point in any of them ends a Word, so it can never be
  // part of an argument name, type or case key.
  for (const auto& r : kRanges)
    if (c >= r[0] && c <= r[1]) return true;
  return false;
}

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The failure the parser recorded; only one is kept because every step returns false at once and
// nothing after it reads further.
struct SyntaxFailure {
  int64_t offset;
  std::string reason;
};

// Recursive-descent parser over a byte view: pos_ is the only cursor, each method advances it past
// what it consumed, and on error it records the failure through Fail and returns false, which
// every caller passes straight up. The view must outlive the parser.
class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  // Parses the whole message; nullopt and `fail_` set on error.
  bool Run(std::vector<Node>& out) {
    // Depth 0 and no plural case, so '#' at the top level is literal text. Body stops only at the
    // end or at a '}' it did not open, so anything left is a stray close brace, reported where it
    // stands ("a}" fails at offset 1).
    if (!Body(out, 0, false)) return false;
    if (pos_ < s_.size()) return Fail(pos_, "unmatched }");
    return true;
  }
  const SyntaxFailure& Failure() const { return fail_; }

 private:
  // Always returns false so call sites can write `return Fail(...)`; callers stop at the first
  // failure, so it is never overwritten.
  bool Fail(size_t at, std::string reason) {
    fail_ = {static_cast<int64_t>(at), std::move(reason)};
    return false;
  }

  bool AtEnd() const { return pos_ >= s_.size(); }

  // Decodes one code point at pos_ without moving; next receives the byte offset after it, which
  // callers assign to pos_ to consume it.
  char32_t Peek(size_t* next = nullptr) const {
    size_t p = pos_;
    char32_t c = DecodeUTF8(s_, &p);
    if (next) *next = p;
    return c;
  }

  void SkipSpace() {
    while (!AtEnd()) {
      size_t next;
      if (!IsPatternSpace(Peek(&next))) break;
      pos_ = next;
    }
  }

  // Consumes the longest run of code points that are neither Pattern_White_Space nor
  // Pattern_Syntax; the result is empty when pos_ is already at such a character or at the end.
  std::string_view Word() {
    size_t start = pos_;
    while (!AtEnd()) {
      size_t next;
      char32_t c = Peek(&next);
      if (IsPatternSpace(c) || IsPatternSyntax(c)) break;
      pos_ = next;
    }
    return s_.substr(start, pos_ - start);
  }

  // Emits pending literal text as a single text node, so runs of ordinary characters and literal
  // apostrophes merge into one node; the clear after the move leaves text empty for reuse.
  static void FlushText(std::vector<Node>& out, std::string& text) {
    if (text.empty()) return;
    Node n;
    n.kind = NodeKind::kText;
    n.text = std::move(text);
    out.push_back(std::move(n));
    text.clear();
  }

  // Reads until the end or a "}" (left unconsumed).
  bool Body(std::vector<Node>& out, int depth, bool pluralCase) {
    // Checked before any byte is read, so the error offset is where the too-deep body starts; for
    // Nested(kMaxMessageDepth + 1) that is the 'x'.
    if (depth > kMaxMessageDepth) return Fail(pos_, "arguments nest too deep");
    std::string text;
    while (!AtEnd()) {
      // Scans byte by byte: bytes of multi-byte UTF-8 sequences are all 0x80 or above and never
      // equal '{', '}', '#' or an apostrophe, so they are copied into text unchanged.
      char c = s_[pos_];
      if (c == '}') break;
      if (c == '{') {
        FlushText(out, text);
        // The '{' is consumed here; Argument starts at the name and consumes the argument's
        // closing '}' itself.
        ++pos_;
        if (!Argument(out, depth, pluralCase)) return false;
        continue;
      }
      // '#' becomes a pound node only directly in a plural or selectordinal case body; elsewhere,
      // including a select case nested inside one, it stays ordinary text.
      if (c == '#' && pluralCase) {
        FlushText(out, text);
        Node n;
        n.kind = NodeKind::kPound;
        out.push_back(std::move(n));
        ++pos_;
        continue;
      }
      if (c == '\'') {
        Apostrophe(text, pluralCase);
        continue;
      }
      text += c;
      ++pos_;
    }
    FlushText(out, text);
    return true;
  }

  // Two apostrophes always give one; an apostrophe before '{', '}' or (in a plural case) '#' opens
  // a quoted run copied literally up to the next lone apostrophe; any other apostrophe is literal.
  // E.g. "'{it''s" gives "{it's", and "it's" stays "it's".
  void Apostrophe(std::string& text, bool pluralCase) {
    size_t next = pos_ + 1;
    if (next < s_.size() && s_[next] == '\'') {
      text += '\'';
      pos_ = next + 1;
      return;
    }
    if (next < s_.size() && (s_[next] == '{' || s_[next] == '}' || (pluralCase && s_[next] == '#'))) {
      // pos_ moves onto the special character so the loop copies it as the first literal byte of
      // the quoted run.
      pos_ = next;
      while (!AtEnd()) {
        if (s_[pos_] == '\'') {
          if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '\'') {
            text += '\'';
            pos_ += 2;
            continue;
          }
          ++pos_;  // the closing apostrophe
          return;
        }
        text += s_[pos_++];
      }
      return;  // a quoted run may run to the end of the message
    }
    text += '\'';
    pos_ = next;
  }

  // Names are decimal numbers without a leading zero ("0" and "7" pass, "01" fails) or start with
  // an ASCII letter, '_' or any byte above 0x7F. Argument rejects an empty name before this, so
  // name[0] always exists.
  static bool ValidName(std::string_view name) {
    if (std::all_of(name.begin(), name.end(), IsAsciiDigit)) return name.size() == 1 || name[0] != '0';
    unsigned char c = static_cast<unsigned char>(name[0]);
    // Words hold no syntax or space characters, so any other character that
    // starts one beyond ASCII is taken as a letter.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
  }

  bool Argument(std::vector<Node>& out, int depth, bool pluralCase) {
    SkipSpace();
    // Name errors point at the name's first byte, after leading space: "{01}" fails at offset 1.
    size_t nameAt = pos_;
    std::string name(Word());
    if (name.empty()) return Fail(pos_, "an argument has no name");
    if (!ValidName(name)) return Fail(nameAt, GoQuote(name) + " is not an argument name");
    SkipSpace();
    if (AtEnd()) return Fail(pos_, "unclosed argument {" + name);
    // A bare "{name}" argument; its closing brace is consumed so Body resumes after it.
    if (s_[pos_] == '}') {
      ++pos_;
      Node n;
      n.kind = NodeKind::kArg;
      n.text = std::move(name);
      out.push_back(std::move(n));
      return true;
    }
    if (s_[pos_] != ',') return Fail(pos_, "expected , or } after the argument name " + GoQuote(name));
    ++pos_;
    SkipSpace();
    size_t typeAt = pos_;
    std::string type(Word());
    SkipSpace();
    if (type.empty()) return Fail(typeAt, "the argument " + GoQuote(name) + " has no type");
    Node n;
    n.text = name;
    // Number, date and time take an optional ", style" and must then close with '}'; Style leaves
    // pos_ on that brace for the check below.
    if (type == "number" || type == "date" || type == "time") {
      n.kind = type == "number" ? NodeKind::kNumber : type == "date" ? NodeKind::kDate : NodeKind::kTime;
      if (!AtEnd() && s_[pos_] == ',') {
        ++pos_;
        if (!Style(n, type)) return false;
      }
      if (AtEnd() || s_[pos_] != '}') return Fail(pos_, "unclosed argument {" + name + ", " + type);
      ++pos_;
      out.push_back(std::move(n));
      return true;
    }
    if (type == "plural") n.kind = NodeKind::kPlural;
    else if (type == "selectordinal") n.kind = NodeKind::kSelectOrdinal;
    else if (type == "select") n.kind = NodeKind::kSelect;
    else
      return Fail(typeAt, "unknown argument type " + GoQuote(type) +
                              " (want number, date, time, plural, selectordinal or select)");
    if (AtEnd() || s_[pos_] != ',') return Fail(pos_, "expected , after " + type);
    ++pos_;
    SkipSpace();
    // selectordinal shares plural's rules: an optional offset:, exact "=n" keys and only the
    // plural category names.
    bool plural = n.kind != NodeKind::kSelect;
    if (plural && s_.substr(pos_).starts_with("offset:")) {
      pos_ += 7;
      SkipSpace();
      size_t start = pos_;
      while (!AtEnd() && IsAsciiDigit(s_[pos_]) && pos_ - start < 15) ++pos_;
      if (pos_ == start || (!AtEnd() && IsAsciiDigit(s_[pos_]))) return Fail(start, "offset: needs a number");
      n.offset = std::stoll(std::string(s_.substr(start, pos_ - start)));
    }
    // Cases consumes everything up to and including the argument's closing '}'.
    if (!Cases(n, type, depth, plural)) return false;
    (void)pluralCase;
    out.push_back(std::move(n));
    return true;
  }

  // The style of a number, date or time argument: up to the "}" that closes
  // the argument, braces nesting, apostrophes quoting.
  bool Style(Node& n, const std::string& type) {
    // The style is kept raw: a quoted part jumps to the next apostrophe without looking inside,
    // and braces only count nesting, so an inner "{M}" or a quoted "}" does not end it. Only an
    // unnested '}' ends the loop, leaving pos_ on it.
    size_t start = pos_;
    int nest = 0;
    while (true) {
      if (AtEnd()) return Fail(pos_, "unclosed style");
      char c = s_[pos_];
      if (c == '\'') {
        size_t close = s_.find('\'', pos_ + 1);
        if (close == std::string_view::npos) return Fail(pos_, "unclosed quote in a style");
        pos_ = close + 1;
        continue;
      }
      if (c == '{') ++nest;
      if (c == '}') {
        if (nest == 0) break;
        --nest;
      }
      ++pos_;
    }
    std::string_view style = s_.substr(start, pos_ - start);
    // Trim Pattern_White_Space at both ends.
    size_t a = 0;
    while (a < style.size()) {
      size_t p = a;
      if (!IsPatternSpace(DecodeUTF8(style, &p))) break;
      a = p;
    }
    style.remove_prefix(a);
    while (!style.empty()) {
      size_t b = style.size() - 1;
      while (b > 0 && (static_cast<unsigned char>(style[b]) & 0xC0) == 0x80) --b;
      size_t p = b;
      if (!IsPatternSpace(DecodeUTF8(style, &p))) break;
      style.remove_suffix(style.size() - b);
    }
    // "{n, number, }" trims to nothing and fails at offset 12, the closing brace where the scan
    // stopped.
    if (style.empty()) return Fail(pos_, "the " + type + " argument " + GoQuote(n.text) + " has an empty style");
    n.style = std::string(style);
    return true;
  }

  bool Cases(Node& n, const std::string& type, int depth, bool plural) {
    // The closing brace is refused until an "other" case has been read, so every plural,
    // selectordinal and select argument ends with a fallback case.
    bool hasOther = false;
    while (true) {
      SkipSpace();
      if (AtEnd()) return Fail(pos_, "unclosed " + type + " argument " + GoQuote(n.text));
      if (s_[pos_] == '}') {
        if (!hasOther) return Fail(pos_, "the " + type + " argument " + GoQuote(n.text) + " has no other case");
        ++pos_;
        return true;
      }
      MsgCase c;
      size_t keyAt = pos_;
      if (plural && s_[pos_] == '=') {
        ++pos_;
        size_t start = pos_;
        while (!AtEnd() && (IsAsciiDigit(s_[pos_]) || s_[pos_] == '.')) ++pos_;
        std::string_view num = s_.substr(start, pos_ - start);
        // Empty keys and keys starting or ending with a dot ("=", "=.5", "=1.") are refused before
        // ParseOperands, and the error points at the first byte after '='.
        auto ops = num.empty() || num.front() == '.' || num.back() == '.' ? Result<Operands>(Error(""))
                                                                           : seam::ParseOperands(num);
        if (!ops.ok()) return Fail(start, "=" + std::string(num) + " is not a number");
        c.key = "=" + std::string(num);
        c.exact = *ops;
      } else {
        std::string_view word = Word();
        if (word.empty()) return Fail(pos_, "expected a case of the " + type + " argument " + GoQuote(n.text));
        if (plural && word != "zero" && word != "one" && word != "two" && word != "few" && word != "many" &&
            word != "other")
          return Fail(keyAt, GoQuote(word) + " is not a plural category (zero, one, two, few, many, other)");
        c.key = std::string(word);
      }
      // Duplicates are compared by key text as written, so "=1" and "=1.0" count as different
      // keys.
      for (const auto& other : n.cases)
        if (other.key == c.key)
          return Fail(keyAt, "the " + type + " argument " + GoQuote(n.text) + " has the case " + c.key + " twice");
      if (c.key == "other") hasOther = true;
      SkipSpace();
      if (AtEnd() || s_[pos_] != '{') return Fail(pos_, "expected { after the case " + c.key);
      ++pos_;
      // A case body goes one level deeper and learns whether '#' is special; Body stops at the
      // case's '}', which must still be present.
      if (!Body(c.nodes, depth + 1, plural)) return false;
      if (AtEnd()) return Fail(pos_, "unclosed case " + c.key);
      ++pos_;  // the "}" that ends the case
      n.cases.push_back(std::move(c));
    }
  }

  std::string_view s_;
  size_t pos_ = 0;
  SyntaxFailure fail_;
};

}  // namespace

// On failure fills *syntax when given and returns a kInvalid error with the same text as
// SyntaxError::Error; the source text is stored only on success.
Result<Message> ParseMessage(std::string_view text, SyntaxError* syntax) {
  Parser p(text);
  Message m;
  if (!p.Run(m.nodes_)) {
    SyntaxError e{std::string(text), p.Failure().offset, p.Failure().reason};
    if (syntax) *syntax = e;
    return Error(e.Error(), ErrKind::kInvalid);
  }
  m.source_ = std::string(text);
  return m;
}

}  // namespace wisp::i18n
