#include "windows/com_text.h"

#include <limits>

#include "base/utf.h"

namespace wisp::windows {

std::string HresultText(std::string_view operation, uint32_t result) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  do {
    hex.insert(hex.begin(), kDigits[result & 0xF]);
    result >>= 4;
  } while (result != 0);
  // The width counts the "0x" prefix: six digits at least.
  if (hex.size() < 6) hex.insert(0, 6 - hex.size(), '0');
  std::string text = "wisp: ";
  text.append(operation);
  text += " failed (HRESULT 0x";
  text += hex;
  text += ")";
  return text;
}

std::u16string Utf16Text(std::string_view text) {
  // A zero byte is only ever the NUL character in UTF-8 (no multi-byte
  // sequence contains one), so dropping the bytes drops the characters.
  if (text.find('\0') == std::string_view::npos) return ToUTF16(text);
  std::string kept;
  kept.reserve(text.size());
  for (char c : text) {
    if (c != '\0') kept += c;
  }
  return ToUTF16(kept);
}

uint32_t ComparableBuild(uint32_t major, uint32_t build) {
  if (major < 10) return 0;
  if (major > 10) return std::numeric_limits<uint32_t>::max();
  return build;
}

}  // namespace wisp::windows
