// libFuzzer target: arbitrary text into the strict JSON layer. Whatever parses
// must write back, and what was written must parse to a value that writes the
// same text again (the layer's own output is a fixed point).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = wisp::json::Parse(text);
  if (!parsed.ok()) return 0;
  auto written = wisp::json::Write(*parsed);
  auto for_script = wisp::json::WriteForScript(*parsed);
  if (!written.ok() || !for_script.ok()) std::abort();
  auto again = wisp::json::Parse(*written);
  if (!again.ok()) std::abort();
  auto rewritten = wisp::json::Write(*again);
  if (!rewritten.ok() || *rewritten != *written) std::abort();
  return 0;
}
