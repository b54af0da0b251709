#include "i18n/plural.h"

#include <algorithm>
#include <string>

#include "base/ascii.h"
#include "base/quote.h"
#include "i18n/plural_tables.h"
#include "i18n/tag.h"

namespace wisp::i18n {
namespace {

constexpr std::string_view kNames[] = {"zero", "one", "two", "few", "many", "other"};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value of a digit string. One that needs more than 18 digits keeps its
// last 18 plus kLongDigitsMark; leading zeros are not significant, so a value
// that fits stays exact ("0.0000000000000000001" has F 1).
uint64_t DigitsValue(std::string_view digits) {
  size_t first = digits.find_first_not_of('0');
  if (first == std::string_view::npos) return 0;
  digits.remove_prefix(first);
  bool long_digits = digits.size() > 18;
  if (long_digits) digits.remove_prefix(digits.size() - 18);
  uint64_t value = 0;
  for (char c : digits) value = value * 10 + static_cast<uint64_t>(c - '0');
  return long_digits ? value + kLongDigitsMark : value;
}

template <size_t N>
int FamilyOf(const std::array<data::PluralTag, N>& table, std::string_view tag) {
  if (tag.size() > 8) return -1;  // no CLDR plural tag is longer
  const uint64_t key = data::PluralKey(tag);
  auto it = std::lower_bound(table.begin(), table.end(), key,
                             [](const data::PluralTag& row, uint64_t k) { return row.Key() < k; });
  return it != table.end() && it->Key() == key ? it->family : -1;
}

// A tag of the simple shapes every caller passes ("en", "pt-PT", "zh-Hant",
// "sr-Latn-RS"): lower-case language letters, then an optional title-case
// script and an optional upper-case or numeric region. Such a tag is already
// what Normalize would make of it, so the lookup can skip it (and its lock and
// allocation).
bool IsPlainCanonical(std::string_view tag) {
  auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
  auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
  size_t dash = tag.find('-');
  std::string_view language = tag.substr(0, dash);
  if (language.size() < 2 || language.size() > 3 || !std::all_of(language.begin(), language.end(), lower)) return false;
  std::string_view rest = dash == std::string_view::npos ? std::string_view() : tag.substr(dash + 1);
  if (rest.size() >= 4 && (rest.size() == 4 || rest[4] == '-') && upper(rest[0]) &&
      std::all_of(rest.begin() + 1, rest.begin() + 4, lower)) {
    rest = rest.size() == 4 ? std::string_view() : rest.substr(5);
  }
  if (rest.empty()) return dash == std::string_view::npos || tag.back() != '-';
  if (rest.size() == 2) return upper(rest[0]) && upper(rest[1]);
  if (rest.size() == 3) return IsDigit(rest[0]) && IsDigit(rest[1]) && IsDigit(rest[2]);
  return false;
}

// The lookup of PluralCategory: normalize, cut the extensions, then drop
// trailing subtags until the table knows the tag; nothing left is family 0.
template <size_t N>
int LookUp(const std::array<data::PluralTag, N>& table, std::string_view language) {
  std::string normalized;
  std::string_view tag = language;
  if (!IsPlainCanonical(language)) {
    normalized = Normalize(language);
    tag = normalized;
    // Extensions and private use start at the first single-character subtag.
    for (size_t at = 0; at < tag.size();) {
      size_t end = std::min(tag.find('-', at), tag.size());
      if (end - at == 1) {
        tag = tag.substr(0, at == 0 ? 0 : at - 1);
        break;
      }
      at = end + 1;
    }
  }
  while (!tag.empty()) {
    if (int family = FamilyOf(table, tag); family >= 0) return family;
    size_t dash = tag.rfind('-');
    tag = dash == std::string_view::npos ? std::string_view() : tag.substr(0, dash);
  }
  return 0;
}

}  // namespace

std::string_view PluralName(Plural category) {
  auto index = static_cast<size_t>(category);
  return index < std::size(kNames) ? kNames[index] : kNames[static_cast<size_t>(Plural::kOther)];
}

std::optional<Plural> PluralFromName(std::string_view name) {
  for (size_t i = 0; i < std::size(kNames); ++i)
    if (kNames[i] == name) return static_cast<Plural>(i);
  return std::nullopt;
}

Result<Operands> ParseOperands(std::string_view text) {
  auto fail = [&] { return Error("i18n: " + GoQuote(text) + " is not a decimal number"); };
  std::string_view s = AsciiTrim(text);
  if (!s.empty() && s.front() == '-') s.remove_prefix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);

  int64_t exponent = 0;
  if (size_t at = s.find_first_of("ceCE"); at != std::string_view::npos) {
    std::string_view digits = s.substr(at + 1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), IsDigit)) return fail();
    exponent = static_cast<int64_t>(DigitsValue(digits));
    if (exponent > 100) return fail();
    s = s.substr(0, at);
  }

  size_t dot = s.find('.');
  std::string_view int_digits = s.substr(0, dot);
  std::string_view frac_digits = dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
  if (int_digits.empty() || !std::all_of(int_digits.begin(), int_digits.end(), IsDigit)) return fail();
  if (dot != std::string_view::npos &&
      (frac_digits.empty() || !std::all_of(frac_digits.begin(), frac_digits.end(), IsDigit))) {
    return fail();
  }

  // The exponent moves fraction digits into the integer part, padding with
  // zeros when the fraction runs out.
  std::string moved;
  if (exponent > 0) {
    size_t take = std::min(frac_digits.size(), static_cast<size_t>(exponent));
    moved.reserve(int_digits.size() + static_cast<size_t>(exponent));
    moved.append(int_digits).append(frac_digits.substr(0, take)).append(static_cast<size_t>(exponent) - take, '0');
    int_digits = moved;
    frac_digits.remove_prefix(take);
  }

  std::string_view trimmed = frac_digits;
  while (!trimmed.empty() && trimmed.back() == '0') trimmed.remove_suffix(1);
  Operands o;
  o.I = DigitsValue(int_digits);
  o.V = static_cast<int64_t>(frac_digits.size());
  o.W = static_cast<int64_t>(trimmed.size());
  o.F = DigitsValue(frac_digits);
  o.T = DigitsValue(trimmed);
  o.C = exponent;
  return o;
}

int CardinalFamily(std::string_view language) { return LookUp(data::kCardinalTags, language); }
int OrdinalFamily(std::string_view language) { return LookUp(data::kOrdinalTags, language); }

Plural CardinalRule(int family, const Operands& operands) { return data::CardinalRuleOf(family, operands); }
Plural OrdinalRule(int family, const Operands& operands) { return data::OrdinalRuleOf(family, operands); }

Plural PluralCategory(std::string_view language, const Operands& operands) {
  return data::CardinalRuleOf(CardinalFamily(language), operands);
}

Plural OrdinalCategory(std::string_view language, const Operands& operands) {
  return data::OrdinalRuleOf(OrdinalFamily(language), operands);
}

}  // namespace wisp::i18n
