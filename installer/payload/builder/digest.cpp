/*
 * Produces SHA-256 digests through libcrypto as 64 upper-case hex digits, and checks and
 * upper-cases digest text that is supplied by hand, so either kind compares equal to a computed
 * digest.
 */
#include "installer/payload/builder/digest.h"

#include <openssl/evp.h>

#include "base/result.h"

namespace wisp::payload {

std::string Sha256Hex(std::string_view bytes) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int md_len = 0;
  // A libcrypto failure or a digest that is not 32 bytes long ends the program instead of
  // returning.
  if (EVP_Digest(bytes.data(), bytes.size(), md, &md_len, EVP_sha256(), nullptr) != 1 || md_len != 32)
    Fatal("wisp: SHA-256 failed in libcrypto");
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(64);
  for (unsigned int i = 0; i < md_len; ++i) {
    // High nibble first, so the byte 0x3C becomes "3C".
    out += kHex[md[i] >> 4];
    out += kHex[md[i] & 15];
  }
  return out;
}

bool IsDigest(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text) {
    bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

std::string UpperHex(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace wisp::payload
