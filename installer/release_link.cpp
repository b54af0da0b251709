/*
 * Cleans the text of a release-link file into a candidate, and accepts it only as an https URL
 * with a host and no user part. TrimSpace steps through UTF-8 code points from each end, tests
 * each with IsSpace against the Unicode white space set, and stops at the first non-space or
 * invalid sequence.
 */
#include "installer/release_link.h"

#include "base/url.h"
#include "base/utf.h"

namespace wisp::installer {

namespace {

bool IsSpace(char32_t c) {
  switch (c) {
    case '\t': case '\n': case '\v': case '\f': case '\r': case ' ': case 0x85: case 0xA0:
    case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

std::string_view TrimSpace(std::string_view s) {
  // Leading: decode forwards.
  size_t start = 0;
  while (start < s.size()) {
    size_t next = start;
    bool valid = true;
    char32_t c = DecodeUTF8(s, &next, &valid);
    if (!valid || !IsSpace(c)) break;
    start = next;
  }
  s.remove_prefix(start);
  // Trailing: step back to the start of the last sequence each time.
  while (!s.empty()) {
    // From the last byte, steps back over at most three continuation bytes to reach a lead byte;
    // for example, a trailing three-byte sequence moves begin back by two.
    size_t begin = s.size() - 1;
    while (begin > 0 && s.size() - begin < 4 && (static_cast<unsigned char>(s[begin]) & 0xC0) == 0x80) --begin;
    size_t pos = begin;
    bool valid = true;
    char32_t c = DecodeUTF8(s, &pos, &valid);
    // The decoded sequence must end exactly at the end of s, so a lone lead byte or stray
    // continuation bytes stop trimming and stay in place.
    if (!valid || pos != s.size() || !IsSpace(c)) break;
    s.remove_suffix(s.size() - begin);
  }
  return s;
}

}  // namespace

std::string ReleaseLinkCandidate(std::string_view content) {
  std::string_view s = TrimSpace(content);
  // The mark is looked for only after the first trim, so white space before it is allowed, and
  // only one mark is dropped.
  if (s.size() >= 3 && s.substr(0, 3) == "\xEF\xBB\xBF") s = TrimSpace(s.substr(3));
  return std::string(s);
}

std::string AcceptReleaseLink(std::string_view candidate) {
  auto u = ParseURL(candidate);
  // Any failure yields an empty string; the result is ParseURL's re-serialized form, so it can
  // differ from the input.
  if (!u.ok() || u->scheme != "https" || u->Hostname().empty() || u->user) return "";
  return u->String();
}

}  // namespace wisp::installer
