/*
 * Parses colour text into platform colours. The text is trimmed and lower-cased, then sent to the
 * hex or the rgb() parser, with "transparent" as the only keyword. ParseBackground splits a
 * light-dark() pair at a top-level comma and parses each half with ParseColor; any other text
 * becomes one colour for both themes. Failures are "invalid color" errors quoting the text.
 */
#include "core/app/colour.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "base/quote.h"

namespace wisp {
namespace {

std::string TrimLower(std::string_view text) { return AsciiLower(AsciiTrim(text)); }

Error Invalid(std::string_view text) { return Errorf("wisp: invalid color {}", GoQuote(text)); }

// Only lower-case hex digits count; ParseColor lower-cases the text first.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool ParseNumber(std::string_view s, double& out) {
  // The whole field must be consumed and the value finite, so "1x", "inf" and "nan" fail, as does
  // a leading '+'.
  if (s.empty() || s.front() == '+') return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::general);
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

uint8_t Channel(double v) {
  // Clamps to 0..255 before rounding: 300 gives 255, -5 gives 0, 25.5 gives 26.
  if (v < 0) v = 0;
  if (v > 255) v = 255;
  return static_cast<uint8_t>(std::round(v));  // half away from zero
}

Result<platform::Color> ParseHex(const std::string& s) {
  // Drops the '#'. Three or four digits are doubled ("0f8" becomes "00ff88"), and six digits get
  // an opaque "ff" alpha.
  std::string digits = s.substr(1);
  if (digits.size() == 3 || digits.size() == 4) {
    std::string doubled;
    for (char c : digits) doubled += std::string(2, c);
    digits = doubled;
  }
  if (digits.size() == 6) digits += "ff";
  // Any other length, such as 5, is invalid.
  if (digits.size() != 8) return Invalid(s);
  uint32_t v = 0;
  for (char c : digits) {
    int d = HexDigit(c);
    if (d < 0) return Invalid(s);
    // Packs the eight digits as 0xRRGGBBAA, which is read back one byte per channel below.
    v = v << 4 | static_cast<uint32_t>(d);
  }
  return platform::Color{static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                         static_cast<uint8_t>(v)};
}

Result<platform::Color> ParseRGB(const std::string& s) {
  size_t open = s.find('(');
  size_t close = s.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return Invalid(s);
  std::vector<std::string> fields;
  std::string cur;
  for (char c : s.substr(open + 1, close - open - 1)) {
    // Commas, spaces and slashes all separate, and runs of them make no empty fields, so "255 0 0
    // / 50%" and "0,0,0,0.5" both give four fields.
    if (c == ',' || c == ' ' || c == '/') {
      if (!cur.empty()) fields.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) fields.push_back(cur);
  if (fields.size() != 3 && fields.size() != 4) return Invalid(s);
  // Alpha stays opaque when only three fields are given.
  uint8_t out[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < fields.size(); ++i) {
    std::string_view f = fields[i];
    bool percent = !f.empty() && f.back() == '%';
    if (percent) f.remove_suffix(1);
    double v = 0;
    if (!ParseNumber(f, v)) return Invalid(s);
    // A percentage scales to 0..255, and a bare fourth field is an alpha fraction: 0.5 gives
    // 127.5, rounded to 128. A bare colour channel is used as written.
    if (percent)
      v = v / 100 * 255;
    else if (i == 3)
      v *= 255;
    out[i] = Channel(v);
  }
  return platform::Color{out[0], out[1], out[2], out[3]};
}

}  // namespace

Result<platform::Color> ParseColor(std::string_view text) {
  std::string s = TrimLower(text);
  if (s == "transparent") return platform::Color{0, 0, 0, 0};
  if (!s.empty() && s.front() == '#') return ParseHex(s);
  // rfind at position 0 is a prefix test, so both "rgb" and "rgba" reach ParseRGB.
  if (s.rfind("rgb", 0) == 0) return ParseRGB(s);
  return Invalid(s);
}

Result<Background> ParseBackground(std::string_view text) {
  std::string s = TrimLower(text);
  constexpr std::string_view kPrefix = "light-dark(";
  if (s.rfind(kPrefix, 0) == 0 && s.size() > kPrefix.size() && s.back() == ')') {
    std::string_view inner = std::string_view(s).substr(kPrefix.size(), s.size() - kPrefix.size() - 1);
    int depth = 0;
    for (size_t i = 0; i < inner.size(); ++i) {
      char c = inner[i];
      if (c == '(') ++depth;
      if (c == ')') --depth;
      // Only commas outside nested parentheses can split the pair; if either half fails at one
      // comma, the search moves on to the next.
      if (c != ',' || depth != 0) continue;
      auto light = ParseColor(inner.substr(0, i));
      auto dark = ParseColor(inner.substr(i + 1));
      if (light.ok() && dark.ok()) return Background{*light, *dark};
    }
    // Quotes the text as given, untrimmed and not lower-cased, unlike ParseColor's error.
    return Errorf("wisp: invalid color {}", GoQuote(text));
  }
  auto c = ParseColor(s);
  if (!c.ok()) return c.Err();
  // One colour serves both themes, so FollowsTheme is false.
  return Background{*c, *c};
}

}  // namespace wisp
