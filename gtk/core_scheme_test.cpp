// The core on the GTK backend, end to end under Xvfb: a scheme registered with
// the protocol module serves a window's page and the page's own fetches.

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "base/random.h"
#include "core/app.h"
#include "core/paths.h"
#include "core/scheme_serve.h"
#include "core/window.h"
#include "gtk/gtk_backend.h"
#include "testing/remove_tree.h"
#include "testing/watchdog.h"

namespace wisp {
namespace {

TEST(GtkCoreTest, RegisteredSchemeServesThePageAndItsFetches) {
  testing::Watchdog watchdog("the custom-scheme page");
  auto folder = std::filesystem::temp_directory_path() / ("wisp-gtk-core-" + RandomBase32(10).ValueOr("x"));
  std::filesystem::create_directories(folder / "logs");
  Application app([] { return gtk::NewBackend(); });
  app.SetName("WispSchemeTest");
  app.SetPath("logs", TextOf(folder / "logs"));
  app.SetPath("userData", TextOf(folder));
  app.SetForceStopDelay(std::chrono::milliseconds(0));
  app.SetCrashLogEnabled(false);
  SetAppForTesting(&app);

  std::mutex mu;
  std::vector<std::string> served;
  ProtocolModule::Get().Handle("wisptest", [&](ResponseWriter& w, const HttpRequest& r) {
    {
      std::lock_guard lock(mu);
      served.push_back(r.request_uri);
    }
    if (r.request_uri == "/") {
      w.Header()["Content-Type"] = {"text/html; charset=utf-8"};
      (void)w.Write("<!doctype html><script src=\"/page.js\"></script>");
    } else if (r.request_uri == "/page.js") {
      w.Header()["Content-Type"] = {"text/javascript"};
      (void)w.Write("fetch('/data').then(r => r.text()).then(t => { location.href = '/done?' + t; });");
    } else if (r.request_uri == "/data") {
      (void)w.Write("pong");
    } else {
      (void)w.Write("bye");
      App().Quit();
    }
  });
  app.WhenReady([] {
    WindowOptions options;
    options.URL = "wisptest://localhost/";
    NewWindow(options);
  });
  ASSERT_TRUE(app.Run().ok());
  ProtocolModule::Get().Remove("wisptest");
  SetAppForTesting(nullptr);
  testing::RemoveScratchFolder(folder);

  std::lock_guard lock(mu);
  EXPECT_EQ(served, (std::vector<std::string>{"/", "/page.js", "/data", "/done?pong"}));
}

}  // namespace
}  // namespace wisp
