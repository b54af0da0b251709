#pragma once
// Plural operands of a decimal number and the CLDR cardinal and ordinal plural
// rules, without ICU.
//
// The rules come from the pinned CLDR release through i18n/gen: every language
// tag of CLDR's plural data maps to a numbered rule family, and each family's
// conditions are compiled into C++ at generation time (i18n/data/plurals.inc).
//
//   Result<Operands> ops = ParseOperands("1.50");   // I 1, V 2, W 1, F 50, T 5
//   Plural p = PluralCategory("ru", *ParseOperands("22"));   // Plural::kFew
//   PluralName(p)                                             // "few"
//
// Any thread: everything here is a pure function over constant tables.

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.h"

namespace wisp::i18n {

// A digit string longer than 18 digits keeps its last 18 digits plus this
// marker, so modulo tests still see the last digits and comparisons against
// the small numbers of plural rules see a large value.
inline constexpr uint64_t kLongDigitsMark = 1'000'000'000'000'000'000ULL;

// The CLDR plural operands of the absolute value of a decimal number.
struct Operands {
  uint64_t I = 0;  // integer digits
  int64_t V = 0;   // number of visible fraction digits
  int64_t W = 0;   // number of visible fraction digits without trailing zeros
  uint64_t F = 0;  // visible fraction digits as a number
  uint64_t T = 0;  // F without trailing zeros
  int64_t C = 0;   // compact exponent ("1.2c3")
  bool operator==(const Operands&) const = default;
};

// Plural categories, numbered as the message formatter and the rule tables
// number them.
enum class Plural : uint8_t { kZero = 0, kOne = 1, kTwo = 2, kFew = 3, kMany = 4, kOther = 5 };

// "zero", "one", "two", "few", "many" or "other".
std::string_view PluralName(Plural category);
// The category of one of those six words; nothing for any other text.
std::optional<Plural> PluralFromName(std::string_view name);

// The operands of a decimal text: optional white space around, an optional
// "-" then an optional "+", digits, optionally "." and at least one digit, and
// optionally an exponent ("c", "e", "C" or "E" and 0 to 100) that moves that
// many fraction digits into the integer part and becomes C.
// Fails with "i18n: \"<text>\" is not a decimal number".
Result<Operands> ParseOperands(std::string_view text);

// The cardinal and ordinal categories of a number in a language. The language
// is normalized and cut before its extensions, then looked up; a tag CLDR
// does not list loses its last subtag until one is found, and a language it
// does not know at all gets the "other"-only rule of "und".
Plural PluralCategory(std::string_view language, const Operands& operands);
Plural OrdinalCategory(std::string_view language, const Operands& operands);

// The rule family behind those lookups (cardinal 0-39, ordinal 0-24; family 0
// is "other" only in both), and the rule of a family applied directly.
int CardinalFamily(std::string_view language);
int OrdinalFamily(std::string_view language);
Plural CardinalRule(int family, const Operands& operands);
Plural OrdinalRule(int family, const Operands& operands);

}  // namespace wisp::i18n
