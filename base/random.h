#pragma once
// A cryptographically secure random source and RFC 4648 base-32.
//
// Linux: getrandom(2). Windows: BCryptGenRandom from bcrypt.dll, loaded by full
// path from the system folder so no DLL planted beside the exe can stand in.
// Any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace wisp {

Status SecureRandom(void* buffer, size_t size);

// RFC 4648 base-32 (A-Z, 2-7), without padding.
std::string Base32(const uint8_t* data, size_t size);

// `length` characters of the base-32 alphabet, each drawn uniformly from the
// secure source (5 bits each: 26 characters carry 130 bits).
Result<std::string> RandomBase32(size_t length);

}  // namespace wisp
