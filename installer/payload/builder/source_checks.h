#pragma once
// Checks of the text and picture files a payload source supplies, so that a
// broken translation or sign never reaches a player: the game-side runtime
// reads these files with no patience for surprises.
//
// Every error names the file (by its archive name) and, where it helps, the
// line. Any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace wisp::payload {

// A translation file ("zh-CN.tsv"): UTF-8 without byte-order mark, every line
// ended by CR LF, each line a key of 16 lower-case hexadecimal digits, a tab
// and the text; keys sorted and unique.
Status CheckTranslation(std::string_view name, std::string_view bytes);

// One line of a sign index: the texture, its size, and the rectangle of it
// that the picture covers.
struct SignEntry {
  std::string texture;
  int64_t texture_width = 0;
  int64_t texture_height = 0;
  int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

inline constexpr int kSignsPerLanguage = 20;

// A sign index ("signs/zh-CN/index.tsv"): UTF-8, 20 lines ended by CR LF, each
// of 7 tab-separated fields (texture name, width, height, x0, y0, x1, y1), the
// rectangle inside the texture, the names unique and usable as file names.
Result<std::vector<SignEntry>> ParseSignIndex(std::string_view name, std::string_view bytes);

// The picture `name` (PNG bytes) has exactly the size of the entry's rectangle.
Status CheckSignPicture(std::string_view name, std::string_view png, const SignEntry& entry);

// The install script: UTF-8 with a byte-order mark, so that Windows
// PowerShell reads the non-ASCII folder names in it correctly.
Status CheckInstallScript(std::string_view bytes);

}  // namespace wisp::payload
