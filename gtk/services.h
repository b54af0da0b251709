#pragma once
// The services the GTK backend offers besides windows: the preferred languages
// (AppController), the displays and cursor (Screen), opening links in the user's
// default handler (Shell) and the theme preferences (Theme). What they do not
// override answers the unsupported error or a zero value.
//
// UI thread (they read GDK and GTK state).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base_backend.h"

namespace wisp::gtk {

class GtkAppController final : public platform::BaseAppController {
 public:
  std::vector<std::string> PreferredLanguages() override;
  // The LC_ALL, else LC_TIME, else LANG locale, with its first weekday and clock
  // when the C library has that locale installed (unknowns are left to the
  // core, which takes them from the locale's CLDR data).
  platform::Region Region() override;
  // Hands the list to WebKit (navigator.languages, Accept-Language); nothing
  // happens when it equals the list applied last.
  void SetLanguages(const std::vector<std::string>& tags, bool right_to_left) override;

 private:
  std::vector<std::string> applied_;
  bool applied_once_ = false;
};

class GtkScreen final : public platform::BaseScreen {
 public:
  platform::Point CursorPoint() override;
  std::vector<platform::Display> Displays() override;
};

class GtkShell final : public platform::BaseShell {
 public:
  // Hands the URL to the desktop's default handler for its scheme (GIO), never
  // through a command shell.
  Status OpenExternal(const std::string& url) override;
};

class GtkTheme final : public platform::BaseTheme {
 public:
  bool IsDark() override;
  platform::Preferences Preferences() override;
  void SetSource(const std::string& source) override;
  std::string UIFont() override;
};

// Turns a POSIX locale name ("zh_TW.UTF-8", "sr_RS@latin") into a language tag
// ("zh-TW", "sr-RS"); empty for "C" and "POSIX". Exposed for tests.
std::string TagOfLocale(const std::string& locale);

// The first weekday (0 Sunday … 6 Saturday) from glibc's week data: the date of
// the week's origin (_NL_TIME_WEEK_1STDAY, 19971130 a Sunday, 19971201 a
// Monday) and the 1-based first weekday counted from it
// (_NL_TIME_FIRST_WEEKDAY); -1 for an origin it does not know.
int64_t FirstWeekdayOf(unsigned week_origin, int first_weekday);
// 12 or 24 from a strftime time format ("%I:%M:%S %p", "%H:%M:%S"); 0 when the
// format shows no hour.
int64_t HourCycleOfFormat(const std::string& format);

}  // namespace wisp::gtk
