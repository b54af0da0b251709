// Part of i18n_bench (see i18n_bench.cpp): formatting a plural message parsed
// once, against ICU's MessageFormat made once. In a file of its own because
// message.h brings the formatter's declarations, which the plural and number
// benchmarks do not need.
#include <benchmark/benchmark.h>
#include <unicode/fmtable.h>
#include <unicode/locid.h>
#include <unicode/msgfmt.h>
#include <unicode/unistr.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "i18n/catalog.h"
#include "i18n/message.h"

namespace {

struct PluralMessage {
  const char* locale;
  const char* text;
};
constexpr std::array<PluralMessage, 2> kMessages = {{
    {"en", "{n, plural, =0 {No files} one {# file} other {# files}} selected"},
    {"ru", "{n, plural, one {# файл} few {# файла} many {# файлов} other {# файла}} выбрано"},
}};
constexpr std::array<int64_t, 6> kCounts = {0, 1, 2, 5, 21, 1234};

// Arguments are built before the loop on both sides: the figure is the
// formatting, not the making of argument containers.
void BM_Wisp_Message_Format(benchmark::State& state) {
  const PluralMessage& m = kMessages[state.range(0)];
  wisp::Result<wisp::i18n::Message> message = wisp::i18n::ParseMessage(m.text);
  if (!message.ok()) {
    std::fprintf(stderr, "ParseMessage: %s\n", message.Err().Text().c_str());
    std::abort();
  }
  std::vector<wisp::i18n::ArgMap> args;
  for (int64_t n : kCounts) args.push_back({{"n", n}});
  size_t i = 0;
  for (auto _ : state) {
    std::string out = message->Format(m.locale, args[i++ % args.size()]);
    benchmark::DoNotOptimize(out);
  }
  state.SetLabel(m.locale);
}

void BM_ICU_MessageFormat_format(benchmark::State& state) {
  const PluralMessage& m = kMessages[state.range(0)];
  UErrorCode status = U_ZERO_ERROR;
  icu::MessageFormat format(icu::UnicodeString::fromUTF8(m.text), icu::Locale(m.locale), status);
  if (U_FAILURE(status)) {
    std::fprintf(stderr, "MessageFormat: %s\n", u_errorName(status));
    std::abort();
  }
  const icu::UnicodeString names[] = {icu::UnicodeString("n")};
  std::vector<icu::Formattable> args;
  for (int64_t n : kCounts) args.emplace_back(n);
  size_t i = 0;
  for (auto _ : state) {
    icu::UnicodeString out;
    UErrorCode s = U_ZERO_ERROR;
    format.format(names, &args[i++ % args.size()], 1, out, s);
    benchmark::DoNotOptimize(out);
  }
  state.SetLabel(m.locale);
}

// The same through the framework catalog: the key's lookup (fallback list,
// language table) comes on top of the formatting.
void BM_Wisp_Catalog_Format(benchmark::State& state) {
  wisp::i18n::Catalog& catalog = wisp::i18n::FrameworkCatalog();
  std::vector<wisp::i18n::ArgMap> args;
  for (int64_t n : kCounts) args.push_back({{"n", n}});
  size_t i = 0;
  for (auto _ : state) {
    std::string out = catalog.Format("en", "unmodifiedLines", args[i++ % args.size()]);
    benchmark::DoNotOptimize(out);
  }
  state.SetLabel("en");
}

BENCHMARK(BM_Wisp_Message_Format)->DenseRange(0, 1);
BENCHMARK(BM_Wisp_Catalog_Format);
BENCHMARK(BM_ICU_MessageFormat_format)->DenseRange(0, 1);

}  // namespace
