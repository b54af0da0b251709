/*
 * Works out which language the application shows and which region its formats follow.
 * ResolveLocale chooses among WISP_LOCALE or the saved locale, the system's preferred languages
 * and the application's languages, and RegionOf derives the region from the system locale.
 * LocaleState caches the result as an immutable ShownLocale, exchanged in one step. Update, on the
 * UI thread only, recomputes it, publishes the framework's texts, gives the backend the web
 * languages and direction, and fires change listeners. Start runs first on the UI thread: it
 * registers CurrentLocale as the locale function and makes the first announcement.
 */
#include "core/app/locale.h"

#include <cstdio>
#include <utility>

#include "base/ascii.h"
#include "base/env.h"
#include "base/ui_queue.h"
#include "core/app/app.h"
#include "core/app/app_files.h"
#include "core/app/locale_i18n.h"
#include "core/app/paths.h"
#include "i18n/catalog.h"
#include "platform/texts.h"

namespace wisp {
namespace {

// The languages the framework's own strings have been translated into, in
// separate locale packages that an application may link in.
const std::vector<std::string> kFrameworkTranslations = {"ja", "zh-Hans", "zh-Hant"};

// Process-wide observers added through AddLocaleObserver, kept apart from the per-application
// on_locale_ list and never destroyed.
Listeners<const std::string&>& Observers() {
  static auto* list = new Listeners<const std::string&>;
  return *list;
}

// ASCII case-insensitive equality, so "en-US" and "en-us" count as the same tag.
bool EqualFold(std::string_view a, std::string_view b) { return AsciiLower(a) == AsciiLower(b); }

bool SameRegion(const platform::Region& a, const platform::Region& b) {
  return a.Locale == b.Locale && a.FirstWeekday == b.FirstWeekday && a.HourCycle == b.HourCycle;
}

// A tag's region: its first subtag after the language that is two characters
// starting with an upper-case letter, or three starting with a digit.
std::string_view RegionSubtag(std::string_view tag) {
  // Parts are checked left to right and the first one that fits wins. "zh-Hant-TW" skips "Hant"
  // (four characters) and answers "TW"; "es-419" answers "419".
  size_t start = tag.find('-');
  while (start != std::string_view::npos) {
    size_t end = tag.find('-', start + 1);
    // With no further dash, the part runs to the end of the tag.
    std::string_view part = tag.substr(start + 1, end == std::string_view::npos ? end : end - start - 1);
    if (part.size() == 2 && part[0] >= 'A' && part[0] <= 'Z') return part;
    if (part.size() == 3 && part[0] >= '0' && part[0] <= '9') return part;
    start = end;
  }
  return {};
}

// The value of the "rg" key in a "key=value;key=value" modifier list, when it
// has at least two characters.
std::string_view RegionOverride(std::string_view modifiers) {
  while (!modifiers.empty()) {
    size_t semi = modifiers.find(';');
    std::string_view pair = modifiers.substr(0, semi);
    modifiers = semi == std::string_view::npos ? std::string_view() : modifiers.substr(semi + 1);
    size_t eq = pair.find('=');
    // Pairs without "=" are skipped. The key is trimmed and compared without regard to case.
    if (eq == std::string_view::npos) continue;
    if (EqualFold(AsciiTrim(pair.substr(0, eq)), "rg")) {
      std::string_view value = AsciiTrim(pair.substr(eq + 1));
      // A value shorter than two characters is ignored, and the search goes on through the later
      // pairs.
      if (value.size() >= 2) return value;
    }
  }
  return {};
}

}  // namespace

// ---- Pure rules ----

std::string ResolveLocale(std::string_view requested, const std::vector<std::string>& preferred,
                          const std::vector<std::string>& app_languages) {
  // A pseudo-locale is answered as given, even when the application does not offer it.
  if (locale_i18n::IsPseudo(requested)) return std::string(requested);
  std::vector<std::string> candidates;
  // The requested tag is tried before the system's preferences; an empty one adds no candidate.
  if (!requested.empty()) candidates.emplace_back(requested);
  candidates.insert(candidates.end(), preferred.begin(), preferred.end());
  std::string match = locale_i18n::Match(candidates, app_languages);
  if (!match.empty()) return match;
  // With no match, the answer is the application's first language, or "en" when it lists none.
  return app_languages.empty() ? std::string("en") : app_languages.front();
}

platform::Region RegionOf(std::string_view system_locale, int64_t first_weekday, int64_t hour_cycle,
                          const std::vector<std::string>& preferred) {
  std::string locale;
  size_t at = system_locale.find('@');
  std::string_view modifiers = at == std::string_view::npos ? std::string_view() : system_locale.substr(at + 1);
  // Modifiers containing "=" form a key=value list. Any other "@" part, such as a script modifier,
  // stays in the string passed whole to Normalize.
  if (modifiers.find('=') != std::string_view::npos) {
    // A key=value list is no script modifier: the tag is what stands before it.
    locale = locale_i18n::Normalize(system_locale.substr(0, at));
    std::string_view rg = RegionOverride(modifiers);
    if (!locale.empty() && !rg.empty()) {
      std::string_view region = RegionSubtag(locale);
      // Only a region that ends the tag is replaced. For example, a normalized "en-US" with rg
      // "gbzzzz" becomes "en", then "en-GB". Any other tag gets the override appended as its last
      // subtag.
      if (!region.empty() && std::string_view(locale).ends_with(region)) {
        locale.resize(locale.size() - region.size() - 1);
      }
      locale += '-';
      // Only the first two characters of the override count, upper-cased in ASCII.
      for (char c : rg.substr(0, 2)) locale += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
      locale = locale_i18n::Normalize(locale);
    }
  } else {
    locale = locale_i18n::Normalize(system_locale);
  }
  // When nothing usable came from the system locale, the first preferred language is used.
  if (locale.empty() && !preferred.empty()) locale = preferred.front();

  platform::Region region;
  region.Locale = locale;
  // A system weekday outside 0..6 is replaced by the locale's own, or by 1 when there is no locale
  // at all.
  region.FirstWeekday = first_weekday >= 0 && first_weekday <= 6 ? first_weekday
                        : locale.empty()                         ? 1
                                                                 : locale_i18n::FirstWeekday(locale);
  // Only 12 and 24 are taken from the system. Any other hour cycle comes from the locale, or is 24
  // without one.
  region.HourCycle = hour_cycle == 12 || hour_cycle == 24 ? hour_cycle
                     : locale.empty()                     ? 24
                                                          : locale_i18n::HourCycle(locale);
  return region;
}

std::vector<std::string> WebLanguages(std::string_view shown, const std::vector<std::string>& preferred) {
  std::vector<std::string> out;
  // Keeps the first spelling of each tag: shown "en-US" with preferred {"en-us", "fr"} gives
  // {"en-US", "fr"}.
  auto add = [&](std::string_view tag) {
    for (const auto& have : out)
      if (EqualFold(have, tag)) return;
    out.emplace_back(tag);
  };
  add(shown);
  for (const auto& tag : preferred) add(tag);
  return out;
}

bool IsRightToLeft(std::string_view tag) { return locale_i18n::Direction(tag); }

std::vector<std::string> NormalizeLanguages(const std::vector<std::string>& tags) {
  std::vector<std::string> out;
  for (const auto& tag : tags) {
    std::string norm = locale_i18n::Normalize(tag);
    // Tags that normalize to nothing are dropped. Duplicates are compared exactly after
    // normalizing, and the first occurrence keeps its place.
    if (norm.empty()) continue;
    bool seen = false;
    for (const auto& have : out) seen = seen || have == norm;
    if (!seen) out.push_back(std::move(norm));
  }
  return out;
}

// ---- LocaleState ----

LocaleState::LocaleState(Application& app) : app_(app) {}

void LocaleState::SetAppLanguages(std::vector<std::string> langs) {
  std::lock_guard lock(mu_);
  configured_ = std::move(langs);
}

std::vector<std::string> LocaleState::AppLanguages() {
  {
    std::lock_guard lock(mu_);
    // A copy is returned, so callers use it outside the lock.
    if (!configured_.empty()) return configured_;
  }
  // With nothing configured, the languages the catalog declares are used, then "en" as the last
  // resort.
  std::vector<std::string> declared = i18n::Languages();
  if (!declared.empty()) return declared;
  return {"en"};
}

std::string LocaleState::SavedLocale() {
  // The backend's saved locale comes first, then the "locale" file in the userData folder. Any
  // failure answers empty.
  if (auto saved = app_.Backend().App().SavedLocale()) return std::string(AsciiTrim(*saved));
  auto folder = app_.Path("userData");
  if (!folder.ok()) return {};
  auto text = ReadAppFile(TextOf(PathOf(*folder) / "locale"));
  if (!text.ok()) return {};
  return std::string(AsciiTrim(*text));
}

std::string LocaleState::Requested() {
  {
    std::lock_guard lock(mu_);
    if (requested_read_) return requested_;
  }
  // Read outside the lock: the saved locale may ask the backend and the disk.
  std::string env(AsciiTrim(GetEnv("WISP_LOCALE")));
  // WISP_LOCALE, when set, overrides the saved locale.
  std::string tag = locale_i18n::Normalize(env.empty() ? SavedLocale() : env);
  std::lock_guard lock(mu_);
  // Another thread may have finished the read while this one worked. Its value is kept, so every
  // caller sees the same tag until Start clears the flag.
  if (!requested_read_) {
    requested_ = std::move(tag);
    requested_read_ = true;
  }
  return requested_;
}

std::string LocaleState::Current() {
  if (auto shown = Shown()) return shown->locale;
  bool running;
  {
    std::lock_guard lock(app_.mu_);
    running = app_.running_;
  }
  // While the application runs, or when already on the UI thread, the UI thread is asked to
  // compute the locale without notifying, and the cache is read again.
  if (running || app_.Loop().IsMainThread()) {
    app_.Loop().OnMain([this] {
      if (!Shown()) Update(false);
    });
    if (auto shown = Shown()) return shown->locale;
  }
  // If nothing is cached yet, WISP_LOCALE alone is resolved against the application's languages,
  // without the saved locale or the system preferences.
  return ResolveLocale(locale_i18n::Normalize(AsciiTrim(GetEnv("WISP_LOCALE"))), {}, AppLanguages());
}

bool LocaleState::RightToLeft() {
  // WISP_DIRECTION set to "ltr" or "rtl" forces the direction; any other value leaves it to the
  // shown locale.
  std::string forced = GetEnv("WISP_DIRECTION");
  if (forced == "ltr") return false;
  if (forced == "rtl") return true;
  auto shown = Shown();
  return locale_i18n::Direction(shown ? shown->locale : Current());
}

void LocaleState::PublishTexts(const std::string& locale) {
  platform::StoreTexts(locale_i18n::FrameworkTexts(locale));
}

void LocaleState::Update(bool notify) {
  WISP_DCHECK_ON_UI_THREAD(app_.Loop());
  std::string requested = Requested();
  platform::AppController& controller = app_.Backend().App();
  std::vector<std::string> preferred = NormalizeLanguages(controller.PreferredLanguages());
  std::vector<std::string> langs = AppLanguages();
  std::string locale = ResolveLocale(requested, preferred, langs);
  platform::Region system = controller.Region();
  platform::Region region = RegionOf(system.Locale, system.FirstWeekday, system.HourCycle, preferred);

  // The new state is built whole and exchanged in one step, so readers on other threads see either
  // the old ShownLocale or the new one.
  auto next = std::make_shared<const ShownLocale>(ShownLocale{locale, preferred, region});
  std::shared_ptr<const ShownLocale> prev = shown_.exchange(next);
  bool locale_changed = !prev || prev->locale != locale;
  if (locale_changed) PublishTexts(locale);
  // On the first computation, texts are published but nothing is announced; Start tells the
  // backend and the observers.
  if (!prev) return;

  // The backend hears of new web languages only after the application is initialized, and only
  // when the locale or the preferred list changed.
  if ((locale_changed || prev->preferred != preferred) && app_.initialized_) {
    controller.SetLanguages(WebLanguages(locale, preferred), RightToLeft());
  }
  bool region_changed = !SameRegion(prev->region, region);
  if (!notify || (!locale_changed && !region_changed)) return;

  // Windows are told first, then the process-wide observers, then the application's own locale
  // listeners. A region change alone fires only on_region_.
  if (app_.windows_) app_.windows_->LocaleChanged(locale_changed);
  if (locale_changed) {
    Observers().Fire(locale);
    on_locale_.Fire(locale);
  }
  if (region_changed) on_region_.Fire(region);
}

void LocaleState::Start() {
  WISP_DCHECK_ON_UI_THREAD(app_.Loop());
  {
    std::lock_guard lock(mu_);
    // Clears the cached request so WISP_LOCALE and the saved locale are read afresh.
    requested_read_ = false;
  }
  locale_i18n::SetLocaleFunc(&CurrentLocale);
  Update(false);
  // Update has just stored a value, so shown is not null here.
  auto shown = Shown();
  app_.Backend().App().SetLanguages(WebLanguages(shown->locale, shown->preferred), RightToLeft());
  // Only the process-wide observers are told at start; on_locale_ fires on later changes only.
  Observers().Fire(shown->locale);
  WarnUntranslated();
}

void LocaleState::WarnUntranslated() {
  for (const auto& lang : AppLanguages()) {
    std::string match = locale_i18n::Match({lang}, kFrameworkTranslations);
    // Skips languages with no framework translation at all, and those whose translation package is
    // linked in.
    if (match.empty() || locale_i18n::FrameworkHasLanguage(match)) continue;
    std::fprintf(stderr,
                 "wisp: the application offers %s, but the framework's own strings stay English for it: "
                 "link in the framework's locale package for %s (as the generator of application catalogs "
                 "does), or translate them with keys \"wisp.\" + key in the application's catalog\n",
                 lang.c_str(), match.c_str());
  }
}

// ---- Entry points ----

std::string CurrentLocale() { return App().Locale().Current(); }

bool AppRightToLeft() { return App().Locale().RightToLeft(); }

void StartLocale() { App().Locale().Start(); }

void UpdateLocale(bool notify) { App().Locale().Update(notify); }

// Observers are process-wide: they are fired by Start as well as by later locale changes.
Remover AddLocaleObserver(std::function<void(const std::string&)> fn) { return Observers().Add(std::move(fn)); }

}  // namespace wisp
