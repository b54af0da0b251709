/*
 * Checks the locale fallback functions of tag.h against fixed answers. Chain lists a tag and its
 * parents down to the last entry before the root, with extensions cut, POSIX and deprecated forms
 * normalized, and at most eight entries. Parent picks a row of data::kParents first, then the root
 * for a script other than the language's usual one, otherwise it cuts the last subtag. The table's
 * size, order and per-parent counts are pinned, and Direction and IsPseudo are checked on tags
 * that are written, inferred or malformed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "i18n/tag.h"
#include "i18n/tag_data.h"

namespace wisp::i18n {
namespace {

// en-AU and es-MX pass through regional parents from the table; zh-Hant-TW stops at zh-Hant, whose
// table parent is the root; zh-Hant-MO passes through zh-Hant-HK; iw-IL comes back as he-IL and
// de_CH.UTF-8 as de-CH; the empty tag and und give no entries.
TEST(ChainTest, FallbackChains) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"en-AU", {"en-AU", "en-001", "en"}},
      {"es-MX", {"es-MX", "es-419", "es"}},
      {"zh-Hant-TW", {"zh-Hant-TW", "zh-Hant"}},
      {"zh-Hant-MO", {"zh-Hant-MO", "zh-Hant-HK", "zh-Hant"}},
      {"sr-Latn", {"sr-Latn"}},
      {"nb", {"nb", "no"}},
      {"pt-AO", {"pt-AO", "pt-PT", "pt"}},
      {"en-US-u-ca-buddhist", {"en-US", "en"}},  // extensions cut
      {"de_CH.UTF-8", {"de-CH", "de"}},
      {"iw-IL", {"he-IL", "he"}},
      {"", {}},
      {"und", {}},
  };
  for (const auto& [tag, want] : cases) EXPECT_EQ(Chain(tag), want) << tag;
}

// Twelve subtags, each step cutting the last one, so the eighth entry keeps five subtags and the
// cap ends the chain before the bare language.
TEST(ChainTest, AtMostEightEntries) {
  const char* tag = "de-DE-1901-1994-alalc97-baku1926-biske-boont-fonipa-fonupa-hepburn-kkcor";
  std::vector<std::string> chain = Chain(tag);
  ASSERT_EQ(chain.size(), 8u);
  EXPECT_EQ(chain.front(), tag);
  EXPECT_EQ(chain.back(), "de-DE-1901-1994-alalc97");
}

// hi-Latn and ht follow the table to en-IN and fr-HT rather than cutting a subtag.
TEST(ParentTest, UsualScriptFallsBackToTheLanguageOtherScriptsToTheRoot) {
  const std::pair<const char*, const char*> cases[] = {
      {"en-Latn", "en"},    // the usual script of English
      {"zh-Hans", "zh"},
      {"zh-Hant", ""},      // by the table
      {"az-Latn", "az"},
      {"az-Cyrl", ""},      // by the table
      {"ru-Latn", ""},      // not the usual script: the root
      {"xyz-Latn", "xyz"},  // nothing known about the language
      {"en", ""},
      {"hi-Latn", "en-IN"},
      {"ht", "fr-HT"},
      {"", ""},
  };
  for (const auto& [tag, want] : cases) EXPECT_EQ(Parent(tag), want) << tag;
}

// The explicit parents: 199 rows, sorted, grouped by parent as CLDR 48 has them.
TEST(ParentTest, ExplicitTable) {
  ASSERT_EQ(data::kParents.size(), 199u);
  EXPECT_TRUE(std::is_sorted(data::kParents.begin(), data::kParents.end(),
                             [](const data::ParentRow& a, const data::ParentRow& b) { return a.tag < b.tag; }));
  std::map<std::string_view, int> byParent;
  for (const data::ParentRow& r : data::kParents) ++byParent[r.parent];
  const std::map<std::string_view, int> want = {{"", 49}, {"en-001", 86}, {"en-150", 24}, {"es-419", 23},
                                                {"pt-PT", 11}, {"no", 3}, {"en-IN", 1}, {"fr-HT", 1},
                                                {"zh-Hant-HK", 1}};
  EXPECT_EQ(byParent, want);
  const std::pair<const char*, const char*> rows[] = {
      {"az-Arab", ""}, {"yue-Hans", ""}, {"en-150", "en-001"}, {"en-ZW", "en-001"}, {"en-UA", "en-150"},
      {"es-VE", "es-419"}, {"pt-TL", "pt-PT"}, {"no-NO", "no"}, {"suz-Sunu", ""},
  };
  for (const auto& [tag, parent] : rows) EXPECT_EQ(Parent(tag), parent) << tag;
}

// pa-PK is right to left by its likely script, while ar-Latn's written script outweighs the
// language's; und, C and an unknown language give false.
TEST(DirectionTest, RightToLeftScriptsWrittenOrLikely) {
  const std::pair<const char*, bool> cases[] = {
      {"ar", true},     {"he", true},     {"fa", true},      {"ur", true},   {"az-Arab", true},
      {"iw", true},     {"ar-XB", true},  {"pa-PK", true},   // Punjabi in Pakistan is written in Arabic script
      {"en", false},    {"", false},      {"pa", false},     {"az", false},  {"ar-Latn", false},
      {"xyz", false},   {"und", false},   {"C", false},
  };
  for (const auto& [tag, want] : cases) EXPECT_EQ(Direction(tag), want) << tag;
}

TEST(IsPseudoTest, OnlyTheTwoPseudoLocales) {
  const std::pair<const char*, bool> cases[] = {
      {"en-XA", true}, {"ar-XB", true}, {"en-XA-u-nu-latn", true}, {"en_XA", true}, {"EN-xa", true},
      {"en-XB", false}, {"ar-XA", false}, {"en", false}, {"", false},
  };
  for (const auto& [tag, want] : cases) EXPECT_EQ(IsPseudo(tag), want) << tag;
}

}  // namespace
}  // namespace wisp::i18n
