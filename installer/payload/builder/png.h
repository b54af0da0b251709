#pragma once
// The two things the payload needs of PNG: the size a picture declares in its
// IHDR chunk (checked against the sign index), and writing small RGB pictures
// for the sample payload.
//
// Any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace wisp::payload {

struct PictureSize {
  uint32_t width = 0;
  uint32_t height = 0;
};

// The width and height of a PNG file, or an error when it does not begin with
// the PNG signature and an IHDR chunk.
Result<PictureSize> ReadPngSize(std::string_view bytes);

// A PNG file of 8-bit RGB pixels, row by row (`rgb` holds width*height*3 bytes).
std::string WritePng(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb);

}  // namespace wisp::payload
