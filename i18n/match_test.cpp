#include <gtest/gtest.h>

#include <string>
#include <thread>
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

// Any thread: the caches of Normalize and Match are shared. Threads asking the
// same questions at once get the answers one thread gets alone.
TEST(MatchTest, SameAnswersFromManyThreads) {
  const std::vector<List> preferred = {{"de-AT"}, {"zh-Hant-MO"}, {"es-MX"}, {"sr@latin"}, {"ja"}, {"iw"}};
  const List supported = {"en", "de", "zh-Hant-HK", "es-419", "sr-Latn", "he"};
  std::vector<std::string> alone;
  for (const List& p : preferred) alone.push_back(Match(p, {"x", "fr"}) + "|" + Normalize(p[0] + "_extra"));
  std::vector<std::vector<std::string>> got(4);
  std::vector<std::thread> threads;
  for (auto& answers : got) {
    threads.emplace_back([&] {
      for (const List& p : preferred) answers.push_back(Match(p, {"x", "fr"}) + "|" + Normalize(p[0] + "_extra"));
      for (const List& p : preferred) answers.push_back(Match(p, supported));
    });
  }
  for (std::thread& t : threads) t.join();
  for (const auto& answers : got) {
    ASSERT_EQ(answers.size(), 2 * preferred.size());
    for (size_t i = 0; i < preferred.size(); ++i) {
      EXPECT_EQ(answers[i], alone[i]);
      EXPECT_EQ(answers[preferred.size() + i], Match(preferred[i], supported));
    }
  }
}

}  // namespace
}  // namespace wisp::i18n
