#pragma once
// The application's locale: the one language it shows at a time (the framework's
// own texts, the native dialog words, what pages are told and the text
// direction), and the user's regional format settings (first day of the week,
// 12- or 24-hour clock).
//
// The shown locale is decided from the application's languages (configured,
// else declared by its catalogs, else "en"), a requested locale (WISP_LOCALE,
// else the saved choice) and the user's preferred languages as the backend
// reports them. It is computed on the UI thread when the application starts
// and again whenever the backend reports that the system settings changed; the
// result is published whole and read without locks from any thread.
//
// EXAMPLE
//   App().SetLanguages({"en", "de"});
//   App().OnLocaleChanged([](const std::string& tag) { Relabel(tag); });
//   ... App().Run();               // starts the locale
//   CurrentLocale();               // "de" for a user who prefers de-AT
//
// Thread safety: the pure functions, `CurrentLocale`,
// `AppRightToLeft` and `LocaleState::Shown` may be called from any thread;
// `StartLocale`, `UpdateLocale` and the notifications run on the UI thread.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/listeners.h"
#include "platform/records.h"

namespace wisp {

class Application;

// The declared languages (the languages the application's registered catalogs
// bring) are the localization layer's: i18n::Declare and i18n::Languages.

// ---- Pure rules ----------------------------------------------------------------

// The shown locale for a requested tag (may be empty), the user's preferred
// languages and the application's languages (never empty): a requested pseudo
// locale as it is; else the best match of the requested tag followed by the
// preferred languages; else the first application language.
std::string ResolveLocale(std::string_view requested, const std::vector<std::string>& preferred,
                          const std::vector<std::string>& app_languages);

// The regional settings from what the system reports: its regional locale (a
// POSIX or BCP 47 name, possibly with an "@rg=" region override), the first
// weekday (0 Sunday … 6 Saturday, anything else unknown) and the hour cycle
// (12 or 24, anything else unknown). Unknowns come from the locale's own
// data; without a locale, the first preferred language stands in.
platform::Region RegionOf(std::string_view system_locale, int64_t first_weekday, int64_t hour_cycle,
                          const std::vector<std::string>& preferred);

// The languages web content announces: the shown locale, then the preferred
// languages, each only once (compared without regard to case).
std::vector<std::string> WebLanguages(std::string_view shown, const std::vector<std::string>& preferred);

// True when the tag is written right to left (its script, given or most likely;
// "ar-XB" is, "en-XA" is not).
bool IsRightToLeft(std::string_view tag);

// The backend's preferred languages normalized, without empty tags or
// duplicates, in the system's order.
std::vector<std::string> NormalizeLanguages(const std::vector<std::string>& tags);

// ---- The published state -------------------------------------------------------

struct ShownLocale {
  std::string locale;                  // the resolved tag
  std::vector<std::string> preferred;  // the system's preferred languages, normalized
  platform::Region region;
};

// The locale tracking of one application (its `Locale()`).
class LocaleState {
 public:
  explicit LocaleState(Application& app);
  LocaleState(const LocaleState&) = delete;
  LocaleState& operator=(const LocaleState&) = delete;

  // The languages the application configured; empty restores the declared ones.
  // Any thread; takes effect at the next update.
  void SetAppLanguages(std::vector<std::string> langs);
  // Configured, else declared, else "en". Never empty. Any thread.
  std::vector<std::string> AppLanguages();

  // The published state, or none before the first update. Any thread, no lock.
  std::shared_ptr<const ShownLocale> Shown() const { return shown_.load(); }

  // `currentLocale`: the shown locale; before the first update it is computed
  // (on the UI thread) when the application runs or the caller is the UI
  // thread, else resolved from WISP_LOCALE alone. Any thread.
  std::string Current();

  // True when the interface runs right to left: WISP_DIRECTION when it is
  // exactly "ltr" or "rtl", else the direction of the shown locale. Any thread.
  bool RightToLeft();

  // Run by Application::Run after the backend's Init: reads the requested
  // locale afresh, resolves, applies the languages to the backend, relabels
  // the menus and warns about framework strings that stay English. UI thread.
  void Start();
  // Recomputes the shown locale; with `notify`, tells pages, menus and
  // listeners what changed. UI thread.
  void Update(bool notify);

  Remover OnLocaleChanged(std::function<void(const std::string&)> fn) { return on_locale_.Add(std::move(fn)); }
  Remover OnRegionChanged(std::function<void(const platform::Region&)> fn) { return on_region_.Add(std::move(fn)); }

 private:
  std::string Requested();
  std::string SavedLocale();
  void PublishTexts(const std::string& locale);
  void WarnUntranslated();

  Application& app_;
  std::mutex mu_;  // guards the requested locale and the configured languages
  bool requested_read_ = false;
  std::string requested_;
  std::vector<std::string> configured_;
  std::atomic<std::shared_ptr<const ShownLocale>> shown_;
  Listeners<const std::string&> on_locale_;
  Listeners<const platform::Region&> on_region_;
};

// ---- Entry points on the process's application ------------------------------------

// `currentLocale` of App(); the function the localization layer asks for the
// locale to format in. Any thread.
std::string CurrentLocale();
// `appRightToLeft` of App(). Any thread.
bool AppRightToLeft();
// `startLocale` / `updateLocale` of App(). UI thread.
void StartLocale();
void UpdateLocale(bool notify);

// Locale observers: the layers above the application that must follow the
// shown locale (the menu model relabels its role items here). Called on the UI
// thread with the new locale once at start and after every change of the shown
// locale, before the application's locale listeners. Registration: any thread.
Remover AddLocaleObserver(std::function<void(const std::string&)> fn);

}  // namespace wisp
