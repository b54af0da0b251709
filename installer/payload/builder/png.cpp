/*
 * Reads the size a PNG declares and writes plain RGB PNGs with zlib. ReadPngSize looks only at the
 * signature and the IHDR header and never decodes pixels. WritePng puts a filter byte before each
 * row, deflates all rows in one call and wraps the result in IHDR, IDAT and IEND chunks. PutChunk
 * gives each chunk its big-endian length and CRC.
 */
#include "installer/payload/builder/png.h"

#include <zlib.h>

namespace wisp::payload {
namespace {

constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);

// Big-endian: the bytes 00 00 01 00 give 256. The caller must make sure that at + 4 does not pass
// the end of `bytes`.
uint32_t GetBE32(std::string_view bytes, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

void PutBE32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void PutChunk(std::string& out, std::string_view type, std::string_view data) {
  PutBE32(out, static_cast<uint32_t>(data.size()));
  std::string body(type);
  body.append(data);
  out.append(body);
  // The CRC covers the chunk type and data but not the length, which is why `body` joins type and
  // data before hashing.
  PutBE32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

Result<PictureSize> ReadPngSize(std::string_view bytes) {
  // 8 + 8 + 13 is the signature, the IHDR length and type, and the 13 bytes of IHDR data. That is
  // enough to read the width at offset 16 and the height at offset 20.
  if (bytes.size() < 8 + 8 + 13 || bytes.substr(0, 8) != kSignature) return Error("not a PNG file");
  if (GetBE32(bytes, 8) != 13 || bytes.substr(12, 4) != "IHDR") return Error("PNG file without an IHDR chunk first");
  PictureSize size{GetBE32(bytes, 16), GetBE32(bytes, 20)};
  if (size.width == 0 || size.height == 0) return Error("PNG file with no pixels");
  return size;
}

std::string WritePng(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb) {
  std::string raw;
  // Each row is one filter byte plus width*3 pixel bytes, so a 5x5 picture gives 5 * 16 = 80 raw
  // bytes.
  raw.reserve(static_cast<size_t>(height) * (width * 3 + 1));
  for (uint32_t y = 0; y < height; ++y) {
    raw += '\0';  // filter type None
    raw.append(reinterpret_cast<const char*>(rgb.data()) + static_cast<size_t>(y) * width * 3, width * 3);
  }
  // compressBound gives the largest size deflate can produce, so the buffer is never too small.
  // The resize then trims it to the size that compress2 writes back into packed_size.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packed_size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), 9);
  packed.resize(packed_size);

  std::string ihdr;
  PutBE32(ihdr, width);
  PutBE32(ihdr, height);
  ihdr += '\x08';  // bit depth
  ihdr += '\x02';  // colour type RGB
  ihdr.append(3, '\0');  // compression, filter, interlace

  std::string out(kSignature);
  PutChunk(out, "IHDR", ihdr);
  PutChunk(out, "IDAT", packed);
  PutChunk(out, "IEND", "");
  return out;
}

}  // namespace wisp::payload
