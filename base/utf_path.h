#pragma once
// File names as UTF-8 text and back: the program's text is UTF-8, while a
// Windows path holds UTF-16 (invalid input becomes U+FFFD there, never an
// error) and a POSIX path holds the bytes unchanged.
//
// Any thread.

#include <filesystem>
#include <string>
#include <string_view>

namespace wisp {

std::filesystem::path PathOf(std::string_view text);
std::string TextOf(const std::filesystem::path& path);

}  // namespace wisp
