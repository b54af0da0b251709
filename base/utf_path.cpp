#include "base/utf_path.h"

#include "base/utf.h"

namespace wisp {

// std::filesystem's own char8_t conversions throw on invalid UTF-8; these
// never do.
#ifdef _WIN32
std::filesystem::path PathOf(std::string_view text) { return std::filesystem::path(ToWide(text)); }
std::string TextOf(const std::filesystem::path& path) { return FromWide(path.native()); }
#else
std::filesystem::path PathOf(std::string_view text) { return std::filesystem::path(std::string(text)); }
std::string TextOf(const std::filesystem::path& path) { return path.native(); }
#endif

}  // namespace wisp
