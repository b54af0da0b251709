// What pages are told about the desktop: theme preferences, the locale's
// direction, the title-bar band, and files dropped on them.

#include "core/window/page_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "base/env.h"
#include "core/bridge/bridge.h"
#include "core/window/window.h"
#include "core/window/window_test_fakes.h"

namespace wisp {
namespace {

using testing::FakeNativeWindow;
using testing::WindowApp;

// The page says "dom-ready", so events reach it at once; what was sent so far
// is forgotten.
void PageReady(const std::shared_ptr<Window>& w, FakeNativeWindow& native) {
  // A message counts only when it is prefixed with the bridge's secret. Drain runs the tasks the
  // message posted before the record of sent scripts is cleared.
  native.handler->Message(w->BridgeOf()->Secret() + R"({"t":"dom-ready"})");
  App().Loop().Drain();
  native.scripts.clear();
}

// Drains first so that events posted to the UI loop have reached native.scripts, then returns
// everything sent and clears it.
std::string Sent(FakeNativeWindow& native) {
  App().Loop().Drain();
  std::string all;
  for (auto& s : native.scripts) all += s;
  native.scripts.clear();
  return all;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Sets WISP_DIRECTION, or removes it when `value` is none.
void SetDirection(const char* value) {
  if (value) {
    SetEnv("WISP_DIRECTION", value);
  } else {
    UnsetEnv("WISP_DIRECTION");
  }
}

// Default preferences give a null accent and a text scale of 1. An opaque accent prints six hex
// digits, an alpha of 0x80 adds two more, and a scale of -2 falls back to 1.
TEST(PageSettingsTest, PreferencesAsPagesSeeThem) {
  struct Case {
    platform::Preferences in;
    std::string want;
  };
  const Case cases[] = {
      {{}, R"({"accent":null,"reduceMotion":false,"reduceTransparency":false,"highContrast":false,"textScale":1})"},
      {{{0, 0x78, 0xd4, 255}, true, false, false, 1.25},
       R"({"accent":"#0078d4","reduceMotion":true,"reduceTransparency":false,"highContrast":false,"textScale":1.25})"},
      {{{0xff, 0, 0x10, 0x80}, false, true, true, -2},
       R"({"accent":"#ff001080","reduceMotion":false,"reduceTransparency":true,"highContrast":true,"textScale":1})"},
  };
  for (const auto& c : cases) EXPECT_EQ(PreferencesJSON(PagePreferencesOf(c.in)), c.want);
}

// Only the exact lowercase values override the locale, so "RTL" and "sideways" are ignored: "en"
// stays ltr and "he" stays rtl.
TEST(PageSettingsTest, DirectionFollowsTheLocaleUnlessForced) {
  const struct {
    const char* forced;  // WISP_DIRECTION, or none
    const char* locale;
    const char* want;
  } cases[] = {
      {nullptr, "ar", "rtl"}, {nullptr, "en", "ltr"}, {"ltr", "ar", "ltr"},
      {"rtl", "en", "rtl"},   {"RTL", "en", "ltr"},   {"sideways", "he", "rtl"},
  };
  for (const auto& c : cases) {
    SetDirection(c.forced);
    EXPECT_EQ(AppDirection(c.locale), c.want) << (c.forced ? c.forced : "unset") << " " << c.locale;
  }
  // Removes the override so later tests see the locale's own direction.
  SetDirection(nullptr);
}

// The application offers "en" and "ar-EG" and the system prefers "ar-EG". That locale, with rtl,
// appears in the first user script and in the locale event sent at dom-ready.
TEST(PageSettingsTest, RightToLeftLocaleReachesConfigurationAndLocaleEvent) {
  SetDirection(nullptr);
  WindowApp app;
  app->SetLanguages({"en", "ar-EG"});
  app.backend().Controller().languages = {"ar-EG"};
  app.RunReady([&] {
    auto w = NewWindow({});
    auto& native = *app.backend().windows[0];
    ASSERT_FALSE(app.backend().options[0].UserScripts.empty());
    EXPECT_TRUE(Has(app.backend().options[0].UserScripts[0].Source, R"("locale":"ar-EG","dir":"rtl")"));
    native.handler->Message(w->BridgeOf()->Secret() + R"({"t":"dom-ready"})");
    EXPECT_TRUE(Has(Sent(native), R"("n":"wisp:locale","p":{"locale":"ar-EG","dir":"rtl"})"));
  });
}

// A change of region alone sends nothing and re-installs no scripts. When the preferred languages
// change to "ar-EG", the page is told the application's own "ar" with rtl, and the scripts are
// re-installed exactly once.
TEST(PageSettingsTest, LocaleChangeReachesPagesButARegionChangeDoesNot) {
  SetDirection(nullptr);
  WindowApp app;
  app->SetLanguages({"en", "ar"});
  auto& controller = app.backend().Controller();
  controller.languages = {"en-US"};
  controller.region = {"en-US", 0, 12};
  app.RunReady([&] {
    auto w = NewWindow({});
    auto& native = *app.backend().windows[0];
    PageReady(w, native);
    Sent(native);  // what dom-ready sent

    controller.region = {"en-GB", 1, 24};
    app.backend().Handler()->LocaleChanged();  // posts the update; Sent drains it
    EXPECT_FALSE(Has(Sent(native), "wisp:locale"));
    EXPECT_TRUE(native.user_scripts.empty()) << "a region change re-installs nothing";

    controller.languages = {"ar-EG", "en-US"};
    app.backend().Handler()->LocaleChanged();
    EXPECT_TRUE(Has(Sent(native), R"({"t":"event","n":"wisp:locale","p":{"locale":"ar","dir":"rtl"}})"));
    ASSERT_EQ(native.user_scripts.size(), 1u);
    EXPECT_TRUE(Has(native.user_scripts[0][0].Source, R"("locale":"ar","dir":"rtl")"));
  });
}

// The second user script carries the preferences as they were when the window was created. A theme
// change re-installs the scripts once and sends the new value to the open page. A repeated
// notification with nothing changed does neither.
TEST(PageSettingsTest, PreferencesReachNewDocumentsAndTheCurrentPage) {
  WindowApp app;
  app.backend().theme.prefs.Accent = {0, 0x78, 0xd4, 255};
  app.backend().theme.prefs.ReduceMotion = true;
  const std::string first =
      R"({"accent":"#0078d4","reduceMotion":true,"reduceTransparency":false,"highContrast":false,"textScale":1})";
  const std::string second =
      R"({"accent":"#0078d4","reduceMotion":true,"reduceTransparency":false,"highContrast":true,"textScale":1})";
  app.RunReady([&] {
    auto w = NewWindow({});
    auto& native = *app.backend().windows[0];
    const auto& scripts = app.backend().options[0].UserScripts;
    ASSERT_GE(scripts.size(), 2u);
    EXPECT_TRUE(Has(scripts[1].Source, R"("n":"wisp:preferences","p":)" + first)) << scripts[1].Source;
    PageReady(w, native);

    app.backend().theme.prefs.HighContrast = true;
    app.backend().Handler()->ThemeChanged();
    ASSERT_EQ(native.user_scripts.size(), 1u);
    ASSERT_GE(native.user_scripts[0].size(), 2u);
    EXPECT_TRUE(Has(native.user_scripts[0][1].Source, second));
    EXPECT_TRUE(Has(Sent(native), R"({"t":"event","n":"wisp:preferences","p":)" + second + "}"));

    // Nothing changed: nothing re-installed, nothing sent.
    app.backend().Handler()->ThemeChanged();
    EXPECT_EQ(native.user_scripts.size(), 1u);
    EXPECT_EQ(Sent(native), "");
  });
}

// The title-bar band is sent at dom-ready, and again when it changes, only for frameless windows
// or windows with a hidden title-bar style. A plain framed window gets neither.
TEST(PageSettingsTest, TitleBarBandOnlyForWindowsWithoutTheNativeTitleBar) {
  const struct {
    bool frameless;
    const char* style;
    bool sent;
  } cases[] = {
      {false, "", false},
      {true, "", true},
      {false, "hidden", true},
      {false, "hiddenInset", true},
  };
  WindowApp app;
  app->OnWindowAllClosed([] {});
  app.RunReady([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.frameless ? "frameless " : "framed ") + c.style);
      WindowOptions o;
      o.Frameless = c.frameless;
      o.TitleBarStyle = c.style;
      auto w = NewWindow(o);
      auto& native = *app.backend().windows.back();
      native.title_bar = {32, 0, 138, 32};
      native.handler->Message(w->BridgeOf()->Secret() + R"({"t":"dom-ready"})");
      EXPECT_EQ(Has(Sent(native), R"("n":"wisp:title-bar","p":{"height":32,"left":0,"right":138,"bottom":32})"),
                c.sent);
      native.handler->TitleBarChanged();
      EXPECT_EQ(Has(Sent(native), "wisp:title-bar"), c.sent);
      w->Destroy();
    }
  });
}

TEST(PageSettingsTest, FileDropsReachListenersAlwaysAndTrustedPagesOnly) {
  const struct {
    const char* url;
    std::vector<std::string> dropped;
    bool heard;
    bool page_told;
  } cases[] = {
      {"wisp://localhost/", {"/home/p/a b.txt", "/tmp/c"}, true, true},
      {"https://elsewhere.example/", {"/home/p/a b.txt", "/tmp/c"}, true, false},
      {"wisp://localhost/", {}, false, false},
  };
  WindowApp app;
  app->OnWindowAllClosed([] {});
  app.RunReady([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.url);
      auto w = NewWindow({});
      auto& native = *app.backend().windows.back();
      std::vector<FileDropEvent> heard;
      w->OnFileDrop([&](const FileDropEvent& e) { heard.push_back(e); });
      native.handler->NavigationCommitted(c.url);
      PageReady(w, native);
      native.dropped = c.dropped;
      // The drop message carries only coordinates; the paths come from the native window's dropped
      // list.
      native.handler->Message(w->BridgeOf()->Secret() + R"({"t":"drop","x":5,"y":6})");
      ASSERT_EQ(heard.size(), c.heard ? 1u : 0u);
      if (c.heard) {
        EXPECT_EQ(heard[0].Paths, c.dropped);
        EXPECT_EQ(heard[0].X, 5);
        EXPECT_EQ(heard[0].Y, 6);
      }
      std::string sent = Sent(native);
      EXPECT_EQ(Has(sent, R"({"t":"event","n":"wisp:file-drop","p":{"paths":["/home/p/a b.txt","/tmp/c"],"x":5,"y":6}})"),
                c.page_told)
          << sent;
      EXPECT_EQ(Has(sent, "wisp:file-drop"), c.page_told);
      w->Destroy();
    }
  });
}

}  // namespace
}  // namespace wisp
