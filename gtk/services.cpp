/*
 * Answers the core's questions about the desktop from GLib's language list, the C library's locale
 * data, GDK and GtkSettings, and pushes language and theme choices back into WebKit and GTK.
 * TagOfLocale, FirstWeekdayOf and HourCycleOfFormat are pure helpers fed by PreferredLanguages and
 * Region. GtkAppController keeps the last list it gave WebKit's default context, so that repeating
 * a call does nothing. Screen and theme queries read the default display or settings on each call
 * and fall back to zero, empty or a given value when there are none.
 */
#include "gtk/services.h"

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <langinfo.h>
#include <locale.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdlib>

#include "base/quote.h"

namespace wisp::gtk {

// Cuts the name at the first '.' or '@' and turns '_' into '-': "sr_RS@latin" becomes "sr_RS" and
// then "sr-RS", while "C.UTF-8" cuts to "C" and gives an empty tag.
std::string TagOfLocale(const std::string& locale) {
  std::string name = locale.substr(0, locale.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX") return {};
  std::replace(name.begin(), name.end(), '_', '-');
  return name;
}

std::vector<std::string> GtkAppController::PreferredLanguages() {
  // GLib lists every variant of each configured locale ("zh_TW.UTF-8", "zh_TW",
  // "zh.UTF-8", "zh", "C"); keep each tag once, in order.
  std::vector<std::string> tags;
  // For "zh_TW.UTF-8", "zh_TW", "zh.UTF-8", "zh", "C" the result is {"zh-TW", "zh"}, because the
  // encoded and plain forms collapse to one tag and "C" gives none.
  for (const gchar* const* name = g_get_language_names(); name && *name; ++name) {
    std::string tag = TagOfLocale(*name);
    if (!tag.empty() && std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(tag);
  }
  return tags;
}

int64_t FirstWeekdayOf(unsigned week_origin, int first_weekday) {
  int origin;
  if (week_origin == 19971130) {
    origin = 0;
  } else if (week_origin == 19971201) {
    origin = 1;
  } else {
    return -1;
  }
  // The 1..7 check keeps the result in 0..6. A Monday origin (1) with first_weekday 1 gives (1 + 1
  // - 1) % 7 = 1, Monday, and a Sunday origin (0) with first_weekday 2 gives the same.
  if (first_weekday < 1 || first_weekday > 7) return -1;
  return (origin + first_weekday - 1) % 7;
}

int64_t HourCycleOfFormat(const std::string& format) {
  // Reads each conversion as '%', then any flags or E/O modifiers, then the letter, and the first
  // hour letter decides. For "%-I:%M" the '-' is skipped and 'I' answers 12. %T and %R show %H,
  // and %r shows the 12-hour clock.
  for (size_t i = 0; i + 1 < format.size(); ++i) {
    if (format[i] != '%') continue;
    size_t at = i + 1;
    while (at < format.size() && (format[at] == 'E' || format[at] == 'O' || format[at] == '-' ||
                                  format[at] == '_' || format[at] == '0' || format[at] == '^' || format[at] == '#'))
      ++at;
    if (at >= format.size()) break;
    switch (format[at]) {
      case 'H': case 'k': case 'T': case 'R': return 24;
      case 'I': case 'l': case 'r': return 12;
      case '%': break;
      default: break;
    }
    // Jumping past the conversion consumes a "%%" pair, so in "%%H" the loop's ++i lands on an 'H'
    // that follows no '%' and the answer is 0.
    i = at;
  }
  return 0;
}

platform::Region GtkAppController::Region() {
  platform::Region region;
  region.FirstWeekday = -1;
  std::string name;
  // The first non-empty variable wins: with LC_ALL=fr_FR and LANG=en_US the name is fr_FR.
  for (const char* var : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = std::getenv(var);
    if (value && *value) {
      name = value;
      break;
    }
  }
  // C, POSIX and C.* names return with no Locale and FirstWeekday -1, which leaves both to the
  // core.
  if (name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0) return region;
  // The name goes to the core whole: it normalizes it and reads an "@rg=" override.
  region.Locale = name;
  // Ask the C library about that locale without touching the process's own.
  locale_t loc = newlocale(LC_TIME_MASK, name.c_str(), static_cast<locale_t>(0));
  // A locale the C library lacks fails here, so Locale stays set while FirstWeekday stays -1.
  if (loc == static_cast<locale_t>(0)) return region;
  union {
    const char* text;
    unsigned word;
  } origin;
  origin.text = nl_langinfo_l(_NL_TIME_WEEK_1STDAY, loc);
  const char* first = nl_langinfo_l(_NL_TIME_FIRST_WEEKDAY, loc);
  // The first weekday comes from the first byte of the string. The unsigned char cast keeps it
  // non-negative, and a null string passes 0, which FirstWeekdayOf turns into -1.
  region.FirstWeekday = FirstWeekdayOf(origin.word, first ? static_cast<unsigned char>(first[0]) : 0);
  const char* format = nl_langinfo_l(T_FMT, loc);
  region.HourCycle = HourCycleOfFormat(format ? format : "");
  // Freed only after both langinfo strings have been read, because those strings belong to loc.
  freelocale(loc);
  return region;
}

void GtkAppController::SetLanguages(const std::vector<std::string>& tags, bool) {
  // applied_once_ lets the first call through even with an empty list, which would otherwise equal
  // the empty applied_. The direction flag is ignored.
  if (applied_once_ && tags == applied_) return;
  applied_ = tags;
  applied_once_ = true;
  WebKitWebContext* context = webkit_web_context_get_default();
  if (!context) return;
  std::vector<const gchar*> list;
  for (const auto& tag : tags) list.push_back(tag.c_str());
  list.push_back(nullptr);
  webkit_web_context_set_preferred_languages(context, list.data());
}

platform::Point GtkScreen::CursorPoint() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return {};
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return {};
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  return {x, y};
}

std::vector<platform::Display> GtkScreen::Displays() {
  std::vector<platform::Display> displays;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return displays;
  int count = gdk_display_get_n_monitors(display);
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  for (int i = 0; i < count; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle bounds, work;
    gdk_monitor_get_geometry(monitor, &bounds);
    gdk_monitor_get_workarea(monitor, &work);
    platform::Display d;
    // The ID is the monitor index plus one, so no display gets ID 0.
    d.ID = i + 1;
    const char* model = gdk_monitor_get_model(monitor);
    d.Label = model ? model : "";
    d.Bounds = {bounds.x, bounds.y, bounds.width, bounds.height};
    d.WorkArea = {work.x, work.y, work.width, work.height};
    d.ScaleFactor = gdk_monitor_get_scale_factor(monitor);
    // Without a marked primary monitor (plain X servers), the first one is.
    d.Primary = primary ? monitor == primary : i == 0;
    displays.push_back(std::move(d));
  }
  return displays;
}

Status GtkShell::OpenExternal(const std::string& url) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
    std::string message = error ? error->message : "unknown error";
    g_clear_error(&error);
    return Errorf("wisp: cannot open {}: {}", GoQuote(url), message);
  }
  return {};
}

namespace {

std::string SettingString(const char* name) {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return {};
  gchar* value = nullptr;
  g_object_get(settings, name, &value, nullptr);
  std::string out = value ? value : "";
  g_free(value);
  return out;
}

bool SettingBool(const char* name, bool fallback) {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return fallback;
  gboolean value = fallback;
  g_object_get(settings, name, &value, nullptr);
  return value;
}

}  // namespace

bool GtkTheme::IsDark() {
  // The prefer-dark flag wins. Otherwise a theme name containing "dark" in any case, such as
  // "MyTheme-Dark", counts as dark.
  if (SettingBool("gtk-application-prefer-dark-theme", false)) return true;
  std::string theme = SettingString("gtk-theme-name");
  std::transform(theme.begin(), theme.end(), theme.begin(), [](unsigned char c) { return std::tolower(c); });
  return theme.find("dark") != std::string::npos;
}

platform::Preferences GtkTheme::Preferences() {
  platform::Preferences prefs;
  prefs.ReduceMotion = !SettingBool("gtk-enable-animations", true);
  std::string theme = SettingString("gtk-theme-name");
  // Unlike the check in IsDark, this match is case-sensitive.
  prefs.HighContrast = theme.find("HighContrast") != std::string::npos;
  prefs.TextScale = 1;
  GtkSettings* settings = gtk_settings_get_default();
  if (settings) {
    gint dpi = 0;  // 1024ths of a dot per inch; -1 when unset
    g_object_get(settings, "gtk-xft-dpi", &dpi, nullptr);
    // A gtk-xft-dpi of 122880 is 120 dpi, giving 120 / 96 = 1.25. An unset or zero value keeps the
    // scale at 1.
    if (dpi > 0) prefs.TextScale = dpi / 1024.0 / 96.0;
  }
  return prefs;
}

void GtkTheme::SetSource(const std::string& source) {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return;
  // Any other source, such as an empty string, resets the property to its default instead of
  // forcing dark or light.
  if (source == "dark" || source == "light") {
    g_object_set(settings, "gtk-application-prefer-dark-theme", source == "dark", nullptr);
  } else {
    gtk_settings_reset_property(settings, "gtk-application-prefer-dark-theme");
  }
}

std::string GtkTheme::UIFont() { return SettingString("gtk-font-name"); }

}  // namespace wisp::gtk
