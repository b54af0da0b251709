// The generated tables come from the CLDR release the formatting promises: the
// counts and sample rows below differ in every other release we looked at.
#include <gtest/gtest.h>

#include <algorithm>

#include "i18n/supported_locales.h"

namespace wisp::i18n {
namespace {

TEST(CldrData, SupportedLocalesAreTheModernSetSortedByBytes) {
  EXPECT_EQ(data::kCldrVersion, "48.0.0");
  EXPECT_EQ(data::kSupportedLocales.size(), 429u);
  EXPECT_TRUE(std::is_sorted(data::kSupportedLocales.begin(), data::kSupportedLocales.end()));
  for (std::string_view tag : {"af", "ca-ES-valencia", "en-150", "kk-Arab", "yue-Hant-MO", "zu"}) {
    EXPECT_TRUE(std::binary_search(data::kSupportedLocales.begin(), data::kSupportedLocales.end(), tag))
        << tag;
  }
  EXPECT_FALSE(std::binary_search(data::kSupportedLocales.begin(), data::kSupportedLocales.end(),
                                  std::string_view("und")));
}

}  // namespace
}  // namespace wisp::i18n
