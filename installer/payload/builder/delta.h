#pragma once
// The "PLD1" delta format that turns an unpatched game assembly into the
// patched one:
//
//   "PLD1"  output size (int32 LE, 1..16 MiB)
//   records until the output is complete, each: offset (int32 LE),
//   length (int32 LE), and when offset is -1, `length` literal bytes; any
//   other offset copies `length` bytes of the unpatched file from there.
//
// The install script expands these files on the player's machine; the
// encoder here makes them, and the decoder checks every file the encoder
// writes (with the script's own messages) before it goes into the archive.
//
// Any thread.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace wisp::payload {

inline constexpr std::string_view kDeltaMagic = "PLD1";
inline constexpr int64_t kMaxDeltaOutput = 16 * 1024 * 1024;

struct EncodeOptions {
  // Shortest copy worth a record of its own between literal bytes (it costs
  // a copy record and splits the literal run in two).
  int64_t min_copy_inside_literals = 16;
  // Shortest copy worth taking where no literal run is open.
  int64_t min_copy = 12;
};

// A delta that rebuilds `target` from `source`. Refuses a target that is
// empty or larger than kMaxDeltaOutput. The result is decoded and compared
// with `target` before it is returned.
Result<std::string> EncodeDelta(std::string_view source, std::string_view target, const EncodeOptions& options = {});

// Rebuilds the output of `delta` from `source`, refusing a malformed delta
// with the install script's texts ("Invalid patch header.", "Invalid output
// size.", "Invalid patch length.", "Truncated patch.", "Invalid patch
// offset.", "Unexpected data at end of patch.").
Result<std::string> ApplyDelta(std::string_view source, std::string_view delta);

}  // namespace wisp::payload
