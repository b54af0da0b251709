// libFuzzer target: arbitrary text into the message parser, then every parsed
// message formatted for a few locales with argument values of every kind drawn
// from the rest of the input. Neither may crash, and a syntax error must name
// an offset inside the message.

#include <fuzzer/FuzzedDataProvider.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "i18n/message.h"

namespace {

using wisp::i18n::Value;

Value Draw(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 11)) {
    case 0: return Value(in.ConsumeIntegral<int64_t>());
    case 1: return Value(in.ConsumeIntegral<uint64_t>());
    case 2: return Value(in.ConsumeIntegral<int8_t>());
    case 3: return Value(in.ConsumeFloatingPoint<double>());
    case 4: return Value(in.ConsumeFloatingPoint<float>());
    case 5: return Value(in.ConsumeRandomLengthString(64));
    case 6: return Value(in.ConsumeBool());
    case 7: {
      auto secs = in.ConsumeIntegralInRange<int64_t>(-(int64_t{1} << 40), int64_t{1} << 40);
      auto off = in.ConsumeIntegralInRange<int64_t>(-18 * 3600, 18 * 3600);
      return Value(wisp::i18n::ZonedTime{std::chrono::system_clock::time_point(std::chrono::seconds(secs)),
                                         std::chrono::seconds(off), "Z"});
    }
    case 8: return Value(wisp::Error(in.ConsumeRandomLengthString(16)));
    case 9: {
      wisp::i18n::Operands o;
      o.I = in.ConsumeIntegral<uint64_t>();
      o.V = in.ConsumeIntegralInRange<int64_t>(0, 40);
      o.F = in.ConsumeIntegral<uint64_t>();
      o.W = o.V;
      o.T = o.F;
      return Value(o);
    }
    case 10: return Value(std::numeric_limits<double>::quiet_NaN());
    default: return Value();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  std::string text = in.ConsumeRandomLengthString(4096);
  wisp::i18n::SyntaxError syntax;
  auto msg = wisp::i18n::ParseMessage(text, &syntax);
  if (!msg.ok()) {
    if (syntax.Offset < 0 || static_cast<size_t>(syntax.Offset) > text.size()) std::abort();
    return 0;
  }
  wisp::i18n::ArgMap args;
  for (const auto& a : msg->Args()) {
    (void)msg->Cases(a.Name);
    if (in.ConsumeIntegralInRange<int>(0, 7) != 0) args.emplace(a.Name, Draw(in));
  }
  static const char* const kLocales[] = {"en", "de", "ar-XB", "en-XA", "", "zz-Qaaa-u-nu-latn"};
  for (const char* locale : kLocales) (void)msg->Format(locale, args);
  return 0;
}
