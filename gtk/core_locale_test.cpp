// The core's locale on the GTK backend, end to end under Xvfb: the language
// the system prefers (GLib reads LANGUAGE) picks the shown locale, a page is
// told it, and after a system change the page receives "wisp:locale".

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/random.h"
#include "core/app/app.h"
#include "core/app/paths.h"
#include "core/scheme/scheme_serve.h"
#include "core/window/window.h"
#include "gtk/gtk_backend.h"
#include "testing/remove_tree.h"
#include "testing/watchdog.h"

namespace wisp {
namespace {

TEST(GtkCoreLocale, APageHearsTheLocaleChange) {
  testing::Watchdog watchdog("the locale change on GTK");
  setenv("LANGUAGE", "de_DE", 1);
  auto folder = std::filesystem::temp_directory_path() / ("wisp-gtk-locale-" + RandomBase32(10).ValueOr("x"));
  std::filesystem::create_directories(folder / "logs");
  auto app = std::make_unique<Application>([] { return gtk::NewBackend(); });
  app->SetName("WispLocaleTest");
  app->SetPath("logs", TextOf(folder / "logs"));
  app->SetPath("userData", TextOf(folder));
  app->SetForceStopDelay(std::chrono::milliseconds(0));
  app->SetCrashLogEnabled(false);
  app->SetLanguages({"en", "de", "ar"});
  SetAppForTesting(app.get());

  // The page reports the locale it started with; the test then changes the
  // system's language, and the page leaves for a URL naming what it was told.
  const std::string page =
      "<!doctype html><script>"
      "wisp.on('wisp:locale', p => { if (p.locale !== 'de') location.href = '/changed?' + p.locale + '-' + p.dir; });"
      "fetch('/ready?' + wisp.locale + '-' + wisp.dir);"
      "</script>";
  std::vector<std::string> ready;
  ProtocolModule::Get().Handle("wisptest", [&](ResponseWriter& w, const HttpRequest& r) {
    w.Header()["Content-Type"] = {"text/html; charset=utf-8"};
    if (r.request_uri.starts_with("/ready")) {
      std::string seen = r.request_uri;
      App().Loop().Post([&ready, seen] {
        ready.push_back(seen);
        setenv("LANGUAGE", "ar_EG", 1);
        App().Handler().LocaleChanged();
      });
    }
    (void)w.Write(r.request_uri == "/" ? page : std::string());
  });
  std::vector<std::string> shown;
  app->WhenReady([&] {
    WindowOptions options;
    options.URL = "wisptest://localhost/";
    NewWindow(options)->Page()->OnDidNavigate([&](const std::string& url) {
      shown.push_back(url);
      if (url.find("/changed") != std::string::npos) App().Quit();
    });
  });
  ASSERT_TRUE(app->Run().ok());
  EXPECT_EQ(ready, std::vector<std::string>{"/ready?de-ltr"});
  EXPECT_EQ(shown, (std::vector<std::string>{"wisptest://localhost/", "wisptest://localhost/changed?ar-rtl"}));
  EXPECT_EQ(CurrentLocale(), "ar");

  ProtocolModule::Get().Remove("wisptest");
  SetAppForTesting(nullptr);
  app.reset();
  unsetenv("LANGUAGE");
  testing::RemoveScratchFolder(folder);
}

}  // namespace
}  // namespace wisp
