// The i18n layer beside ICU, in one run: each of our operations is followed by
// the ICU call that does the same job, on the same inputs. ICU is linked into
// this program only; the framework itself never uses it.
//
//   cmake --build build/linux --target i18n_bench && build/linux/i18n/i18n_bench
//   i18n/bench/table_sizes.sh build/linux/i18n/i18n_bench   # bytes of the generated tables
#include <benchmark/benchmark.h>
#include <unicode/localematcher.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/plurrule.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/number.h"
#include "i18n/plural.h"
#include "i18n/tag.h"

namespace {

using wisp::i18n::Operands;
using wisp::i18n::Plural;

void Check(UErrorCode status, const char* what) {
  if (U_FAILURE(status)) {
    std::fprintf(stderr, "%s: %s\n", what, u_errorName(status));
    std::abort();
  }
}

// The numbers every plural benchmark cycles through: integers that reach each
// branch of the rules and decimals with visible fraction digits. ICU's select
// takes a double, so the decimals are ones a double states exactly enough.
constexpr std::array<std::string_view, 16> kNumbers = {"0",   "1",   "2",  "3",    "5",   "11",  "21",   "22",
                                                       "25",  "101", "1000000", "0.5", "1.5", "2.25", "17", "112"};
constexpr std::array<const char*, 4> kLanguages = {"en", "ru", "ar", "fr"};

std::vector<Operands> ParsedNumbers() {
  std::vector<Operands> out;
  for (std::string_view text : kNumbers) out.push_back(*wisp::i18n::ParseOperands(text));
  return out;
}

// Plural category of a language for operands parsed once (the message
// formatter holds operands, ICU a double).
void BM_Wisp_PluralCategory(benchmark::State& state) {
  const char* language = kLanguages[state.range(0)];
  std::vector<Operands> numbers = ParsedNumbers();
  size_t i = 0;
  for (auto _ : state) {
    Plural p = wisp::i18n::PluralCategory(language, numbers[i++ % numbers.size()]);
    benchmark::DoNotOptimize(p);
  }
  state.SetLabel(language);
}

void BM_ICU_PluralRules_select(benchmark::State& state) {
  const char* language = kLanguages[state.range(0)];
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(icu::Locale(language), status));
  Check(status, "PluralRules::forLocale");
  std::vector<double> numbers;
  for (std::string_view text : kNumbers) numbers.push_back(std::strtod(std::string(text).c_str(), nullptr));
  size_t i = 0;
  for (auto _ : state) {
    icu::UnicodeString keyword = rules->select(numbers[i++ % numbers.size()]);
    benchmark::DoNotOptimize(keyword);
  }
  state.SetLabel(language);
}

// From the decimal text, as a catalog message with a text argument does it.
void BM_Wisp_ParseOperands_PluralCategory(benchmark::State& state) {
  const char* language = kLanguages[state.range(0)];
  size_t i = 0;
  for (auto _ : state) {
    wisp::Result<Operands> ops = wisp::i18n::ParseOperands(kNumbers[i++ % kNumbers.size()]);
    Plural p = wisp::i18n::PluralCategory(language, *ops);
    benchmark::DoNotOptimize(p);
  }
  state.SetLabel(language);
}

void BM_Wisp_OrdinalCategory(benchmark::State& state) {
  std::vector<Operands> numbers = ParsedNumbers();
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(wisp::i18n::OrdinalCategory("en", numbers[i++ % numbers.size()]));
  state.SetLabel("en");
}

void BM_ICU_PluralRules_select_ordinal(benchmark::State& state) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::PluralRules> rules(
      icu::PluralRules::forLocale(icu::Locale("en"), UPLURAL_TYPE_ORDINAL, status));
  Check(status, "PluralRules::forLocale(ordinal)");
  std::vector<double> numbers;
  for (std::string_view text : kNumbers) numbers.push_back(std::strtod(std::string(text).c_str(), nullptr));
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(rules->select(numbers[i++ % numbers.size()]));
  state.SetLabel("en");
}

// Number formatting of a decimal text with a cached formatter, against ICU's
// localized number formatter made once (its result read as text).
constexpr std::array<const char*, 4> kNumberLocales = {"en", "de", "hi", "ar-EG"};
constexpr std::array<std::string_view, 4> kDecimals = {"1234567.891", "0.5", "-42", "98765.4321"};

void BM_Wisp_FormatDecimal(benchmark::State& state) {
  const char* locale = kNumberLocales[state.range(0)];
  auto formatter = wisp::i18n::NewNumberFormatter(locale);
  size_t i = 0;
  for (auto _ : state) {
    wisp::Result<std::string> text = formatter->FormatDecimal(kDecimals[i++ % kDecimals.size()]);
    benchmark::DoNotOptimize(text);
  }
  state.SetLabel(locale);
}

void BM_ICU_LocalizedNumberFormatter_formatDecimal(benchmark::State& state) {
  const char* locale = kNumberLocales[state.range(0)];
  icu::number::LocalizedNumberFormatter formatter = icu::number::NumberFormatter::withLocale(icu::Locale(locale));
  size_t i = 0;
  for (auto _ : state) {
    std::string_view text = kDecimals[i++ % kDecimals.size()];
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString out =
        formatter.formatDecimal(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), status)
            .toString(status);
    Check(status, "formatDecimal");
    benchmark::DoNotOptimize(out);
  }
  state.SetLabel(locale);
}

// Likely subtags: parse a tag and add its likely script and region.
constexpr std::array<const char*, 6> kTags = {"en", "zh-TW", "sr", "und-Cyrl", "pt-AO", "az-IR"};

void BM_Wisp_Maximize(benchmark::State& state) {
  size_t i = 0;
  for (auto _ : state) {
    wisp::Result<wisp::i18n::LanguageTag> tag = wisp::i18n::ParseCanonical(kTags[i++ % kTags.size()]);
    wisp::i18n::LanguageTag max = wisp::i18n::Maximize(*tag);
    benchmark::DoNotOptimize(max);
  }
}

void BM_ICU_Locale_addLikelySubtags(benchmark::State& state) {
  size_t i = 0;
  for (auto _ : state) {
    icu::Locale locale(kTags[i++ % kTags.size()]);
    UErrorCode status = U_ZERO_ERROR;
    locale.addLikelySubtags(status);
    Check(status, "addLikelySubtags");
    benchmark::DoNotOptimize(locale);
  }
}

// Matching a user's preferred language against an application's list.
const std::vector<std::string> kSupported = {"en", "en-GB", "de", "fr", "zh-Hans", "zh-Hant", "pt-BR", "es-419", "ru"};
constexpr std::array<const char*, 6> kPreferred = {"de-CH", "en-AU", "zh-HK", "pt-PT", "es-MX", "uk"};

// Match as callers use it: texts in, text out, with its cache of list pairs.
void BM_Wisp_Match(benchmark::State& state) {
  std::vector<std::vector<std::string>> preferred;
  for (const char* tag : kPreferred) preferred.push_back({tag});
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(wisp::i18n::Match(preferred[i++ % preferred.size()], kSupported));
}

// The matcher itself, on parsed tags, without the cache.
void BM_Wisp_MatchTags(benchmark::State& state) {
  std::vector<wisp::i18n::LanguageTag> supported;
  for (const std::string& tag : kSupported) supported.push_back(*wisp::i18n::ParseCanonical(tag));
  std::vector<std::vector<wisp::i18n::LanguageTag>> preferred;
  for (const char* tag : kPreferred) preferred.push_back({*wisp::i18n::ParseCanonical(tag)});
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(wisp::i18n::MatchTags(preferred[i++ % preferred.size()], supported));
}

void BM_ICU_LocaleMatcher_getBestMatch(benchmark::State& state) {
  UErrorCode status = U_ZERO_ERROR;
  icu::LocaleMatcher::Builder builder;
  for (const std::string& tag : kSupported) builder.addSupportedLocale(icu::Locale::forLanguageTag(tag, status));
  icu::LocaleMatcher matcher = builder.build(status);
  Check(status, "LocaleMatcher::Builder::build");
  std::vector<icu::Locale> preferred;
  for (const char* tag : kPreferred) preferred.push_back(icu::Locale::forLanguageTag(tag, status));
  Check(status, "Locale::forLanguageTag");
  size_t i = 0;
  for (auto _ : state) {
    UErrorCode s = U_ZERO_ERROR;
    benchmark::DoNotOptimize(matcher.getBestMatch(preferred[i++ % preferred.size()], s));
  }
}

BENCHMARK(BM_Wisp_PluralCategory)->DenseRange(0, 3);
BENCHMARK(BM_ICU_PluralRules_select)->DenseRange(0, 3);
BENCHMARK(BM_Wisp_ParseOperands_PluralCategory)->DenseRange(0, 3);
BENCHMARK(BM_Wisp_OrdinalCategory);
BENCHMARK(BM_ICU_PluralRules_select_ordinal);
BENCHMARK(BM_Wisp_FormatDecimal)->DenseRange(0, 3);
BENCHMARK(BM_ICU_LocalizedNumberFormatter_formatDecimal)->DenseRange(0, 3);
BENCHMARK(BM_Wisp_Maximize);
BENCHMARK(BM_ICU_Locale_addLikelySubtags);
BENCHMARK(BM_Wisp_Match);
BENCHMARK(BM_Wisp_MatchTags);
BENCHMARK(BM_ICU_LocaleMatcher_getBestMatch);

}  // namespace

BENCHMARK_MAIN();
