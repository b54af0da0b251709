#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "i18n/tag.h"

namespace wisp::i18n {
namespace {

using List = std::vector<std::string>;

TEST(MatchTest, BestSupportedEntryAsWritten) {
  struct Case {
    List preferred, supported;
    const char* want;
  };
  const Case cases[] = {
      {{"de-AT"}, {"en", "de"}, "de"},
      {{"ja"}, {"en", "de"}, ""},                       // an unrelated language is no match
      {{"de-AT"}, {"en", "not a tag", "DE_de"}, "DE_de"},  // unparsable ignored, result as written
      {{"en_US.UTF-8"}, {"en", "fr"}, "en"},
      {{"fr", "de"}, {"en", "de"}, "de"},               // the second preference when the first has nothing
      {{"de", "en"}, {"en", "de-CH"}, "de-CH"},         // a first language in another region beats the second exactly
      {{"en-IN"}, {"en-US", "en-AU", "en-GB"}, "en-GB"},  // en-GB is closest to other non-US English
      {{"en-PR"}, {"en-GB", "en-US"}, "en-US"},         // ...and en-US to its own sphere
      {{"es-MX"}, {"es-ES", "es-AR", "es-419"}, "es-419"},  // the paradigm among equally close ones
      {{"zh-Hant-MO"}, {"zh-Hant-TW", "zh-Hant-HK"}, "zh-Hant-HK"},
      {{"zh-TW"}, {"zh-Hans", "zh-Hant"}, "zh-Hant"},   // the likely script decides
      {{"zh-TW"}, {"zh-Hans"}, ""},                     // another script is no match
      {{"sr-Latn"}, {"sr"}, "sr"},                      // sr-Latn and sr-Cyrl are close
      {{"nb"}, {"en", "no"}, "no"},
      {{"iw"}, {"en", "he"}, "he"},                     // aliases apply on both sides
      {{"he"}, {"en", "iw"}, "iw"},
      {{"af"}, {"en"}, ""},                             // Low: understood, but not High
      {{}, {"en"}, ""},
      {{"en"}, {}, ""},
      {{"und", "C"}, {"en"}, ""},                       // names no language
      {{"en"}, {"x-private", ""}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.preferred) + " in " + testing::PrintToString(c.supported));
    EXPECT_EQ(Match(c.preferred, c.supported), c.want);
    EXPECT_EQ(Match(c.preferred, c.supported), c.want);  // the second answer comes from the cache
  }
}

TEST(MatchTest, CacheKeepsListsApart) {
  // Lists that would collide if joined without lengths give their own answers.
  EXPECT_EQ(Match({"de", "en"}, {"fr"}), "");
  EXPECT_EQ(Match({"de"}, {"en", "fr"}), "");
  EXPECT_EQ(Match({"de"}, {"en", "de"}), "de");
  EXPECT_EQ(Match({"de", "en"}, {"de"}), "de");
}

TEST(MatchTagsTest, ConfidenceFromDistance) {
  struct Case {
    const char* preferred;
    const char* supported;
    Confidence want;
  };
  const Case cases[] = {
      {"en", "en-US", Confidence::Exact},  // the same once maximized
      {"de-AT", "de", Confidence::High},
      {"sr-Latn", "sr-Cyrl", Confidence::High},
      {"da", "nb", Confidence::High},
      {"nn", "nb", Confidence::Low},
      {"ca", "es", Confidence::Low},
      {"es", "ca", Confidence::No},        // one way only
      {"zh-Hant", "zh-Hans", Confidence::No},
      {"ja", "en", Confidence::No},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.preferred) + " -> " + c.supported);
    TagMatch m = MatchTags({*ParseCanonical(c.preferred)}, {*ParseCanonical(c.supported)});
    EXPECT_EQ(m.confidence, c.want);
    EXPECT_EQ(m.index, c.want == Confidence::No ? -1 : 0);
  }
}

}  // namespace
}  // namespace wisp::i18n
