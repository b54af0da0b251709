/*
 * Converts text between UTF-8, code points and UTF-16. DecodeUTF8 is the one decoder: IsValidUTF8,
 * SanitizeUTF8 and ToUTF16 all loop over it, each call advancing a shared byte position.
 * AppendUTF8 is the one encoder, and SanitizeUTF8 and FromUTF16 feed it. Bad input becomes U+FFFD
 * and never an error.
 */
#include "base/utf.h"

namespace wisp {

// Precondition: *pos < s.size(), because the lead byte is read without a bounds check. A failure
// consumes exactly one byte, so the caller picks up again at the next byte.
char32_t DecodeUTF8(std::string_view s, size_t* pos, bool* valid) {
  auto fail = [&]() -> char32_t {
    ++*pos;
    if (valid) *valid = false;
    return 0xFFFD;
  };
  if (valid) *valid = true;
  size_t i = *pos;
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    ++*pos;
    return c;
  }
  int need;
  char32_t cp;
  char32_t min;
  // Lead bytes 0xC0, 0xC1 and 0xF5 to 0xFF fall through to fail(). Each branch keeps the lead
  // byte's payload bits and the smallest code point that its length may encode.
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1, cp = c & 0x1F, min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2, cp = c & 0x0F, min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3, cp = c & 0x07, min = 0x10000;
  } else {
    return fail();
  }
  // The last continuation byte is at i + need, so it must lie below s.size(). A truncated tail
  // fails here before any byte past the end is read.
  if (i + need >= s.size()) return fail();
  for (int k = 1; k <= need; ++k) {
    unsigned char cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) return fail();
    // Each continuation byte adds 6 bits. For E2 82 AC, cp goes 0x2, then 0x82, then 0x20AC.
    cp = (cp << 6) | (cc & 0x3F);
  }
  // Rejects overlong forms (below `min`), values past U+10FFFF that an F4 lead can still produce,
  // and surrogates.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return fail();
  *pos = i + need + 1;
  return cp;
}

void AppendUTF8(std::string& out, char32_t cp) {
  // Values that UTF-8 cannot carry are written as U+FFFD instead.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // Example: 0x20AC gives 0xE0|0x2, 0x80|0x02 and 0x80|0x2C, that is E2 82 AC.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool IsValidUTF8(std::string_view text) {
  size_t pos = 0;
  bool valid = true;
  while (pos < text.size()) {
    DecodeUTF8(text, &pos, &valid);
    if (!valid) return false;
  }
  return true;
}

std::string SanitizeUTF8(std::string_view text) {
  // Valid text is copied unchanged, with no decode and encode pass.
  if (IsValidUTF8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  size_t pos = 0;
  while (pos < text.size()) AppendUTF8(out, DecodeUTF8(text, &pos));
  return out;
}

std::u16string ToUTF16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    char32_t cp = DecodeUTF8(text, &pos);
    // Code points above 0xFFFF become a surrogate pair. For 0x1F600, subtracting 0x10000 leaves
    // 0xF600. Its top ten bits, 0x3D, give 0xD83D, and its low ten bits, 0x200, give 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string FromUTF16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // A high surrogate combines only when a low one follows it. For example, 0xD83D then 0xDE00
    // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and the second unit is skipped.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUTF8(out, c);
  }
  return out;
}

#ifdef _WIN32
std::wstring ToWide(std::string_view text) {
  std::u16string u = ToUTF16(text);
  // wchar_t is 16 bits on Windows, so each UTF-16 unit fits into one wchar_t.
  return std::wstring(u.begin(), u.end());
}
std::string FromWide(std::wstring_view text) {
  return FromUTF16(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}
#endif

}  // namespace wisp
