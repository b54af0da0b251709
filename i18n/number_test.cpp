// The number formatter against Node's Intl over every supported locale, the
// locale data rows the formatting promises, and the rounding, sign and
// locale-key rules on their own.
#include "i18n/number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "i18n/supported_locales.h"

namespace wisp::i18n {
namespace {

#include "i18n/testdata/numbers.inc"

// Starts from default options and applies `set`, so a table row names only the fields it changes
// through a capture-less lambda, which converts to the function pointer.
NumberOptions Opts(void (*set)(NumberOptions&)) {
  NumberOptions o;
  set(o);
  return o;
}

// Goes through the shared formatter cache as callers do, and turns a failed FormatDecimal into
// "error: " plus the error text, so a mismatch prints the message instead of reading an empty
// result.
std::string Fmt(std::string_view locale, const NumberOptions& o, std::string_view value) {
  auto r = NewNumberFormatter(locale, o)->FormatDecimal(value);
  return r.ok() ? *r : "error: " + r.Err().Text();
}

// Several threads meeting the same locales for the first time each get the
// one published copy of the data and the same texts (run under the tsan preset
// to see the publication race-free).
TEST(NumberConcurrency, FirstUseAgrees) {
  // One pass resolves every supported locale and records the address of the LocaleData it lands
  // on, as a number so whole passes compare as string vectors. It also records the default text of
  // a grouped negative decimal and the Latin-digit text of 0.5. Matching addresses across threads
  // show each entry is materialised once.
  auto pass = [] {
    std::vector<std::string> out;
    for (std::string_view locale : data::kSupportedLocales) {
      const LocaleData* d = &LocaleDataAt(LocaleKeyOf(locale)->data);
      out.push_back(std::to_string(reinterpret_cast<uintptr_t>(d)));
      out.push_back(Fmt(locale, {}, "-1234567.891"));
      out.push_back(Fmt(std::string(locale) + "-u-nu-latn", {}, "0.5"));
    }
    return out;
  };
  // Each thread writes only its own slot; the vector is sized up front and never resized, so the
  // captured references stay valid until the joins.
  std::vector<std::vector<std::string>> results(4);
  std::vector<std::thread> threads;
  for (auto& r : results) threads.emplace_back([&r, &pass] { r = pass(); });
  for (auto& t : threads) t.join();
  // The threads race on first use, while the pass after the joins runs on warm caches, so
  // agreement also shows the cached path gives the first pass's addresses and texts.
  for (const auto& r : results) EXPECT_EQ(r, results[0]);
  EXPECT_EQ(pass(), results[0]);
}

// Where the pinned CLDR JSON and Node's ICU data part ways, the CLDR data is
// the one we format with. Each row names a locale, the case it concerns (empty:
// every case of that locale that differs) and why; a row that no longer
// differs fails too, so the table cannot go stale.
struct KnownDifference {
  std::string_view locale, caseName, reason;
};
constexpr KnownDifference kKnownDifferences[] = {
    {"ht", "",
     "Node's ICU has no Haitian Creole data (supportedLocalesOf drops \"ht\") and formats it as "
     "en-US; CLDR's ht uses \",\" for decimals and a no-break space for groups"},
};

// Returns the first row covering the pair as a pointer, so the golden test can record which rows
// were needed.
const KnownDifference* Known(std::string_view locale, std::string_view caseName) {
  for (const KnownDifference& d : kKnownDifferences)
    if (d.locale == locale && (d.caseName.empty() || d.caseName == caseName)) return &d;
  return nullptr;
}

TEST(NumberGolden, EveryLocaleMatchesIntlOrAKnownDifference) {
  // Rows that excused at least one mismatch; a row missing from this set fails at the end.
  std::set<const KnownDifference*> used;
  // kGoldenRowOf holds, per supported locale in order, the index of its expected row; equal
  // lengths keep kGoldenRowOf[l] valid for every locale.
  ASSERT_EQ(std::size(kGoldenRowOf), data::kSupportedLocales.size());
  size_t compared = 0;
  for (size_t l = 0; l < data::kSupportedLocales.size(); ++l) {
    std::string locale(data::kSupportedLocales[l]);
    const auto& row = kGoldenRows[kGoldenRowOf[l]];
    for (size_t c = 0; c < std::size(kGoldenCases); ++c) {
      const GoldenCase& gc = kGoldenCases[c];
      // The case's localeSuffix is appended to the tag, so one case varies the locale text of
      // every locale alike.
      std::string got = Fmt(locale + gc.localeSuffix, gc.options, gc.value);
      ++compared;
      // An exact match passes; anything else must be covered by a KnownDifference row for this
      // locale and case.
      if (got == row[c]) continue;
      const KnownDifference* known = Known(locale, gc.name);
      if (known) used.insert(known);
      EXPECT_TRUE(known) << locale << gc.localeSuffix << " [" << gc.name << "] " << gc.value << ": got \"" << got
                         << "\", Intl gives \"" << row[c] << "\"";
    }
  }
  EXPECT_EQ(compared, data::kSupportedLocales.size() * std::size(kGoldenCases));
  // A row that excused nothing is stale and fails here.
  for (const KnownDifference& d : kKnownDifferences)
    EXPECT_TRUE(used.count(&d)) << "no longer differs: " << d.locale << " [" << d.caseName << "]";
}

// The rows that pin the data down. Patterns are checked through what they
// parse to: grouping sizes and the percent suffix.
struct DataRow {
  std::string_view locale;
  bool latn;  // the Latin alternative instead of the default system
  std::string_view zero, nine, decimal, group, minus;
  // Grouping sizes of the decimal pattern, then the primary size of the percent pattern.
  int64_t primary, secondary, percentPrimary;
  std::string_view percentSuffix;
  int64_t minGrouping;
};
// es and pl pin minGrouping 2, hi and bn pin the 3-then-2 grouping, ar-EG and bn appear twice to
// pin both the native digits and the Latin alternative, and the root row expects empty separators.
const DataRow kDataRows[] = {
    {"", false, "0", "9", "", "", "-", 3, 3, 3, "%", 1},
    {"en", false, "0", "9", ".", ",", "-", 3, 3, 3, "%", 1},
    {"de", false, "0", "9", ",", ".", "-", 3, 3, 3, "\u00a0%", 1},
    {"de-CH", false, "0", "9", ".", "'", "-", 3, 3, 3, "%", 1},
    {"fr", false, "0", "9", ",", "\u202f", "-", 3, 3, 3, "\u00a0%", 1},
    {"es", false, "0", "9", ",", ".", "-", 3, 3, 3, "\u00a0%", 2},
    {"pl", false, "0", "9", ",", "\u00a0", "-", 3, 3, 3, "%", 2},
    {"hi", false, "0", "9", ".", ",", "-", 3, 2, 3, "%", 1},
    {"ar-EG", false, "\u0660", "\u0669", "\u066b", "\u066c", "\u061c-", 3, 3, 3, "\u066a\u061c", 1},
    {"ar-EG", true, "0", "9", ".", ",", "\u200e-", 3, 3, 3, "\u200e%\u200e", 1},
    {"bn", false, "\u09e6", "\u09ef", ".", ",", "-", 3, 2, 3, "%", 1},
    {"bn", true, "0", "9", ".", ",", "-", 3, 2, 3, "%", 1},
    {"fa", false, "\u06f0", "\u06f9", "\u066b", "\u066c", "\u200e\u2212", 3, 3, 3, "\u066a", 1},
};

// Entry 0 is the root and the supported locales follow in byte order, so a tag's entry is its
// position in the sorted list plus one. An absent tag lands on its insertion point, which the
// caller's d.tag check catches.
int IndexOf(std::string_view tag) {
  if (tag.empty()) return 0;
  auto it = std::lower_bound(data::kSupportedLocales.begin(), data::kSupportedLocales.end(), tag);
  return static_cast<int>(it - data::kSupportedLocales.begin()) + 1;
}

TEST(NumberData, TellingRows) {
  EXPECT_EQ(LocaleDataCount(), 430);
  for (const DataRow& r : kDataRows) {
    SCOPED_TRACE(std::string(r.locale) + (r.latn ? " latn" : ""));
    const LocaleData& d = LocaleDataAt(IndexOf(r.locale));
    EXPECT_EQ(d.tag, r.locale);
    const NumberSystem& s = d.Numbers(r.latn);
    EXPECT_EQ(s.digits[0], r.zero);
    EXPECT_EQ(s.digits[9], r.nine);
    EXPECT_EQ(s.latin, r.zero == "0");
    EXPECT_EQ(s.decimalSep, r.decimal);
    EXPECT_EQ(s.group, r.group);
    EXPECT_EQ(s.minus, r.minus);
    EXPECT_EQ(s.decimal.primary, r.primary);
    EXPECT_EQ(s.decimal.secondary, r.secondary);
    EXPECT_EQ(s.decimal.maxFrac, 3);
    EXPECT_EQ(s.percent.primary, r.percentPrimary);
    EXPECT_EQ(s.percent.maxFrac, 0);
    EXPECT_EQ(s.percent.suffix, r.percentSuffix);
    EXPECT_EQ(s.minGrouping, r.minGrouping);
  }
}

// Starts at 1 because the root entry has empty separators, as the first kDataRows row shows.
TEST(NumberData, EveryLocaleHasDigitsSeparatorsAndPatterns) {
  for (int i = 1; i < LocaleDataCount(); ++i) {
    const LocaleData& d = LocaleDataAt(i);
    for (bool latn : {false, true}) {
      const NumberSystem& s = d.Numbers(latn);
      SCOPED_TRACE(d.tag + (latn ? " latn" : ""));
      // Trivially true for the native system; for the Latin alternative it requires `latin` to be
      // set.
      EXPECT_EQ(latn, latn && s.latin) << "the Latin alternative has Latin digits";
      for (const std::string& digit : s.digits) EXPECT_FALSE(digit.empty());
      EXPECT_FALSE(s.decimalSep.empty());
      EXPECT_FALSE(s.group.empty());
      EXPECT_FALSE(s.minus.empty());
      EXPECT_GT(s.decimal.primary, 0);
    }
  }
}

// The minus is U+2212, so results show where the system minus replaced the pattern's "-" and where
// one was prepended for negatives.
TEST(NumberParsePattern, AffixesQuotesAndGroupingSizes) {
  NumberSystem sys;
  sys.minus = "\u2212";
  sys.plus = "+";
  sys.percentSign = "%";
  struct Row {
    std::string_view pattern, prefix, suffix, negPrefix, negSuffix;
    int64_t primary, secondary, minInt, minFrac, maxFrac;
  };
  // "'#'0.00' ''%'" quotes a literal "#" prefix and a suffix of a space, an escaped apostrophe and
  // "%", with no grouping since there is no comma; without a ";" part the negative prefix is the
  // minus before the positive prefix; "0.0;(0.0)" takes its negative affixes from the second part;
  // "- #,##0" turns "-" into U+2212 and the negative prefix adds another.
  const Row rows[] = {
      {"#,##0.###", "", "", "\u2212", "", 3, 3, 1, 0, 3},
      {"#,##,##0%", "", "%", "\u2212", "%", 3, 2, 1, 0, 0},
      {"'#'0.00' ''%'", "#", " '%", "\u2212#", " '%", 0, 0, 1, 2, 2},
      {"0.0;(0.0)", "", "", "(", ")", 0, 0, 1, 1, 1},
      {"- #,##0", "\u2212 ", "", "\u2212\u2212 ", "", 3, 3, 1, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.pattern);
    NumberPattern p = ParseNumberPattern(r.pattern, sys);
    EXPECT_EQ(p.prefix, r.prefix);
    EXPECT_EQ(p.suffix, r.suffix);
    EXPECT_EQ(p.negPrefix, r.negPrefix);
    EXPECT_EQ(p.negSuffix, r.negSuffix);
    EXPECT_EQ(p.primary, r.primary);
    EXPECT_EQ(p.secondary, r.secondary);
    EXPECT_EQ(p.minInt, r.minInt);
    EXPECT_EQ(p.minFrac, r.minFrac);
    EXPECT_EQ(p.maxFrac, r.maxFrac);
  }
}

// The in-place integer route and the decimal route agree for every locale and
// every option shape (the in-place route hands the unusual ones on).
TEST(NumberAppendInteger, AgreesWithFormatDecimalEverywhere) {
  NumberOptions plain, noGrouping, padded, percent, fraction, always;
  noGrouping.NoGrouping = true;
  padded.MinIntegerDigits = 6;
  percent.Percent = true;
  fraction.MinFractionDigits = 2;
  always.SignDisplay = kSignAlways;
  const uint64_t magnitudes[] = {0, 1, 7, 12, 123, 1234, 12345, 123456, 1234567, 12345678,
                                 999'999'999'999'999'999ULL, std::numeric_limits<uint64_t>::max()};
  for (int i = 0; i < LocaleDataCount(); ++i) {
    // Entry 0 has an empty tag, so the text "und" is formatted for it.
    std::string locale = i == 0 ? "und" : LocaleDataAt(i).tag;
    for (const NumberOptions& o : {plain, noGrouping, padded, percent, fraction, always}) {
      auto f = NewNumberFormatter(locale, o);
      for (uint64_t m : magnitudes) {
        for (bool negative : {false, true}) {
          // The leading "x" checks that AppendInteger appends and keeps what `out` already holds.
          std::string got = "x";
          f->AppendInteger(got, negative, m);
          // FormatDecimal on the same number as text is the reference, negative zero ("-0")
          // included.
          auto want = f->FormatDecimal((negative ? "-" : "") + std::to_string(m));
          ASSERT_TRUE(want.ok());
          ASSERT_EQ(got, "x" + *want) << locale << " " << (negative ? "-" : "") << m;
        }
      }
    }
  }
}

TEST(NumberRound, TiesAndCarries) {
  struct Row {
    std::string_view integer, fraction;
    int64_t places;
    bool halfEven;
    std::string_view wantInt, wantFrac;
  };
  // 0.125 to two places is a tie, so half-even keeps the even 2 (0.12) and half-up gives 0.13;
  // 999.9995 to three places carries through every digit into 1000.000, keeping three fraction
  // places; twenty nines carry too, since digits are text with no integer width.
  const Row rows[] = {
      {"0", "5", 0, false, "1", ""},
      {"0", "5", 0, true, "0", ""},
      {"2", "5", 0, false, "3", ""},
      {"2", "5", 0, true, "2", ""},
      {"3", "5", 0, true, "4", ""},
      {"2", "5000001", 0, true, "3", ""},  // not a tie: something follows the 5
      {"9", "995", 2, false, "10", "00"},
      {"9", "995", 2, true, "10", "00"},  // the kept 9 is odd
      {"0", "125", 2, true, "0", "12"},
      {"0", "125", 2, false, "0", "13"},
      {"999", "9995", 3, false, "1000", "000"},
      {"0", "9995", 3, false, "1", "000"},
      {"1", "2344", 3, false, "1", "234"},
      {"1", "23", 3, false, "1", "23"},  // fewer digits than places: untouched
      {"99999999999999999999", "9", 0, false, "100000000000000000000", ""},
  };
  for (const Row& r : rows) {
    std::string integer(r.integer), fraction(r.fraction);
    RoundDigits(integer, fraction, r.places, r.halfEven);
    EXPECT_EQ(integer, r.wantInt) << r.integer << "." << r.fraction << " to " << r.places << (r.halfEven ? " even" : "");
    EXPECT_EQ(fraction, r.wantFrac) << r.integer << "." << r.fraction << " to " << r.places;
  }
}

TEST(NumberSplit, AcceptsSignedDecimalsAndRejectsTheRest) {
  struct Row {
    std::string_view text;
    bool negative;
    std::string_view integer, fraction;
  };
  // ".5" has no integer digits and gets "0"; "000" loses its leading zeros down to "0".
  const Row good[] = {
      {"0", false, "0", ""},           {"-0012.50", true, "12", "50"}, {"+7", false, "7", ""},
      {".5", false, "0", "5"},         {"000", false, "0", ""},
  };
  for (const Row& r : good) {
    auto d = SplitDecimal(r.text);
    ASSERT_TRUE(d.ok()) << r.text;
    EXPECT_EQ(d->negative, r.negative) << r.text;
    EXPECT_EQ(d->integer, r.integer) << r.text;
    EXPECT_EQ(d->fraction, r.fraction) << r.text;
  }
  // Rejected: empty text, a lone sign, "." without digits after it, exponents, spaces, commas,
  // doubled signs, hex and a second point.
  for (std::string_view bad : {"", "-", "1.", "1e3", " 1", "1,5", "--1", "0x10", "1.2.3"}) {
    auto d = SplitDecimal(bad);
    ASSERT_FALSE(d.ok()) << bad;
    // The message quotes the input verbatim, the empty text as a bare pair of quotes.
    EXPECT_EQ(d.Err().Text(), "i18n: \"" + std::string(bad) + "\" is not a decimal number");
  }
}

// The behaviour the formatting promises in so many words.
TEST(NumberFormat, PromisedExamples) {
  struct Row {
    std::string_view locale;
    NumberOptions options;
    std::string_view value;
    std::string want;
  };
  // es leaves 1234 ungrouped because its minimum grouping of 2 needs two digits before the first
  // separator, which 12345 has; hi groups 3 then 2s; percent scales by 100, so 0.245 is the tie
  // 24.5, kept at 24 by half-even while 25.5 goes to 26; 0.9995 rounds to 1.000 and its trailing
  // zeros go unless MinFractionDigits keeps them; a minimum of 2 over a maximum of 1 keeps two
  // digits; MinIntegerDigits 2^62 is taken as 100.
  const Row rows[] = {
      {"en", {}, "1234567.891", "1,234,567.891"},
      {"en", Opts([](NumberOptions& o) { o.MaxFractionDigits = 2; }), "1234567.891", "1,234,567.89"},
      {"de", {}, "1234.5", "1.234,5"},
      {"fr", {}, "1234.5", "1\u202f234,5"},
      {"es", {}, "1234", "1234"},
      {"es", {}, "12345", "12.345"},
      {"hi", {}, "12345678", "1,23,45,678"},
      {"ar-EG", {}, "12", "\u0661\u0662"},
      {"ar-EG-u-nu-latn", {}, "-1234.5", "\u200e-1,234.5"},
      {"en", Opts([](NumberOptions& o) { o.Percent = true; }), "0.256", "26%"},
      {"en", Opts([](NumberOptions& o) { o.Percent = true; o.HalfEven = true; }), "0.245", "24%"},
      {"en", Opts([](NumberOptions& o) { o.Percent = true; o.HalfEven = true; }), "0.255", "26%"},
      {"en", Opts([](NumberOptions& o) { o.Percent = true; }), "5", "500%"},
      {"en", {}, "0.9995", "1"},
      {"en", Opts([](NumberOptions& o) { o.MinFractionDigits = 3; }), "0.9995", "1.000"},
      {"en", {}, "123456789012345678901234.5", "123,456,789,012,345,678,901,234.5"},
      {"en", {}, "0.00000000000000000000000000001", "0"},
      {"en", {}, "-0", "-0"},
      {"en", Opts([](NumberOptions& o) { o.SignDisplay = kSignNegative; }), "-0.0001", "0"},
      {"en", Opts([](NumberOptions& o) { o.SignDisplay = kSignExceptZero; }), "0.0001", "0"},
      {"en", Opts([](NumberOptions& o) { o.SignDisplay = kSignAlways; }), "-0", "-0"},
      {"en", Opts([](NumberOptions& o) { o.MaxFractionDigits = 1; o.MinFractionDigits = 2; }), "1.23456", "1.23"},
      {"pl", Opts([](NumberOptions& o) { o.NoGrouping = true; }), "12345", "12345"},
      {"en", Opts([](NumberOptions& o) { o.MinIntegerDigits = int64_t{1} << 62; o.NoGrouping = true; }), "1",
       std::string(99, '0') + "1"},
      {"en-XA", {}, "1234.5", "1,234.5"},
      {"xx-YY", {}, "1234.5", "1,234.5"},
      {"en_GB.UTF-8", {}, "1234.5", "1,234.5"},
      {"de-AT", {}, "1234.5", "1\u00a0234,5"},
  };
  // Rounding to zero drops the minus under kSignNegative and the plus under kSignExceptZero, while
  // "-0" keeps its minus under kSignAlways; a pseudo-locale, an unknown tag and a POSIX name all
  // format like English, and de-AT groups with a no-break space.
  for (const Row& r : rows) EXPECT_EQ(Fmt(r.locale, r.options, r.value), r.want) << r.locale << " " << r.value;
}

TEST(NumberFormat, IntegersAndDoubles) {
  auto en = NewNumberFormatter("en");
  // The int64_t minimum has no positive counterpart in int64_t, yet its full magnitude appears.
  EXPECT_EQ(en->Format(std::numeric_limits<int64_t>::min()), "-9,223,372,036,854,775,808");
  EXPECT_EQ(en->Format(std::numeric_limits<uint64_t>::max()), "18,446,744,073,709,551,615");
  EXPECT_EQ(en->Format(1e21), "1,000,000,000,000,000,000,000");
  EXPECT_EQ(en->Format(0.1 + 0.2), "0.3");  // shortest form is 0.30000000000000004
  // -1.5e-7 rounds to zero at three fraction digits and keeps its minus under the default sign
  // display.
  EXPECT_EQ(en->Format(-1.5e-7), "-0");
  EXPECT_EQ(en->Format(std::nan("")), "NaN");
  EXPECT_EQ(en->Format(-std::numeric_limits<double>::infinity()), "-\u221e");
  NumberOptions percent;
  percent.Percent = true;
  // Infinity takes the percent pattern's affixes too, here de's no-break space and "%".
  EXPECT_EQ(NewNumberFormatter("de", percent)->Format(std::numeric_limits<double>::infinity()), "\u221e\u00a0%");
  EXPECT_EQ(NewNumberFormatter("fa")->Format(int64_t{-12}), "\u200e\u2212\u06f1\u06f2");
}

TEST(NumberFormat, FormattersAreSharedPerLocaleAndOptions) {
  NumberOptions two;
  two.MaxFractionDigits = 2;
  // Equal locale text and options give the same shared object unless the cache was emptied in
  // between; other options or another locale text give another object.
  EXPECT_EQ(NewNumberFormatter("en", two), NewNumberFormatter("en", two));
  EXPECT_NE(NewNumberFormatter("en", two), NewNumberFormatter("en"));
  EXPECT_NE(NewNumberFormatter("en"), NewNumberFormatter("en-GB"));
}

// hc values h23, h12, h11 and h24 map to 'H', 'h', 'K' and 'k'; fw mon and sat give 1 and 6, an
// unknown day leaves -1; with no stated region tagRegion stays empty while region takes the likely
// one; es-JP reaches es-419 through the parent table, zh-TW gains Hant first, and pseudo-locales,
// und and unparseable text use en data.
TEST(NumberLocaleKey, UnicodeKeywordsAndFallback) {
  struct Row {
    std::string_view locale, dataTag;
    char hourCycle;
    int64_t firstDay;
    bool latn;
    std::string_view tagRegion, region, lang;
  };
  const Row rows[] = {
      {"en-US-u-hc-h23-fw-mon", "en", 'H', 1, false, "US", "US", "en"},
      {"en-u-hc-h12", "en", 'h', -1, false, "", "US", "en"},
      {"en-u-hc-h11-fw-sat", "en", 'K', 6, false, "", "US", "en"},
      {"en-u-hc-h24-fw-xyz", "en", 'k', -1, false, "", "US", "en"},
      {"ar-EG-u-nu-latn", "ar-EG", 0, -1, true, "EG", "EG", "ar"},
      {"ar-EG-u-nu-arab", "ar-EG", 0, -1, false, "EG", "EG", "ar"},
      {"de-CH-u-ca-gregory-nu-latn", "de-CH", 0, -1, true, "CH", "CH", "de"},
      {"es-MX", "es-MX", 0, -1, false, "MX", "MX", "es"},
      {"es-VE", "es-VE", 0, -1, false, "VE", "VE", "es"},
      {"es-JP", "es-419", 0, -1, false, "JP", "JP", "es"},   // through the parent table
      {"en-AU", "en-AU", 0, -1, false, "AU", "AU", "en"},
      {"en-KR", "en", 0, -1, false, "KR", "KR", "en"},
      {"pt-BR", "pt", 0, -1, false, "BR", "BR", "pt"},
      {"fr", "fr", 0, -1, false, "", "FR", "fr"},
      {"zh-TW", "zh-Hant", 0, -1, false, "TW", "TW", "zh"},  // the inferred script comes first
      {"zh-Hant-TW", "zh-Hant", 0, -1, false, "TW", "TW", "zh"},
      {"sr-ME", "sr-Latn-ME", 0, -1, false, "ME", "ME", "sr"},
      {"sr", "sr", 0, -1, false, "", "RS", "sr"},
      {"ar-XB", "en", 0, -1, false, "", "US", "en"},
      {"en-XA-u-nu-arab", "en", 0, -1, false, "", "US", "en"},
      {"und", "en", 0, -1, false, "", "US", "en"},
      {"not a tag", "en", 0, -1, false, "", "US", "en"},
      {"tlh", "en", 0, -1, false, "", "", "en"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.locale);
    auto key = LocaleKeyOf(r.locale);
    EXPECT_EQ(LocaleDataAt(key->data).tag, r.dataTag);
    EXPECT_EQ(key->hourCycle, r.hourCycle);
    EXPECT_EQ(key->firstDay, r.firstDay);
    EXPECT_EQ(key->latn, r.latn);
    EXPECT_EQ(key->tagRegion, r.tagRegion);
    EXPECT_EQ(key->region, r.region);
    EXPECT_EQ(key->lang, r.lang);
  }
}

// Each "fr-x-n<i>" text is new, making three times the limit in keys, and the size must stay
// within the limit after every call. de-CH is compared by data index because its key object may be
// rebuilt after the cache empties.
TEST(NumberLocaleKey, CacheIsBounded) {
  auto first = LocaleKeyOf("de-CH");
  for (size_t i = 0; i < 3 * kLocaleKeyCacheLimit; ++i) {
    auto key = LocaleKeyOf("fr-x-n" + std::to_string(i));
    EXPECT_EQ(LocaleDataAt(key->data).tag, "fr");
    ASSERT_LE(LocaleKeyCacheSize(), kLocaleKeyCacheLimit);
  }
  // Emptied wholesale, not broken: the same text resolves to the same key.
  EXPECT_EQ(LocaleKeyOf("de-CH")->data, first->data);
}

}  // namespace
}  // namespace wisp::i18n
