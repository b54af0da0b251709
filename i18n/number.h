#pragma once
// Numbers as text for a locale, from the CLDR number data of the supported
// locales (i18n/data/number_data.inc): the locale's digits, separators, signs
// and decimal/percent patterns, with grouping (including the Indian 3;2 form),
// minimum grouping digits, rounding (half up or half to even, carries
// included), fraction and integer digit limits and sign display.
//
// EXAMPLE
//   auto f = NewNumberFormatter("de");
//   f->Format(1234.5);                          // "1.234,5"
//   NewNumberFormatter("ar-EG")->Format(int64_t{12});  // Arabic-Indic digits
//   NumberOptions percent; percent.Percent = true;
//   NewNumberFormatter("en", percent)->FormatDecimal("0.256");  // "26%"
//
// Any thread. Locale data is materialised on first use and kept for the life of
// the process; locale keys and formatters live in bounded caches that are
// emptied wholesale when full.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"

namespace wisp::i18n {

// What a locale text resolves to, once (cached): the entry of the locale data
// table it formats with, and what its -u- keywords and region ask for.
struct LocaleKey {
  int data = 0;            // index into the locale data table (0 is the root)
  char hourCycle = 0;      // 'H', 'k', 'K', 'h', or 0 when -u-hc- did not say
  int64_t firstDay = -1;   // 0 Sunday ... 6 Saturday from -u-fw-, else -1
  bool latn = false;       // -u-nu-latn: Latin digits requested
  std::string region;      // stated or most likely region ("US"), may be empty
  std::string tagRegion;   // the region only when the tag states it
  std::string lang;        // base language ("en")
};

// The key of a locale text ("de-CH", "ar-EG-u-nu-latn", "en_US.UTF-8"). Never
// fails: an unparseable or unsupported locale formats as "en".
std::shared_ptr<const LocaleKey> LocaleKeyOf(std::string_view locale);

// How many locale keys the cache holds before it starts afresh.
inline constexpr size_t kLocaleKeyCacheLimit = 256;
// The number of locale keys cached right now (for tests of the bound).
size_t LocaleKeyCacheSize();

// A parsed CLDR number pattern ("#,##0.###", "#,##,##0%", "#,##0 %").
struct NumberPattern {
  std::string prefix, suffix, negPrefix, negSuffix;  // affixes, symbols already substituted
  int64_t primary = 0;    // primary grouping size; 0 means no grouping
  int64_t secondary = 0;  // size of the groups further left (== primary unless "#,##,##0")
  int64_t minInt = 0, minFrac = 0, maxFrac = 0;
};

// One numbering system of a locale with its symbols and parsed patterns.
struct NumberSystem {
  std::array<std::string, 10> digits;  // the digit characters zero to nine
  bool latin = false;                  // digits are exactly "0123456789"
  std::string decimalSep, group, minus, plus, percentSign, exponential, infinity, nan;
  int64_t minGrouping = 1;             // minimum grouping digits (1 when missing)
  NumberPattern decimal, percent;
};

// Parses `pattern` with the symbols of `system` (minus, plus, percent sign).
NumberPattern ParseNumberPattern(std::string_view pattern, const NumberSystem& system);

// The resolved number data of one supported locale.
struct LocaleData {
  int index = 0;
  std::string tag;      // "" for the root
  NumberSystem native;  // the locale's default numbering system
  NumberSystem latin;   // its Latin alternative (a copy of `native` when that is Latin)
  const NumberSystem& Numbers(bool latn) const { return latn ? latin : native; }
};

// The data of entry `index` of the locale data table (0 root, then the
// supported locales in byte order). Created on first use, never freed.
const LocaleData& LocaleDataAt(int index);
// The number of entries in the locale data table (the root plus 429).
int LocaleDataCount();

// Sign display values of NumberOptions::SignDisplay.
inline constexpr int64_t kSignAuto = 0;       // minus when negative
inline constexpr int64_t kSignNegative = 1;   // minus when negative and not zero once rounded
inline constexpr int64_t kSignAlways = 2;     // minus or plus
inline constexpr int64_t kSignExceptZero = 3; // minus or plus, nothing for zero
inline constexpr int64_t kSignNever = 4;

// Digit counts above 100 are taken as 100.
struct NumberOptions {
  bool Percent = false;
  bool Integer = false;            // no fraction digits at all
  int64_t MinFractionDigits = 0;
  int64_t MaxFractionDigits = 0;   // 0 or less: the pattern's maximum
  int64_t MinIntegerDigits = 0;
  bool NoGrouping = false;
  bool HalfEven = false;           // ties to even instead of away from zero
  int64_t SignDisplay = kSignAuto;
  bool operator==(const NumberOptions&) const = default;
};

// A decimal number split into sign and digit texts ("-0012.50" gives negative,
// "12", "50"): the integer digits without leading zeros ("0" when none are
// left), the fraction digits as written.
struct Decimal {
  bool negative = false;
  std::string integer;
  std::string fraction;
};

// Splits a decimal text: optional "-" or "+", digits, optionally "." and
// digits (at least one digit in all). Anything else fails with
// "i18n: <quoted text> is not a decimal number".
Result<Decimal> SplitDecimal(std::string_view text);

// Rounds integer.fraction to `places` fraction digits in place: 6-9 up, 0-4
// down, 5 up unless `halfEven` and nothing but zeros follows, when the last
// kept digit decides. A carry out of the integer digits adds a leading "1".
void RoundDigits(std::string& integer, std::string& fraction, int64_t places, bool halfEven);

class NumberFormatter {
 public:
  NumberFormatter(std::shared_ptr<const LocaleKey> key, const NumberSystem& sys, const NumberOptions& o);

  // A decimal number given as text ("-1234.5", "0.256", digits past what a
  // double holds are kept). Fails like SplitDecimal.
  Result<std::string> FormatDecimal(std::string_view text) const;
  std::string Format(int64_t value) const;
  std::string Format(uint64_t value) const;
  // The shortest text that reads back as `value`, then formatted as a decimal.
  // Not-a-number and the infinities use the locale's symbols.
  std::string Format(double value) const;
  // Appends the text of the integer -magnitude (when `negative`) or
  // magnitude to `out`: the same text FormatDecimal gives for its digits,
  // without the intermediate strings (messages format counts this way).
  void AppendInteger(std::string& out, bool negative, uint64_t magnitude) const;

  const LocaleKey& Key() const { return *key_; }
  const NumberSystem& System() const { return sys_; }
  const NumberOptions& Options() const { return o_; }
  int64_t MinFraction() const { return min_; }
  int64_t MaxFraction() const { return max_; }

 private:
  std::string Compose(bool negative, std::string integer, std::string fraction) const;
  std::string Affixed(bool negative, bool zero, std::string_view number) const;

  std::shared_ptr<const LocaleKey> key_;
  const NumberSystem& sys_;
  const NumberPattern& pat_;
  NumberOptions o_;
  int64_t min_ = 0, max_ = 0;
};

// The formatter of `locale` with `options`, shared and cached (512 at most,
// then the cache starts afresh). Never fails: unknown locales format as "en".
std::shared_ptr<const NumberFormatter> NewNumberFormatter(std::string_view locale,
                                                          const NumberOptions& options = {});

}  // namespace wisp::i18n
