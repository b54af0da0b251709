#include "i18n/tag.h"

#include <gtest/gtest.h>

#include <string>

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
      {"sr@latin", "sr-Latn"},  // the likely region comes with likely subtags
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

}  // namespace
}  // namespace wisp::i18n
