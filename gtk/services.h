#pragma once
// The services the GTK backend offers besides windows: the preferred languages
// (AppController), the displays and cursor (Screen), opening links in the user's
// default handler (Shell) and the theme preferences (Theme). What they do not
// override answers the unsupported error or a zero value.
//
// UI thread (they read GDK and GTK state).

#include <string>
#include <vector>

#include "platform/base_backend.h"

namespace wisp::gtk {

class GtkAppController final : public platform::BaseAppController {
 public:
  std::vector<std::string> PreferredLanguages() override;
  platform::Region Region() override;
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

}  // namespace wisp::gtk
