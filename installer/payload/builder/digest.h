#pragma once
// SHA-256 digests in the payload's one form: 64 upper-case hexadecimal digits.
//
// Any thread.

#include <string>
#include <string_view>

namespace wisp::payload {

std::string Sha256Hex(std::string_view bytes);

// True for 64 hexadecimal digits of either case.
bool IsDigest(std::string_view text);

// `text` in upper case (digests are compared without regard to case).
std::string UpperHex(std::string_view text);

}  // namespace wisp::payload
