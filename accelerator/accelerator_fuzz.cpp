// libFuzzer target: arbitrary text and a platform into the accelerator parser.
// A result's canonical text must parse back to the same result; an error must
// carry the parser's prefix; the native mappings must answer for any result.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "accelerator/accelerator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view platform = (data[0] & 1) ? "darwin" : "windows";
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  auto acc = wisp::accelerator::Parse(text, platform);
  if (!acc.ok()) {
    if (acc.Err().Text().rfind("accelerator: ", 0) != 0) std::abort();
    return 0;
  }
  if (acc->key.empty()) std::abort();
  auto again = wisp::accelerator::Parse(wisp::accelerator::CanonicalText(*acc), platform);
  if (!again.ok() || !(*again == *acc)) std::abort();
  if (wisp::accelerator::MenuText(*acc).empty()) std::abort();
  (void)wisp::accelerator::VirtualKey(acc->key);
  (void)wisp::accelerator::GtkKeyOf(*acc);
  (void)wisp::accelerator::HotkeyOf(text);
  return 0;
}
