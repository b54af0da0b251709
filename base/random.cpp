/*
 * Fills buffers from the operating system's secure source and encodes bytes as unpadded base-32.
 * Base32 slides bits through a small buffer; RandomBase32 draws one secure byte per output
 * character.
 */
#include "base/random.h"

#include <cstring>
#include <vector>

#ifdef _WIN32
#include "base/system_dlls.h"
#else
#include <cerrno>
#include <sys/random.h>
#endif

namespace wisp {
namespace {
constexpr char kBase32Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
}

#ifdef _WIN32
Status SecureRandom(void* buffer, size_t size) {
  auto gen = Bcrypt().BCryptGenRandom;
  if (!gen) return Error("wisp: BCryptGenRandom is not available");
  auto* p = static_cast<unsigned char*>(buffer);
  while (size > 0) {
    // Large requests go out as several calls of at most 0x10000000 bytes each; a negative NTSTATUS
    // means failure.
    ULONG chunk = size > 0x10000000 ? 0x10000000 : static_cast<ULONG>(size);
    NTSTATUS status = gen(nullptr, p, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (status < 0) return Errorf("wisp: BCryptGenRandom failed (NTSTATUS {})", static_cast<long>(status));
    p += chunk;
    size -= chunk;
  }
  return {};
}
#else
Status SecureRandom(void* buffer, size_t size) {
  auto* p = static_cast<unsigned char*>(buffer);
  while (size > 0) {
    // getrandom may fill fewer bytes than asked, so the loop advances by n; an interrupted call is
    // retried.
    ssize_t n = getrandom(p, size, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Errorf("wisp: getrandom failed: {}", std::strerror(errno));
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return {};
}
#endif

std::string Base32(const uint8_t* data, size_t size) {
  std::string out;
  out.reserve((size * 8 + 4) / 5);
  uint32_t buffer = 0;
  int bits = 0;
  for (size_t i = 0; i < size; ++i) {
    // Each byte lands below the leftover bits: for "f" (0x66) the top five bits 01100 give M, and
    // the last three, 110, padded with two zeros after the loop, give Y.
    buffer = (buffer << 8) | data[i];
    bits += 8;
    while (bits >= 5) {
      out += kBase32Alphabet[(buffer >> (bits - 5)) & 31];
      bits -= 5;
    }
  }
  if (bits > 0) out += kBase32Alphabet[(buffer << (5 - bits)) & 31];
  return out;
}

Result<std::string> RandomBase32(size_t length) {
  std::vector<uint8_t> bytes(length);
  WISP_TRY(SecureRandom(bytes.data(), bytes.size()));
  std::string out(length, ' ');
  // Only the low five bits of each byte are used; 256 is a multiple of 32, so every letter is
  // equally likely.
  for (size_t i = 0; i < length; ++i) out[i] = kBase32Alphabet[bytes[i] & 31];
  return out;
}

}  // namespace wisp
