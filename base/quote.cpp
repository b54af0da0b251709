/*
 * GoQuote walks the text one decoded code point at a time and builds a double-quoted literal:
 * named backslash escapes first, then printable code points copied as their original bytes, and
 * everything else as a fixed-width hex escape.
 */
#include "base/quote.h"

#include "base/utf.h"

namespace wisp {
namespace {

const char kHex[] = "0123456789abcdef";

void AppendHexEscape(std::string& out, char prefix, uint32_t value, int digits) {
  out += '\\';
  out += prefix;
  // Emits `digits` hex characters from the most significant nibble down, so 0x2028 with 4 digits
  // gives 2, 0, 2, 8.
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

// Runes Go's strconv.IsPrint rejects that matter in practice: controls, the
// C1 range, the line and paragraph separators, and the byte-order mark.
bool IsPrintable(char32_t cp) {
  if (cp < 0x20 || cp == 0x7F) return false;
  if (cp >= 0x80 && cp < 0xA0) return false;
  if (cp == 0xAD || cp == 0x2028 || cp == 0x2029 || cp == 0xFEFF) return false;
  if (cp >= 0xE000 && cp <= 0xF8FF) return false;  // private use
  return true;
}

}  // namespace

std::string GoQuote(std::string_view text) {
  std::string out = "\"";
  size_t pos = 0;
  while (pos < text.size()) {
    size_t start = pos;
    bool valid = true;
    char32_t cp = DecodeUTF8(text, &pos, &valid);
    if (!valid) {
      // The byte where the bad sequence starts goes out as a two-digit \x escape.
      AppendHexEscape(out, 'x', static_cast<unsigned char>(text[start]), 2);
      continue;
    }
    // Checked before IsPrintable so that, for example, a newline gives \n rather than \x0a.
    switch (cp) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\a': out += "\\a"; continue;
      case '\b': out += "\\b"; continue;
      case '\f': out += "\\f"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      case '\v': out += "\\v"; continue;
      default: break;
    }
    if (IsPrintable(cp)) {
      out.append(text.substr(start, pos - start));
    } else if (cp < 0x80) {
      AppendHexEscape(out, 'x', cp, 2);
    } else if (cp < 0x10000) {
      AppendHexEscape(out, 'u', cp, 4);
    } else {
      AppendHexEscape(out, 'U', cp, 8);
    }
  }
  out += '"';
  return out;
}

}  // namespace wisp
