// libFuzzer target: arbitrary text into the number formatter. The first line
// is a locale, the second's bytes pick the options, the rest is formatted as a
// decimal text. Nothing may crash; the text is accepted exactly when
// SplitDecimal accepts it; and in plain "en" without grouping the output reads
// back as the rounded number, digit for digit.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "i18n/number.h"
#include "i18n/region.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

std::string_view Line(std::string_view& input) {
  size_t end = input.find('\n');
  std::string_view line = input.substr(0, end);
  input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace wisp::i18n;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view locale = Line(input);
  std::string_view knobs = Line(input);
  auto knob = [&](size_t i) { return i < knobs.size() ? static_cast<uint8_t>(knobs[i]) : uint8_t{0}; };
  NumberOptions o;
  o.Percent = knob(0) & 1;
  o.Integer = knob(0) & 2;
  o.NoGrouping = knob(0) & 4;
  o.HalfEven = knob(0) & 8;
  o.SignDisplay = knob(0) >> 4;  // out-of-range values behave like auto
  o.MinFractionDigits = static_cast<int8_t>(knob(1)) % 40;
  o.MaxFractionDigits = static_cast<int8_t>(knob(2)) % 40;
  o.MinIntegerDigits = static_cast<int8_t>(knob(3)) % 40;

  auto split = SplitDecimal(input);
  auto formatted = NewNumberFormatter(locale, o)->FormatDecimal(input);
  Check(formatted.ok() == split.ok());
  (void)FirstWeekday(locale);
  (void)HourCycle(locale);
  (void)Region{std::string(input), knob(4), knob(5)}.FormatLocale(locale);
  if (!split.ok()) return 0;

  NumberOptions plain;
  plain.NoGrouping = true;
  plain.HalfEven = o.HalfEven;
  plain.MaxFractionDigits = o.MaxFractionDigits > 0 ? o.MaxFractionDigits : 3;
  auto en = NewNumberFormatter("en", plain);
  std::string integer = split->integer, fraction = split->fraction;
  RoundDigits(integer, fraction, en->MaxFraction(), o.HalfEven);
  Check(static_cast<int64_t>(fraction.size()) <= en->MaxFraction());
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  std::string want = (split->negative ? "-" : "") + integer + (fraction.empty() ? "" : "." + fraction);
  Check(*en->FormatDecimal(input) == want);
  return 0;
}
