/*
 * Checks the exact text the page-script builders produce: the runtime wrapped in a function called
 * with its configuration JSON, window limits converted to page pixels, the one-line event and find
 * scripts, and the order PageScripts installs scripts in. Expectations compare whole strings, so
 * key order and number formatting matter.
 */
#include "core/bridge/page_scripts.h"

#include <gtest/gtest.h>

namespace wisp {
namespace {

TEST(PageScripts, BridgeScriptWrapsTheRuntimeAroundItsConfiguration) {
  BridgeConfig config;
  config.Platform = "win32";
  config.WindowID = 3;
  config.Secret = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  config.Locale = "zh-Hans";
  std::string s = BridgeScript(config);
  // rfind at position 0 returning 0 means the script begins with the wrapper's opening line.
  EXPECT_EQ(s.rfind("(function(__WISP_CONFIG__){\n", 0), 0u);
  EXPECT_NE(s.find("window.__wisp"), std::string::npos);  // the runtime itself is inside
  const std::string tail =
      R"(})({"platform":"win32","windowId":3,"version":"0.10.0","secret":"ABCDEFGHIJKLMNOPQRSTUVWXYZ","locale":"zh-Hans","dir":"ltr"});)";
  ASSERT_GE(s.size(), tail.size());
  // The script ends by calling the wrapper with the configuration, keys in the header's order;
  // with Fit unset, no "fit" key appears.
  EXPECT_EQ(s.substr(s.size() - tail.size()), tail);

  // Setting Fit adds a "fit" object after "dir"; 800.5 keeps its fraction while whole numbers
  // print without a decimal point.
  config.Fit = FitLimits{100, 50, 800.5, 600};
  s = BridgeScript(config);
  EXPECT_NE(s.find(R"("dir":"ltr","fit":{"minWidth":100,"minHeight":50,"maxWidth":800.5,"maxHeight":600}});)"),
            std::string::npos);
}

TEST(PageScripts, FitLimitsAreInPagePixels) {
  struct Case {
    double zoom;
    const char* json;
  };
  const Case cases[] = {
      {2, R"({"minWidth":100,"minHeight":0,"maxWidth":300,"maxHeight":62.5})"},
      {0, R"({"minWidth":200,"minHeight":0,"maxWidth":600,"maxHeight":125})"},  // no zoom means 1
      {-1, R"({"minWidth":200,"minHeight":0,"maxWidth":600,"maxHeight":125})"},
      {0.5, R"({"minWidth":400,"minHeight":0,"maxWidth":1200,"maxHeight":250})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zoom);
    // Limits 200, 0, 600, 125 are divided by the zoom: at 2, maxHeight 125 becomes 62.5; at 0.5
    // every value doubles; zero or negative zoom leaves them unchanged.
    EXPECT_EQ(FitLimitsJSON(PageFitLimits(200, 0, 600, 125, c.zoom)), c.json);
  }
}

TEST(PageScripts, EventScripts) {
  Preferences prefs;
  EXPECT_EQ(PreferencesScript(prefs),
            R"(window.__wisp&&window.__wisp.receive({"t":"event","n":"wisp:preferences","p":{"accent":null,"reduceMotion":false,"reduceTransparency":false,"highContrast":false,"textScale":1}});)");
  // Each metric is divided by the zoom of 2: 32 becomes 16, 138 becomes 69.
  EXPECT_EQ(TitleBarScript(TitleBarMetrics{32, 0, 138, 32}, 2),
            R"(window.__wisp&&window.__wisp.receive({"t":"event","n":"wisp:title-bar","p":{"height":16,"left":0,"right":69,"bottom":16}});)");
  EXPECT_EQ(TitleBarJSON(TitleBarMetrics{32, 1, 2, 3}, 0), R"({"height":32,"left":1,"right":2,"bottom":3})");
  EXPECT_EQ(LocaleJSON("ar", "rtl"), R"({"locale":"ar","dir":"rtl"})");
  EXPECT_EQ(FindScript("a\"</script>\u2028", true, false, true),
            R"(window.__wisp.find("a\"</script>\u2028", {"matchCase":true,"backward":false,"next":true}))");
}

TEST(PageScripts, InstallationOrder) {
  BridgeConfig config;
  auto scripts = PageScripts(config, Preferences{}, PageScript{"preload()", false, true});
  ASSERT_EQ(scripts.size(), 3u);
  EXPECT_EQ(scripts[0].Source.rfind("(function(__WISP_CONFIG__)", 0), 0u);
  EXPECT_FALSE(scripts[0].AllFrames);
  EXPECT_EQ(scripts[1].Source.rfind("window.__wisp&&", 0), 0u);
  EXPECT_EQ(scripts[2].Source, "preload()");
  EXPECT_TRUE(scripts[2].AllFrames);
  // The three scripts above do not include the unhandled-key watcher, so it is only checked for
  // having text.
  EXPECT_FALSE(UnhandledKeyScript().empty());
}

}  // namespace
}  // namespace wisp
