// Locale resolution: the pure rules as tables, then the tracking on the fake
// backend from start through system changes.

#include "core/app/locale.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/env.h"
#include "base/file_tree.h"
#include "core/app/app.h"
#include "core/app/locale_i18n.h"
#include "i18n/catalog.h"
#include "platform/texts.h"
#include "testing/app_fixture.h"
#include "testing/watchdog.h"

namespace wisp {
namespace {

using Tags = std::vector<std::string>;
using testing::TestApp;
using testing::Watchdog;

// Sets or clears one variable for the life of the guard.
class EnvGuard {
 public:
  // A null value unsets the variable instead of setting it, so a table row can use nullptr to mean
  // "not set".
  EnvGuard(const char* name, const char* value) : name_(name) {
    if (value) {
      SetEnv(name, value);
    } else {
      UnsetEnv(name);
    }
  }
  // The destructor always unsets rather than restoring an earlier value, so a variable that was
  // set before the guard is gone afterwards.
  ~EnvGuard() { UnsetEnv(name_); }

 private:
  const char* name_;
};

// Each row traces one rule. With nothing requested, the preferences are matched in order against
// the application's languages, so {"ja", "de-CH"} over {"en", "de"} skips ja and yields de. A
// request is tried first but gives way when it matches nothing.
TEST(Locale, ResolveLocale) {
  const struct {
    const char* requested;
    Tags preferred;
    Tags app;
    const char* want;
  } cases[] = {
      {"", {"de-AT"}, {"en", "de"}, "de"},
      {"", {"ja", "de-CH"}, {"en", "de"}, "de"},         // the first preference that matches
      {"fr", {"de-AT"}, {"en", "de"}, "de"},             // a request nobody serves gives way
      {"de", {"en-US"}, {"en", "de"}, "de"},             // a request that matches wins
      {"en-XA", {"de-AT"}, {"en", "de"}, "en-XA"},       // pseudo locales as they are
      {"ar-XB", {}, {"en"}, "ar-XB"},
      {"", {"ja"}, {"de", "en"}, "de"},                  // nothing matches: the first language
      {"", {}, {"en"}, "en"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResolveLocale(c.requested, c.preferred, c.app), c.want) << c.requested << " " << c.preferred.size();
  }
}

// The rows trace the @rg= override: its leading two letters, upper-cased, replace the region
// ("en-US@rg=gbzzzz" gives en-GB) or are appended when there is none, and a value too short leaves
// the locale alone. A -1 expectation defers to the locale's own data instead of fixing a number.
TEST(Locale, RegionOf) {
  const struct {
    const char* system;
    int64_t weekday, hours;
    Tags preferred;
    const char* locale;
    int64_t want_weekday, want_hours;  // -1: the locale's own data
  } cases[] = {
      {"en-US@rg=gbzzzz", 0, 12, {}, "en-GB", 0, 12},
      {"en_US.UTF-8@rg=GBzzzz;x=y", 1, 24, {}, "en-GB", 1, 24},
      {"en@rg=uszzzz", 0, 12, {}, "en-US", 0, 12},        // no region to replace: appended
      {"de-DE@rg=a", 1, 24, {}, "de-DE", 1, 24},          // too short to override
      {"sr_RS@latin", 1, 24, {}, "sr-Latn-RS", 1, 24},     // a script modifier stays one
      {"de-DE", 7, 0, {}, "de-DE", -1, -1},                // unknowns from the locale
      {"", -1, 5, {"fr-CA", "en"}, "fr-CA", -1, -1},       // no system locale: the first preference
  };
  for (const auto& c : cases) {
    platform::Region r = RegionOf(c.system, c.weekday, c.hours, c.preferred);
    EXPECT_EQ(r.Locale, c.locale) << c.system;
    // Out-of-range inputs (weekday 7, hour cycle 0 or 5) count as unknown, so the expected value
    // is computed from locale_i18n for the resolved locale.
    EXPECT_EQ(r.FirstWeekday, c.want_weekday < 0 ? locale_i18n::FirstWeekday(c.locale) : c.want_weekday) << c.system;
    EXPECT_EQ(r.HourCycle, c.want_hours < 0 ? locale_i18n::HourCycle(c.locale) : c.want_hours) << c.system;
  }
  // Nothing at all: Monday and the 24-hour clock.
  platform::Region none = RegionOf("", 9, 0, {});
  EXPECT_EQ(none.Locale, "");
  EXPECT_EQ(none.FirstWeekday, 1);
  EXPECT_EQ(none.HourCycle, 24);
}

TEST(Locale, WebLanguagesAndNormalizedPreferences) {
  // The shown tag leads. "DE" is dropped as a case-insensitive repeat of "de", while "de-AT" is a
  // distinct tag and is kept.
  EXPECT_EQ(WebLanguages("de", {"de-AT", "DE", "en"}), (Tags{"de", "de-AT", "en"}));
  EXPECT_EQ(WebLanguages("en-XA", {}), (Tags{"en-XA"}));
  // zh_TW.UTF-8 normalizes to zh-TW, the empty tag and "C" are dropped because they name no
  // language, and zh-tw then goes as a duplicate of zh-TW.
  EXPECT_EQ(NormalizeLanguages({"zh_TW.UTF-8", "", "C", "zh-tw", "en"}), (Tags{"zh-TW", "en"}));
}

TEST(Locale, RightToLeftTags) {
  // Direction follows the script, stated or most likely: pa-PK is right to left while plain pa is
  // not, because the region changes the likely script, and ks-Deva is left to right because its
  // script is given.
  const std::pair<const char*, bool> cases[] = {
      {"ar", true},     {"he", true},      {"fa", true},   {"ur", true},      {"az-Arab", true}, {"ar-XB", true},
      {"ar_EG", true},  {"pa-PK", true},   {"yi", true},   {"ks-Deva", false}, {"en", false},    {"", false},
      {"en-XA", false}, {"az", false},     {"pa", false},  {"sr-Latn", false}, {"zh-Hant", false},
  };
  for (const auto& [tag, rtl] : cases) EXPECT_EQ(IsRightToLeft(tag), rtl) << tag;
}

// Records what the window registry is told.
class RecordingRegistry : public WindowRegistrySeam {
 public:
  // One entry per LocaleChanged call, holding its flag, so a test can tell a region-only change
  // (false) from a change of the shown locale (true).
  std::vector<bool> locale_calls;
  size_t OpenCount() override { return 0; }
  bool CloseAllAsking() override { return true; }
  void DestroyAll() override {}
  void ThemeChanged() override {}
  void LocaleChanged(bool locale_changed) override { locale_calls.push_back(locale_changed); }
};

// Runs `app` until `body` has run once ready, then quits.
void RunReady(TestApp& app, std::function<void()> body) {
  // Quitting inside the ready callback makes Run return right after body, so body's checks run
  // while the loop is live and the caller's later checks see the finished state.
  app->WhenReady([&app, body = std::move(body)] {
    body();
    app->Quit();
  });
  // An ASSERT in a void helper returns only from the helper; the calling test keeps running after
  // a failed Run.
  ASSERT_TRUE(app->Run().ok());
}

// The rows trace the precedence: WISP_LOCALE, trimmed as " ar-XB " shows, beats the backend's
// saved locale, which beats the userData "locale" file, which beats the system preferences. A
// WISP_DIRECTION of ltr or rtl overrides the direction of whatever locale is shown.
TEST(Locale, StartResolvesFromTheEnvironmentTheSavedChoiceAndTheSystem) {
  Watchdog watchdog("locale start");
  const struct {
    const char* name;
    Tags app_languages;
    Tags preferred;
    const char* env_locale;
    const char* env_direction;
    std::optional<std::string> backend_saved;
    const char* file;  // content of "locale" in userData, or none
    const char* want;
    bool want_rtl;
  } cases[] = {
      {"nothing configured", {}, {"de-AT", "fr"}, nullptr, nullptr, {}, nullptr, "en", false},
      {"system preference", {"en", "de"}, {"de-AT"}, nullptr, nullptr, {}, nullptr, "de", false},
      {"pseudo en-XA", {"en", "de"}, {"de-AT"}, "en-XA", nullptr, {}, nullptr, "en-XA", false},
      {"pseudo ar-XB", {"en", "de"}, {"de-AT"}, " ar-XB ", nullptr, {}, nullptr, "ar-XB", true},
      {"direction forced", {"en", "de"}, {"de-AT"}, "ar-XB", "ltr", {}, nullptr, "ar-XB", false},
      {"direction forced rtl", {"en", "de"}, {}, nullptr, "rtl", {}, nullptr, "en", true},
      {"saved file", {"en", "de"}, {"en-US"}, nullptr, nullptr, {}, "  de\n", "de", false},
      {"backend's saved locale first", {"en", "de", "fr"}, {"en-US"}, nullptr, nullptr, "fr", "de", "fr", false},
      {"environment over saved", {"en", "de", "fr"}, {"en-US"}, "de", nullptr, "fr", "fr", "de", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EnvGuard locale("WISP_LOCALE", c.env_locale);
    EnvGuard direction("WISP_DIRECTION", c.env_direction);
    TestApp app;
    app->SetLanguages(c.app_languages);
    app.fake().Controller().languages = c.preferred;
    app.fake().Controller().saved_locale = c.backend_saved;
    // The file content is written with surrounding whitespace ("  de\n"), which the start must
    // trim to find de.
    if (c.file) std::ofstream(app.folder() / "locale") << c.file;
    std::vector<std::string> relabels;
    // Registered before Run, so the single relabel made at start is recorded.
    Remover remove = AddLocaleObserver([&](const std::string& tag) { relabels.push_back(tag); });
    RunReady(app, [&] {
      EXPECT_EQ(CurrentLocale(), c.want);
      EXPECT_EQ(AppRightToLeft(), c.want_rtl);
    });
    // Removed before the checks, so nothing registered by this row outlives its application.
    remove();
    EXPECT_EQ(relabels, (Tags{c.want})) << "the menus are relabelled once at start";
    const auto& calls = app.fake().Controller().languages_calls;
    // The start applies the languages once, with the web list built from the shown tag followed by
    // the normalized preferences.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].tags, WebLanguages(c.want, NormalizeLanguages(c.preferred)));
    EXPECT_EQ(calls[0].right_to_left, c.want_rtl);
  }
}

// Before Run and off the UI thread, only WISP_LOCALE is resolved: de-CH matches de among the
// application's languages, the system's en-US is never consulted, and no state is published.
TEST(Locale, CurrentLocaleBeforeStartResolvesTheEnvironmentOnly) {
  EnvGuard locale("WISP_LOCALE", "de-CH");
  TestApp app;
  app->SetLanguages({"en", "de"});
  app.fake().Controller().languages = {"en-US"};
  std::string seen;
  // A separate thread, so Current cannot take the UI-thread path that computes the full state.
  std::thread worker([&] { seen = CurrentLocale(); });
  worker.join();
  EXPECT_EQ(seen, "de");
  EXPECT_EQ(app->Locale().Shown(), nullptr) << "a worker before Run computes nothing from the system";
}

// System changes arrive as the backend's LocaleChanged; each case starts from
// German (Germany) and changes what the system reports.
TEST(Locale, SystemChangesTellOnlyWhatChanged) {
  Watchdog watchdog("locale changes");
  const platform::Region german{"de-DE", 1, 24};
  // Each row states which notifications a change must cause: a new region fires only the region
  // listeners and tells the registry false; a new shown locale fires the locale listeners, tells
  // the registry true and reapplies the languages; a reordering that keeps de still reapplies them
  // because the web list changes; no change does nothing.
  const struct {
    const char* name;
    Tags preferred;
    platform::Region region;
    const char* want_locale;
    bool locale_fired, region_fired;
    std::vector<bool> registry;  // what the window registry was told
    size_t languages_calls;      // SetLanguages calls after the start
  } cases[] = {
      {"region only", {"de-DE"}, {"en-US", 0, 12}, "de", false, true, {false}, 0},
      {"language only", {"en-US"}, german, "en", true, false, {true}, 1},
      {"preference order only", {"de-DE", "en-US"}, german, "de", false, false, {}, 1},
      {"nothing", {"de-DE"}, german, "de", false, false, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EnvGuard locale("WISP_LOCALE", nullptr);
    TestApp app;
    RecordingRegistry registry;
    app->SetWindowRegistry(&registry);
    app->SetLanguages({"en", "de"});
    auto& controller = app.fake().Controller();
    controller.languages = {"de-DE"};
    controller.region = german;
    std::vector<std::string> relabels, locales;
    std::vector<platform::Region> regions;
    Remover remove = AddLocaleObserver([&](const std::string& tag) { relabels.push_back(tag); });
    app->OnLocaleChanged([&](const std::string& tag) { locales.push_back(tag); });
    app->OnRegionChanged([&](const platform::Region& r) { regions.push_back(r); });
    RunReady(app, [&] {
      EXPECT_EQ(CurrentLocale(), "de");
      controller.languages = c.preferred;
      controller.region = c.region;
      // The backend's callback only posts the update, so the locale is unchanged right after it;
      // the check below is posted behind that update on the same queue and so runs after it.
      app.fake().Handler()->LocaleChanged();
      EXPECT_EQ(CurrentLocale(), "de") << "the update is posted, not run inline";
      app->Loop().Post([&] { EXPECT_EQ(CurrentLocale(), c.want_locale); });
    });
    remove();
    EXPECT_EQ(CurrentLocale(), c.want_locale);
    EXPECT_EQ(registry.locale_calls, c.registry);
    EXPECT_EQ(locales, c.locale_fired ? Tags{c.want_locale} : Tags{});
    // One relabel comes from the start; a second only when the shown locale changed.
    EXPECT_EQ(relabels.size(), c.locale_fired ? 2u : 1u);
    ASSERT_EQ(regions.size(), c.region_fired ? 1u : 0u);
    if (c.region_fired) {
      EXPECT_EQ(regions[0].Locale, c.region.Locale);
      // The region rows expect Sunday and 12 hours, the values the controller reported, not the
      // locale's own data.
      EXPECT_EQ(regions[0].FirstWeekday, 0);
      EXPECT_EQ(regions[0].HourCycle, 12);
    }
    // The start always makes one call; the row counts only those caused by the change.
    EXPECT_EQ(controller.languages_calls.size(), 1 + c.languages_calls);
    if (c.languages_calls) {
      EXPECT_EQ(controller.languages_calls.back().tags, WebLanguages(c.want_locale, c.preferred));
    }
    // Detached before the registry local goes out of scope at the end of the iteration.
    app->SetWindowRegistry(nullptr);
  }
}

TEST(Locale, TextsArePublishedFromTheShownLocale) {
  // Clearing the stored texts first makes the has_value check prove that this start published
  // them.
  platform::StoreTexts(std::nullopt);
  TestApp app;
  RunReady(app, [] {});
  auto texts = platform::LoadTexts();
  ASSERT_TRUE(texts.has_value()) << "the start publishes the native dialog words";
  EXPECT_EQ(*texts, platform::DefaultTexts()) << "the framework catalog's English is the contract's";
  platform::StoreTexts(std::nullopt);
}

TEST(Locale, StartWarnsWhereTheFrameworksStringsStayEnglish) {
  TestApp app;
  // The log must name ja and zh-TW as offered by the application, pointing zh-TW at the zh-Hant
  // package, and must say nothing for en and de.
  app->SetLanguages({"en", "ja", "zh-TW", "de"});
  ::testing::internal::CaptureStderr();
  RunReady(app, [] {});
  std::string log = ::testing::internal::GetCapturedStderr();
  const struct {
    const char* app_language;
    const char* framework_language;  // none: no warning
  } cases[] = {{"ja", "ja"}, {"zh-TW", "zh-Hant"}, {"en", nullptr}, {"de", nullptr}};
  for (const auto& c : cases) {
    bool warned = log.find("offers " + std::string(c.app_language) + ",") != std::string::npos;
    EXPECT_EQ(warned, c.framework_language != nullptr) << c.app_language << "\n" << log;
    if (c.framework_language) {
      EXPECT_NE(log.find("locale package for " + std::string(c.framework_language) + " "), std::string::npos) << log;
    }
  }
  // The warning also shows the "wisp." + key form, the way an application catalog supplies
  // framework strings, as the next test does with wisp.ok.
  EXPECT_NE(log.find("\"wisp.\" + key"), std::string::npos) << log;
}

// Last in this file: registering a catalog declares its languages for the rest
// of the process.
TEST(Locale, TextsFollowTheLocaleThroughTheApplicationsOverrides) {
  // de.json overrides two framework strings under the wisp. prefix; Cancel is absent, so it keeps
  // the framework's English.
  static const EmbeddedFile files[] = {
      {"en.json", "{}"},
      {"de.json", R"({"wisp.ok": "Jawohl", "wisp.menuAbout": "Über {app}"})"},
  };
  auto catalog = i18n::NewCatalog(FileTree(files), "en");
  ASSERT_TRUE(catalog.ok());
  // Registering declares en and de, which serve as the application's languages because none are
  // configured here.
  i18n::RegisterCatalog(*catalog);
  EnvGuard locale("WISP_LOCALE", nullptr);
  TestApp app;
  auto& controller = app.fake().Controller();
  controller.languages = {"de-AT"};
  RunReady(app, [&] {
    EXPECT_EQ(CurrentLocale(), "de") << "the declared languages serve as the application's";
    EXPECT_EQ(i18n::CurrentLocale(), "de") << "the localization layer asks the application";
    auto texts = platform::LoadTexts();
    ASSERT_TRUE(texts.has_value());
    EXPECT_EQ(texts->OK, "Jawohl");
    // The {app} argument formats to a NUL, so the About text ends in one after "Über ".
    EXPECT_EQ(texts->About, std::string("\xC3\x9C" "ber ") + '\0');
    EXPECT_EQ(texts->Cancel, "Cancel");

    controller.languages = {"en-GB"};
    app.fake().Handler()->LocaleChanged();
    // Posted after the update that LocaleChanged queued, so it runs once en-GB has resolved to en
    // and the English texts have been published again.
    app->Loop().Post([] {
      EXPECT_EQ(CurrentLocale(), "en");
      EXPECT_EQ(platform::LoadTexts()->OK, "OK");
    });
  });
  // The catalog is unregistered and the stored texts cleared, so neither carries into the tests
  // that run after this one.
  i18n::UnregisterCatalog(**catalog);
  platform::StoreTexts(std::nullopt);
}

}  // namespace
}  // namespace wisp
