#include "i18n/tag.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>


// The golden file, embedded in the test (works the same under Wine).
std::string_view MaximizeGolden();

namespace wisp::i18n {
namespace {

struct ParseCase {
  const char* input;
  const char* want;  // canonical text, or the exact error text
  bool ok;
};

TEST(ParseTagTest, WellFormednessAndCanonicalCase) {
  const ParseCase cases[] = {
      {"en", "en", true},
      {"EN-us", "en-US", true},
      {"zh-hant-tw", "zh-Hant-TW", true},
      {"es-419", "es-419", true},
      {"zh-YUE-hk", "zh-yue-HK", true},
      {"sl-ROZAJ-biske-1994", "sl-rozaj-biske-1994", true},
      {"de-CH-1901", "de-CH-1901", true},
      {"en-US-U-CA-buddhist-NU-latn", "en-US-u-ca-buddhist-nu-latn", true},
      {"en-u-nu-latn-ca-gregory", "en-u-ca-gregory-nu-latn", true},  // keys sorted
      {"de-u-attr-co-phonebk-kn", "de-u-attr-co-phonebk-kn", true},  // attribute, valueless key
      {"en-u-ca-buddhist-a-bbb", "en-a-bbb-u-ca-buddhist", true},  // extensions sorted
      {"en-a-bbb-x-a-ccc", "en-a-bbb-x-a-ccc", true},
      {"x-Whatever", "x-whatever", true},
      {"und", "und", true},
      {"", "i18n: empty subtag at offset 0 of \"\"", false},
      {"en--US", "i18n: empty subtag at offset 3 of \"en--US\"", false},
      {"en-", "i18n: empty subtag at offset 3 of \"en-\"", false},
      {"e", "i18n: \"e\" is not a language subtag at offset 0 of \"e\"", false},
      {"12", "i18n: \"12\" is not a language subtag at offset 0 of \"12\"", false},
      {"en-abcdefghi", "i18n: subtag \"abcdefghi\" is longer than 8 characters at offset 3 of \"en-abcdefghi\"", false},
      {"en_US", "i18n: subtag \"en_US\" is not letters and digits at offset 0 of \"en_US\"", false},
      {"en-US-Latn", "i18n: subtag \"Latn\" is out of place at offset 6 of \"en-US-Latn\"", false},
      {"de-1901-1901", "i18n: variant \"1901\" appears twice at offset 8 of \"de-1901-1901\"", false},
      {"en-a-bb-a-cc", "i18n: extension a appears twice at offset 8 of \"en-a-bb-a-cc\"", false},
      {"en-a", "i18n: extension a has no subtags at offset 3 of \"en-a\"", false},
      {"en-a-x-b", "i18n: extension a has no subtags at offset 3 of \"en-a-x-b\"", false},
      {"en-x", "i18n: private use has no subtags at offset 3 of \"en-x\"", false},
      {"en-u-ca-gregory-ca-coptic", "i18n: key \"ca\" appears twice at offset 16 of \"en-u-ca-gregory-ca-coptic\"", false},
      {"en-u-ca-x1", "i18n: \"x1\" is not a -u- key, attribute or type at offset 8 of \"en-u-ca-x1\"", false},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.input);
    Result<LanguageTag> got = ParseTag(c.input);
    ASSERT_EQ(got.ok(), c.ok) << (got.ok() ? got->String() : got.Err().Text());
    EXPECT_EQ(c.ok ? got->String() : got.Err().Text(), c.want);
  }
}

TEST(ParseTagTest, FieldsOfAFullTag) {
  Result<LanguageTag> got = ParseTag("zh-cmn-Hans-CN-pinyin-u-co-stroke-x-mine");
  ASSERT_TRUE(got.ok()) << got.Err().Text();
  EXPECT_EQ(got->language, "zh");
  EXPECT_EQ(got->extlangs, std::vector<std::string>{"cmn"});
  EXPECT_EQ(got->script, "Hans");
  EXPECT_EQ(got->region, "CN");
  EXPECT_EQ(got->variants, std::vector<std::string>{"pinyin"});
  ASSERT_EQ(got->keywords.size(), 1u);
  EXPECT_EQ(got->keywords[0].key, "co");
  EXPECT_EQ(got->keywords[0].types, std::vector<std::string>{"stroke"});
  EXPECT_EQ(got->privateUse, std::vector<std::string>{"mine"});
}

TEST(NormalizeTest, OperatingSystemAndCallerNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"en_US.UTF-8", "en-US"},
      {"  de_AT  ", "de-AT"},
      {"zh-hant", "zh-Hant"},
      {"en-US-u-ca-buddhist", "en-US-u-ca-buddhist"},
      {"sr_RS.UTF-8@latin", "sr-Latn-RS"},
      {"sr_RS@latin", "sr-Latn-RS"},
      {"uz_UZ@CYRILLIC", "uz-Cyrl-UZ"},
      {"sr@latin", "sr-Latn-RS"},  // the likely region completes the name
      {"uz@cyrillic", "uz-Cyrl-UZ"},
      {"iw_IL.UTF-8", "he-IL"},  // aliases apply to POSIX names too
      {"de_DE@euro", "de-DE"},  // not a script modifier: ignored
      {"ca_ES-valencia@latin", "ca-Latn-ES"},  // the variant goes with the rewrite
      {"C", ""},
      {"POSIX", ""},
      {"C.UTF-8", ""},
      {"und", ""},
      {"UND", ""},
      {"", ""},
      {"   ", ""},
      {"x-private", ""},
      {"not a tag", ""},
      {"en--US", ""},
  };
  for (const auto& [input, want] : cases) {
    SCOPED_TRACE(input);
    EXPECT_EQ(Normalize(input), want);
    EXPECT_EQ(Normalize(input), want);  // the second answer comes from the cache
  }
}

TEST(ParseCanonicalTest, DeprecatedAndLegacyCodesAreReplacedScriptsKept) {
  const std::pair<const char*, const char*> cases[] = {
      {"iw", "he"},
      {"in", "id"},
      {"ji", "yi"},
      {"mo", "ro"},
      {"tl", "fil"},
      {"eng", "en"},              // overlong three-letter code
      {"sh", "sr-Latn"},          // a script comes with the replacement...
      {"sh-Cyrl", "sr-Cyrl"},     // ...unless the tag writes its own
      {"cnr-BA", "sr-BA"},        // the tag's region wins over the replacement's
      {"zh-TW", "zh-TW"},         // a region is not turned into a script
      {"zh-Hant-TW", "zh-Hant-TW"},
      {"zh-yue-HK", "yue-HK"},    // extlang form
      {"zh-cmn-Hans-CN", "zh-Hans-CN"},
      {"sgn-BR", "bzs"},          // language with region
      {"art-lojban", "jbo"},      // language with variant
      {"ja-Latn-hepburn-heploc", "ja-Latn-alalc97"},
      {"i-klingon", "tlh"},       // irregular legacy tags, not well-formed otherwise
      {"en-GB-oed", "en-GB-oxendict"},
      {"de-DD", "de-DE"},
      {"hy-SU", "hy-AM"},         // several successors: the language's likely region
      {"ru-SU", "ru-RU"},
      {"und-SU", "und-RU"},       // no likely one among them: the first listed
      {"en-Qaai", "en-Zinh"},
      {"el-polytoni", "el-polyton"},
      {"sl-rozaj-biske-1994", "sl-1994-biske-rozaj"},  // variants sorted
      {"en-US-u-ca-buddhist", "en-US-u-ca-buddhist"},
  };
  for (const auto& [input, want] : cases) {
    SCOPED_TRACE(input);
    Result<LanguageTag> got = ParseCanonical(input);
    ASSERT_TRUE(got.ok()) << got.Err().Text();
    EXPECT_EQ(got->String(), want);
    EXPECT_EQ(Normalize(input), want);
  }
  EXPECT_FALSE(ParseCanonical("i-notatag").ok());
}

// Node's Intl (ICU 78.2 over CLDR 48.0) maximized every supported locale and a
// table of extra tags once (i18n/gen/golden/maximize.mjs). Canonicalising and
// then adding likely subtags from the pinned CLDR 48 JSON gives the same text
// for every row, so no known differences are listed.
TEST(MaximizeTest, AgreesWithNodeForEverySupportedLocaleAndTheExtraTags) {
  size_t rows = 0;
  std::string_view text = MaximizeGolden();
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line[0] == '#') continue;
    size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string_view::npos) << line;
    std::string_view input = line.substr(0, tab);
    SCOPED_TRACE(std::string(input));
    Result<LanguageTag> tag = ParseCanonical(input);
    ASSERT_TRUE(tag.ok()) << tag.Err().Text();
    EXPECT_EQ(Maximize(*tag).String(), line.substr(tab + 1));
    ++rows;
  }
  EXPECT_EQ(rows, 429u + 63u);  // the supported locales and the extra table
}

TEST(MaximizeTest, SubtagsWithTheirConfidence) {
  struct Case {
    const char* tag;
    Subtag language, script, region;
  };
  using C = Confidence;
  const Case cases[] = {
      {"en", {"en", C::Exact}, {"Latn", C::High}, {"US", C::Low}},
      {"zh-TW", {"zh", C::Exact}, {"Hant", C::High}, {"TW", C::Exact}},
      {"sr-ME", {"sr", C::Exact}, {"Latn", C::High}, {"ME", C::Exact}},
      {"und-Cyrl", {"ru", C::Low}, {"Cyrl", C::Exact}, {"RU", C::Low}},
      {"und", {"und", C::No}, {"Zzzz", C::No}, {"ZZ", C::No}},  // only the universal default
      {"xyz", {"xyz", C::Exact}, {"Zzzz", C::No}, {"ZZ", C::No}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    Result<LanguageTag> tag = ParseTag(c.tag);
    ASSERT_TRUE(tag.ok());
    EXPECT_EQ(Language(*tag), c.language);
    EXPECT_EQ(Script(*tag), c.script);
    EXPECT_EQ(Region(*tag), c.region);
  }
}

TEST(ComposeTest, LanguageScriptRegion) {
  Result<LanguageTag> tag = Compose("sr", "Latn", "RS");
  ASSERT_TRUE(tag.ok()) << tag.Err().Text();
  EXPECT_EQ(tag->String(), "sr-Latn-RS");
  EXPECT_EQ(Compose("iw", "", "IL")->String(), "he-IL");
  EXPECT_FALSE(Compose("sr", "Latin", "").ok());
  EXPECT_FALSE(Compose("en", "", "US-u-ca-buddhist").ok());
}

TEST(CutExtensionsTest, CutBeforeTheFirstSingleton) {
  const std::pair<const char*, const char*> cases[] = {
      {"en-US-u-ca-buddhist", "en-US"},
      {"en-XA-u-nu-latn", "en-XA"},
      {"de-CH-1901-x-mine", "de-CH-1901"},
      {"en-a", "en"},
      {"sr-Latn-RS", "sr-Latn-RS"},
      {"", ""},
  };
  for (const auto& [input, want] : cases) EXPECT_EQ(CutExtensions(input), want) << input;
}

}  // namespace
}  // namespace wisp::i18n
