#pragma once
// CRC-32 with the zip/zlib polynomial.

#include <cstdint>
#include <string_view>

namespace wisp::zip {

uint32_t Crc32(std::string_view bytes);

}  // namespace wisp::zip
