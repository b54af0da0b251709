#pragma once
// What message formatting needs from the tag, plural and number layers, behind
// one small surface: the plural operands of a decimal text and the plural
// category of a language, rounding, the decimal formatter, the fallback chain
// and matching of tags, and the pseudo transformations. Message and catalog
// code calls only these, so the layers below can change shape without
// touching the parser, the formatter or the catalog.
//
// Any thread.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace wisp::i18n {

// CLDR plural operands of the absolute value of a decimal number. A digit
// string longer than 18 digits keeps its last 18 digits plus 10^18.
struct Operands {
  uint64_t I = 0;  // integer digits
  int64_t V = 0;   // visible fraction digits
  int64_t W = 0;   // visible fraction digits without trailing zeros
  uint64_t F = 0;  // the visible fraction digits as a number
  uint64_t T = 0;  // the same without trailing zeros
  int64_t C = 0;   // compact exponent
  bool operator==(const Operands&) const = default;
};

// Options of the decimal formatter, as message styles set them.
struct NumberStyle {
  bool percent = false;
  bool integer = false;
  bool noGrouping = false;
  bool halfEven = false;
  int64_t minFractionDigits = 0;
  int64_t maxFractionDigits = 0;  // 0: the pattern's own maximum
};

// The three operations of a pseudo locale's transformation, applied in the
// order placeholder (each argument value), text (literal text), wrap (the
// finished message). One instance serves one formatting call.
class PseudoMethod {
 public:
  virtual ~PseudoMethod() = default;
  virtual std::string Placeholder(std::string_view s) = 0;
  virtual std::string Text(std::string_view s) = 0;
  virtual std::string Wrap(std::string_view s) = 0;
};

namespace seam {

Result<Operands> ParseOperands(std::string_view text);
// Categories 0 zero, 1 one, 2 two, 3 few, 4 many, 5 other.
int PluralCategory(std::string_view language, const Operands& ops);
int OrdinalCategory(std::string_view language, const Operands& ops);
// Rounds the digit strings `integer`.`fraction` to `places` fraction digits.
void RoundDigits(std::string& integer, std::string& fraction, int64_t places, bool halfEven);
// Formats a decimal text (optional "-", digits, optional "." and digits).
std::string FormatDecimal(std::string_view locale, std::string_view text, const NumberStyle& style);

std::vector<std::string> Chain(std::string_view tag);
// The entry of `supported`, as written there, that best serves `tag`, or "".
std::string Match(std::string_view tag, const std::vector<std::string>& supported);
bool IsPseudo(std::string_view tag);
std::unique_ptr<PseudoMethod> PseudoFor(std::string_view locale);
// The tag cut before its first single-character subtag ("en-US-u-ca-x" → "en-US").
std::string CutExtensions(std::string_view tag);

}  // namespace seam
}  // namespace wisp::i18n
