/*
 * Thin wrappers over the i18n layer: normalization, pseudo detection, matching, direction and the
 * week and clock data are passed straight through. FrameworkTexts builds the native dialog words
 * from the framework catalog in the given locale, and FrameworkHasLanguage checks the catalog's
 * language list.
 */
#include "core/app/locale_i18n.h"

#include <algorithm>

#include "i18n/catalog.h"
#include "i18n/region.h"
#include "i18n/tag.h"

namespace wisp::locale_i18n {

std::string Normalize(std::string_view tag) { return i18n::Normalize(tag); }

bool IsPseudo(std::string_view tag) { return i18n::IsPseudo(tag); }

std::string Match(const std::vector<std::string>& preferred, const std::vector<std::string>& supported) {
  return i18n::Match(preferred, supported);
}

bool Direction(std::string_view tag) { return i18n::Direction(tag); }

int64_t FirstWeekday(std::string_view locale) { return i18n::FirstWeekday(locale); }

int64_t HourCycle(std::string_view locale) { return i18n::HourCycle(locale); }

platform::Texts FrameworkTexts(const std::string& locale) {
  i18n::Catalog& catalog = i18n::FrameworkCatalog();
  // The application's name goes in later, where the backend shows the text.
  const i18n::ArgMap app{{"app", std::string(1, '\0')}};
  return platform::Texts{
      catalog.Format(locale, "ok"),
      catalog.Format(locale, "cancel"),
      catalog.Format(locale, "open"),
      catalog.Format(locale, "save"),
      catalog.Format(locale, "selectFolder"),
      catalog.Format(locale, "menuAbout", app),
      catalog.Format(locale, "notAFolder"),
  };
}

bool FrameworkHasLanguage(const std::string& tag) {
  auto langs = i18n::FrameworkCatalog().Languages();
  // Exact, case-sensitive comparison against the catalog's list; no matching or normalization is
  // applied to the tag first.
  return std::find(langs.begin(), langs.end(), tag) != langs.end();
}

void SetLocaleFunc(std::string (*fn)()) { i18n::SetLocaleFunc(fn); }

}  // namespace wisp::locale_i18n
