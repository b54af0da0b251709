// The i18n layer beside ICU, in one run: each of our operations is followed by
// the ICU call that does the same job, on the same inputs. ICU is linked into
// this program only; the framework itself never uses it.
//
//   cmake --build build/linux --target i18n_bench && build/linux/i18n/i18n_bench
//   i18n/bench/table_sizes.sh build/linux/i18n/i18n_bench   # bytes of the generated tables
#include <benchmark/benchmark.h>
#include <unicode/locid.h>
#include <unicode/plurrule.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/plural.h"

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

BENCHMARK(BM_Wisp_PluralCategory)->DenseRange(0, 3);
BENCHMARK(BM_ICU_PluralRules_select)->DenseRange(0, 3);
BENCHMARK(BM_Wisp_ParseOperands_PluralCategory)->DenseRange(0, 3);
BENCHMARK(BM_Wisp_OrdinalCategory);
BENCHMARK(BM_ICU_PluralRules_select_ordinal);

}  // namespace

BENCHMARK_MAIN();
