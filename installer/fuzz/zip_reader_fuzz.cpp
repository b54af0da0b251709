// libFuzzer target: any bytes given to the zip reader and the archive layout
// checks must give an error or valid entries, never a crash, a read out of
// bounds or an unbounded allocation.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "installer/patch_plan.h"
#include "installer/zip/zip_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view archive(reinterpret_cast<const char*>(data), size);
  auto reader = wisp::zip::ZipReader::Open(archive);
  if (!reader.ok()) return 0;
  std::string content;
  for (const wisp::zip::Entry& e : reader->Entries()) {
    if (reader->ReadInto(e, content).ok() && content.size() != e.uncompressed_size) __builtin_trap();
  }
  (void)wisp::installer::PlanPatch(*reader, "tuffa");
  return 0;
}
