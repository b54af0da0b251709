// libFuzzer target: arbitrary text as a decimal number and as a language.
// Parsing must not crash and, when it succeeds, give operands that agree with
// each other; the categories of any language must be one of the six.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "i18n/plural.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  std::string language = in.ConsumeRandomLengthString(32);
  std::string number = in.ConsumeRemainingBytesAsString();

  wisp::Result<wisp::i18n::Operands> parsed = wisp::i18n::ParseOperands(number);
  if (!parsed.ok()) return 0;
  const wisp::i18n::Operands& o = *parsed;
  // Trailing zeros only shorten the visible fraction; no fraction, no value.
  if (o.W > o.V || o.C < 0 || o.C > 100) std::abort();
  if (o.V == 0 && (o.F != 0 || o.T != 0)) std::abort();
  if ((o.W == 0) != (o.T == 0)) std::abort();
  if (o.V < 18 && o.W == o.V && o.F != o.T) std::abort();

  auto cardinal = static_cast<unsigned>(wisp::i18n::PluralCategory(language, o));
  auto ordinal = static_cast<unsigned>(wisp::i18n::OrdinalCategory(language, o));
  if (cardinal > 5 || ordinal > 5) std::abort();
  return 0;
}
