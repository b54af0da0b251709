// Plural operands and rules: the operands parser, the generated family tables,
// every sample CLDR gives for every rule, and Node's Intl (ICU) over all
// supported locales.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/plural.h"
#include "i18n/plural_tables.h"
#include "i18n/supported_locales.h"

namespace wisp::i18n {
namespace {

// One generated sample: whether it is an ordinal rule, the rule family, the category CLDR gives,
// and the number text; plural_samples.inc fills kPluralSamples with these.
struct PluralSample {
  bool ordinal;
  int family;
  Plural category;
  std::string_view text;
};
#include "i18n/data/plural_samples.inc"

// One golden row from Node's Intl: the locale asked for, the locale ICU resolved to, and for each
// kind one character per kIntlNumbers entry, holding '0' plus the category number.
struct IntlPluralRow {
  std::string_view locale, resolved, cardinal, ordinal;
};
#include "i18n/testdata/plurals_intl.inc"

// A parse failure is reported as a test failure but still yields all-zero operands, so one bad
// text does not stop the loop around it.
Operands Parsed(std::string_view text) {
  Result<Operands> ops = ParseOperands(text);
  EXPECT_TRUE(ops.ok()) << text << ": " << ops.Err().Text();
  return ops.ok() ? *ops : Operands{};
}

TEST(Operands, ParsesDecimalTexts) {
  constexpr uint64_t kMark = kLongDigitsMark;
  struct Case {
    std::string_view text;
    Operands want;
  };
  // Fields run I, V, W, F, T, C. For "1.2345c2" the exponent moves "23" into the integer part: I
  // 123, then fraction "45" gives V 2, W 2, F 45, T 45, and C 2.
  const Case cases[] = {
      {"1.50", {1, 2, 1, 50, 5, 0}},
      {"1.2e3", {1200, 0, 0, 0, 0, 3}},
      {"1.2345c2", {123, 2, 2, 45, 45, 2}},
      {"1c6", {1000000, 0, 0, 0, 0, 6}},
      {"1.0000001c6", {1000000, 1, 1, 1, 1, 6}},
      {"1.5E0", {1, 1, 1, 5, 5, 0}},
      {"2.5e0002", {250, 0, 0, 0, 0, 2}},
      {"0.00", {0, 2, 0, 0, 0, 0}},
      {"007.0300", {7, 4, 2, 300, 3, 0}},
      {"-21", {21, 0, 0, 0, 0, 0}},
      {"+3.10", {3, 2, 1, 10, 1, 0}},
      {"-+4", {4, 0, 0, 0, 0, 0}},
      {" \t12\n", {12, 0, 0, 0, 0, 0}},
      // Past 18 digits: the last 18 and the mark, so 10^18 + 1 is not 1.
      {"1000000000000000001", {kMark + 1, 0, 0, 0, 0, 0}},
      {"123456789012345678901", {kMark + 456789012345678901, 0, 0, 0, 0, 0}},
      {"999999999999999999", {999999999999999999, 0, 0, 0, 0, 0}},
      {"1e100", {kMark, 0, 0, 0, 0, 100}},
      {"0.1000000000000000000001", {0, 22, 22, kMark + 1, kMark + 1, 0}},
      {"1.0000000000000000000", {1, 19, 0, 0, 0, 0}},
      {"0.0000000000000000001", {0, 19, 19, 1, 1, 0}},
  };
  // Fields are compared one by one so a failure names the operand that differs.
  for (const Case& c : cases) {
    Result<Operands> got = ParseOperands(c.text);
    ASSERT_TRUE(got.ok()) << c.text << ": " << got.Err().Text();
    EXPECT_EQ(got->I, c.want.I) << c.text;
    EXPECT_EQ(got->V, c.want.V) << c.text;
    EXPECT_EQ(got->W, c.want.W) << c.text;
    EXPECT_EQ(got->F, c.want.F) << c.text;
    EXPECT_EQ(got->T, c.want.T) << c.text;
    EXPECT_EQ(got->C, c.want.C) << c.text;
  }
}

// "1c1000" fails on the exponent limit of 100, "+-5" because "-" may only come before "+", and
// "1e-2" because exponent digits take no sign.
TEST(Operands, RejectsWhatIsNotADecimal) {
  for (std::string_view text : {"", " ", "-", "abc", "1.", ".5", "1.2.3", "1,5", "+-5", "--5", "1e", "1e101",
                                "1e-2", "1e+2", "1e2.5", "1 2", "0x10", "1c1000", "\xff"}) {
    Result<Operands> got = ParseOperands(text);
    ASSERT_FALSE(got.ok()) << text;
    // The message quotes the text with Go-style escaping, so only the "\xff" byte appears escaped;
    // every other text here is quoted as it is.
    EXPECT_EQ(got.Err().Text(), "i18n: \"" + std::string(text == "\xff" ? "\\xff" : text) + "\" is not a decimal number")
        << text;
  }
}

TEST(Plural, NamesRoundTrip) {
  const std::string_view names[] = {"zero", "one", "two", "few", "many", "other"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(PluralName(static_cast<Plural>(i)), names[i]);
    EXPECT_EQ(PluralFromName(names[i]), static_cast<Plural>(i));
  }
  // Matching is exact: a different case, a plural form or an explicit value such as "=1" is not a
  // category name.
  for (std::string_view text : {"", "One", "others", "=1"}) EXPECT_EQ(PluralFromName(text), std::nullopt) << text;
}

// Cardinal families 0-39 over 224 tags and ordinal 0-24 over 108, numbered as
// the rule tables promise: 0 is "other" only, the rest by their smallest tag.
template <size_t N>
void CheckTable(const std::array<data::PluralTag, N>& table, int families, Plural (*rule)(int, const Operands&)) {
  // FamilyOf bisects the table, so rows must be strictly sorted by tag; strictness also rules out
  // a duplicate tag.
  EXPECT_TRUE(std::adjacent_find(table.begin(), table.end(), [](const auto& a, const auto& b) {
                return a.Tag() >= b.Tag();
              }) == table.end()) << "not strictly sorted";
  // Walking the sorted rows, each nonzero family must first appear as the next number in turn (af
  // 1, ak 2, am 3), so a family's number follows its smallest tag; family 0 is exempt.
  int next = 1;
  std::set<int> seen;
  for (const auto& row : table) {
    ASSERT_LT(row.family, families) << row.Tag();
    seen.insert(row.family);
    if (row.family != 0 && row.family >= next) {
      EXPECT_EQ(row.family, next) << row.Tag() << " is the smallest tag of its family";
      next = row.family + 1;
    }
  }
  // Together with the bound above, this requires every number from 0 to families minus 1 to have
  // at least one tag.
  EXPECT_EQ(static_cast<int>(seen.size()), families);
  // Family 0 must give "other" for integers, fractions and a compact exponent alike.
  for (std::string_view n : {"0", "1", "2", "3", "5", "11", "1000000", "0.5", "1.0", "1c6"})
    EXPECT_EQ(rule(0, Parsed(n)), Plural::kOther) << n;
}

// The table sizes and family counts are pinned, so a regenerated table that changes them fails
// here first.
TEST(PluralTables, CountsAndNumbering) {
  EXPECT_EQ(data::kCardinalTags.size(), 224u);
  EXPECT_EQ(data::kOrdinalTags.size(), 108u);
  EXPECT_EQ(data::kCardinalFamilies, 40);
  EXPECT_EQ(data::kOrdinalFamilies, 25);
  CheckTable(data::kCardinalTags, data::kCardinalFamilies, CardinalRule);
  CheckTable(data::kOrdinalTags, data::kOrdinalFamilies, OrdinalRule);
}

// A sampled list of tags per family, including multi-subtag tags such as "kok-Latn" and "pt-PT"
// that the lookup must find whole.
TEST(PluralTables, RowsOfTheFamilyLists) {
  struct Row {
    bool ordinal;
    int family;
    std::vector<std::string_view> tags;
  };
  const Row rows[] = {
      {false, 0, {"bm", "hnj", "ja", "kde", "und", "yue", "zh"}},
      {false, 1, {"af", "bal", "ckb", "eo", "kaj", "nah", "xog"}},
      {false, 2, {"ak", "csw", "wa"}},
      {false, 3, {"am", "kok", "kok-Latn", "pcm", "zu"}},
      {false, 4, {"ar", "ars"}},
      {false, 5, {"ast", "de", "en", "lij", "sv", "yi"}},
      {false, 6, {"be"}},
      {false, 7, {"blo", "cv", "ksh"}},
      {false, 8, {"br"}},
      {false, 9, {"bs", "sh", "sr"}},
      {false, 10, {"ca", "lld", "pt-PT", "vec"}},
      {false, 11, {"ceb", "tl"}},
      {false, 12, {"cs", "sk"}},
      {false, 13, {"cy"}},
      {false, 14, {"da"}},
      {false, 15, {"dsb", "hsb"}},
      {false, 16, {"es"}},
      {false, 17, {"ff", "kab"}},
      {false, 18, {"fr"}},
      {false, 19, {"ga"}},
      {false, 20, {"gd"}},
      {false, 21, {"gv"}},
      {false, 22, {"he"}},
      {false, 23, {"is"}},
      {false, 24, {"iu", "sat", "sms"}},
      {false, 25, {"kw"}},
      {false, 26, {"lag"}},
      {false, 27, {"lt"}},
      {false, 28, {"lv", "prg"}},
      {false, 29, {"mk"}},
      {false, 30, {"mo", "ro"}},
      {false, 31, {"mt"}},
      {false, 32, {"pl"}},
      {false, 33, {"pt"}},
      {false, 34, {"ru", "uk"}},
      {false, 35, {"sgs"}},
      {false, 36, {"shi"}},
      {false, 37, {"si"}},
      {false, 38, {"sl"}},
      {false, 39, {"tzm"}},
      {true, 0, {"af", "cv", "ie", "prg", "tpi", "und", "zu"}},
      {true, 1, {"as", "bn"}},
      {true, 2, {"az"}},
      {true, 3, {"bal", "lo", "vi"}},
      {true, 4, {"be"}},
      {true, 5, {"blo"}},
      {true, 6, {"ca"}},
      {true, 7, {"cy"}},
      {true, 8, {"en"}},
      {true, 9, {"gd"}},
      {true, 10, {"gu", "hi"}},
      {true, 11, {"hu"}},
      {true, 12, {"it", "lld", "sc", "vec"}},
      {true, 13, {"ka"}},
      {true, 14, {"kk"}},
      {true, 15, {"kok", "kok-Latn", "mr"}},
      {true, 16, {"kw"}},
      {true, 17, {"lij", "scn"}},
      {true, 18, {"mk"}},
      {true, 19, {"ne"}},
      {true, 20, {"or"}},
      {true, 21, {"sq"}},
      {true, 22, {"sv"}},
      {true, 23, {"tk"}},
      {true, 24, {"uk"}},
  };
  for (const Row& row : rows) {
    for (std::string_view tag : row.tags) {
      // Goes through the public lookup, so normalization and subtag dropping take part as well as
      // the table.
      EXPECT_EQ(row.ordinal ? OrdinalFamily(tag) : CardinalFamily(tag), row.family)
          << (row.ordinal ? "ordinal " : "cardinal ") << tag;
    }
  }
}

// Every @integer and @decimal sample of every rule, through the family's rule
// and through the language lookup of its smallest tag.
TEST(PluralRules, EverySampleOfEveryRule) {
  // emplace keeps the first row of each family, and the table is sorted, so each map holds a
  // family's smallest tag.
  std::map<int, std::string_view> cardinal_tag, ordinal_tag;
  for (const auto& row : data::kCardinalTags) cardinal_tag.emplace(row.family, row.Tag());
  for (const auto& row : data::kOrdinalTags) ordinal_tag.emplace(row.family, row.Tag());
  std::set<std::pair<bool, int>> families;
  for (const PluralSample& s : kPluralSamples) {
    families.emplace(s.ordinal, s.family);
    Operands ops = Parsed(s.text);
    // at throws for a family with no tag, which CheckTable's coverage check rules out.
    std::string_view tag = (s.ordinal ? ordinal_tag : cardinal_tag).at(s.family);
    Plural by_rule = s.ordinal ? OrdinalRule(s.family, ops) : CardinalRule(s.family, ops);
    Plural by_tag = s.ordinal ? OrdinalCategory(tag, ops) : PluralCategory(tag, ops);
    // Names are compared instead of enum values so a failure prints readable categories.
    EXPECT_EQ(PluralName(by_rule), PluralName(s.category))
        << (s.ordinal ? "ordinal " : "cardinal ") << s.family << " (" << tag << ") " << s.text;
    // The language lookup of the family's smallest tag must reach the same rule as calling it
    // directly.
    EXPECT_EQ(by_tag, by_rule) << tag << " " << s.text;
  }
  // Every cardinal and every ordinal family must have at least one sample, so no compiled rule
  // goes untested.
  EXPECT_EQ(families.size(), static_cast<size_t>(data::kCardinalFamilies + data::kOrdinalFamilies));
}

// The cases beyond 18 digits work through kLongDigitsMark: "1000000000000000001" has I = mark + 1,
// which is not 1 for the English cardinal rule, yet its last digit 1 still gives the ordinal
// "one"; the 11 ending gives "other".
TEST(PluralRules, TellingCases) {
  struct Case {
    std::string_view language;
    bool ordinal;
    std::string_view number;
    Plural want;
  };
  const Case cases[] = {
      {"en", false, "1", Plural::kOne},     {"en", false, "1.0", Plural::kOther}, {"en", false, "2", Plural::kOther},
      {"ru", false, "21", Plural::kOne},    {"ru", false, "22", Plural::kFew},    {"ru", false, "25", Plural::kMany},
      {"ru", false, "1.5", Plural::kOther}, {"en", true, "1", Plural::kOne},      {"en", true, "2", Plural::kTwo},
      {"en", true, "3", Plural::kFew},      {"en", true, "11", Plural::kOther},   {"en", true, "23", Plural::kFew},
      // Past 18 digits the last digits still count, and the value stays large.
      {"en", false, "1000000000000000001", Plural::kOther},
      {"en", true, "1000000000000000001", Plural::kOne},
      {"en", true, "1000000000000000011", Plural::kOther},
      {"ru", false, "100000000000000000000021", Plural::kOne},
      {"fr", false, "1000000000000000000000000", Plural::kMany},
      {"fr", false, "1c6", Plural::kMany},
      {"fr", false, "1.1c6", Plural::kMany},
      {"fr", false, "1c3", Plural::kOther},
      {"fr", false, "1000000", Plural::kMany},
  };
  for (const Case& c : cases) {
    Operands ops = Parsed(c.number);
    Plural got = c.ordinal ? OrdinalCategory(c.language, ops) : PluralCategory(c.language, ops);
    EXPECT_EQ(PluralName(got), PluralName(c.want)) << c.language << (c.ordinal ? " ordinal " : " ") << c.number;
  }
}

// Each input must land on the same family as a plain table tag: regions and extensions are
// dropped, case and separators are normalized, and unknown or malformed input ends at family 0.
TEST(PluralRules, LanguageLookup) {
  struct Case {
    std::string_view language;
    std::string_view same_as;  // the table tag whose family it must get; "und" for family 0
  };
  const Case cases[] = {
      {"en-US", "en"},          {"EN_us.UTF-8", "en"},      {"de-CH-u-nu-latn", "de"}, {"pt-BR", "pt"},
      {"pt-PT", "pt-PT"},       {"pt-pt", "pt-PT"},         {"pt-PT-x-test", "pt-PT"}, {"sr-Latn-RS", "sr"},
      {"kok-Latn-IN", "kok-Latn"}, {"zh-Hant-TW", "zh"},    {"en-XA", "en"},           {"ar-XB", "ar"},
      {"xx", "und"},            {"", "und"},                {"C", "und"},              {"en-", "und"},
      {"not a tag", "und"},     {"x-private", "und"},       {"ru-RU-u-ca-buddhist-x-y", "ru"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CardinalFamily(c.language), CardinalFamily(c.same_as)) << c.language;
    EXPECT_EQ(OrdinalFamily(c.language), OrdinalFamily(c.same_as)) << c.language;
  }
  EXPECT_EQ(CardinalFamily("und"), 0);
  EXPECT_EQ(OrdinalFamily("und"), 0);
  // The region of pt-PT must not be dropped, since its family differs from that of pt.
  EXPECT_NE(CardinalFamily("pt-PT"), CardinalFamily("pt"));
}

// Where Node's Intl and these rules part, and why. CLDR has no plural rules
// for these languages: ICU then falls back to its default locale (en-US on the
// machine that made the golden file), while the lookup here ends at the root,
// whose rule is "other" only. The test checks that reason for every row.
struct KnownDifference {
  // A locale and rule kind where the results are expected to differ from Intl.
  std::string_view locale;
  bool ordinal;
};
// Each locale appears for both kinds because CLDR has neither cardinal nor ordinal rules for it.
const KnownDifference kKnownDifferences[] = {
    {"ba", false},    {"ba", true},    {"ht", false},    {"ht", true},     {"qu", false},
    {"qu", true},     {"qu-BO", false}, {"qu-BO", true}, {"qu-EC", false}, {"qu-EC", true},
    {"shn", false},   {"shn", true},   {"shn-TH", false}, {"shn-TH", true},
};

TEST(PluralRules, AgreesWithIntlOnEverySupportedLocale) {
  std::vector<Operands> numbers;
  // Each number text is parsed once and reused for every locale and both kinds.
  for (std::string_view text : kIntlNumbers) numbers.push_back(Parsed(text));
  // The golden file must hold exactly one row per supported locale.
  ASSERT_EQ(kIntlPlurals.size(), data::kSupportedLocales.size());

  std::set<std::pair<std::string_view, bool>> differing;
  std::map<std::pair<std::string_view, bool>, std::string> detail;
  for (const IntlPluralRow& row : kIntlPlurals) {
    for (bool ordinal : {false, true}) {
      std::string_view want = ordinal ? row.ordinal : row.cardinal;
      ASSERT_EQ(want.size(), numbers.size()) << row.locale;
      for (size_t i = 0; i < numbers.size(); ++i) {
        Plural got = ordinal ? OrdinalCategory(row.locale, numbers[i]) : PluralCategory(row.locale, numbers[i]);
        // The golden character is '0' plus the category number, which relies on Plural numbering
        // its categories 0 to 5 as the file does.
        if (static_cast<char>('0' + static_cast<int>(got)) == want[i]) continue;
        differing.emplace(row.locale, ordinal);
        // Each mismatch adds "number:ours/Intl" to the locale's detail, so a failure below lists
        // every disagreeing number.
        detail[{row.locale, ordinal}] += " " + std::string(kIntlNumbers[i]) + ":" + std::string(PluralName(got)) +
                                         "/" + std::string(PluralName(static_cast<Plural>(want[i] - '0')));
      }
    }
  }
  std::set<std::pair<std::string_view, bool>> known;
  // Every listed difference must have its reason hold: ICU resolved the locale to en-US, and the
  // lookup here gives family 0.
  for (const KnownDifference& d : kKnownDifferences) {
    known.emplace(d.locale, d.ordinal);
    auto row = std::find_if(kIntlPlurals.begin(), kIntlPlurals.end(),
                            [&](const IntlPluralRow& r) { return r.locale == d.locale; });
    ASSERT_NE(row, kIntlPlurals.end()) << d.locale;
    EXPECT_EQ(row->resolved, "en-US") << d.locale << ": ICU did not fall back to its default locale";
    EXPECT_EQ(d.ordinal ? OrdinalFamily(d.locale) : CardinalFamily(d.locale), 0) << d.locale << " has CLDR rules";
  }
  // Any disagreement not on the list fails.
  for (const auto& key : differing) {
    EXPECT_TRUE(known.count(key)) << key.first << (key.second ? " ordinal" : " cardinal")
                                  << " differs from Intl (ours/Intl):" << detail[key];
  }
  // A listed difference that now agrees also fails, so the list stays exactly the set of
  // disagreements.
  for (const auto& key : known) {
    EXPECT_TRUE(differing.count(key)) << key.first << (key.second ? " ordinal" : " cardinal")
                                      << " is listed as a known difference but agrees with Intl";
  }
}

}  // namespace
}  // namespace wisp::i18n
