// The core on the GTK backend, end to end under Xvfb: pages served from a
// scheme registered with the protocol module, and the navigation policy of an
// untrusted window acting on the records the backend gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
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

// An application on the GTK backend whose scheme "wisptest" serves `pages_`
// (request URI → HTML or script, from any host), recording each request as its
// host and request URI.
class GtkCoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("wisp-gtk-core-" + RandomBase32(10).ValueOr("x"));
    std::filesystem::create_directories(folder_ / "logs");
    app_ = std::make_unique<Application>([] { return gtk::NewBackend(); });
    app_->SetName("WispSchemeTest");
    app_->SetPath("logs", TextOf(folder_ / "logs"));
    app_->SetPath("userData", TextOf(folder_));
    app_->SetForceStopDelay(std::chrono::milliseconds(0));
    app_->SetCrashLogEnabled(false);
    SetAppForTesting(app_.get());
    ProtocolModule::Get().Handle("wisptest", [this](ResponseWriter& w, const HttpRequest& r) {
      std::string page;
      {
        std::lock_guard lock(mu_);
        served_.push_back(r.url.host + r.request_uri);
        auto it = pages_.find(r.request_uri);
        if (it != pages_.end()) page = it->second;
      }
      bool script = r.request_uri.ends_with(".js");
      w.Header()["Content-Type"] = {script ? "text/javascript" : "text/html; charset=utf-8"};
      (void)w.Write(page);
    });
  }
  void TearDown() override {
    ProtocolModule::Get().Remove("wisptest");
    SetAppForTesting(nullptr);
    app_.reset();
    testing::RemoveScratchFolder(folder_);
  }

  std::vector<std::string> Served() {
    std::lock_guard lock(mu_);
    return served_;
  }

  std::unique_ptr<Application> app_;
  std::mutex mu_;
  std::map<std::string, std::string> pages_;
  std::vector<std::string> served_;

 private:
  std::filesystem::path folder_;
};

// One application for both windows: the process runs one application on this
// backend (a dispatch the first one left pending would reach the second).
TEST_F(GtkCoreTest, RegisteredSchemeServesPagesAndAnUntrustedWindowStaysOnItsOrigin) {
  testing::Watchdog watchdog("the custom-scheme windows");
  // A trusted page fetches from its scheme and shows the answer in its URL.
  pages_["/"] = "<!doctype html><script src=\"/page.js\"></script>";
  pages_["/page.js"] = "fetch('/data').then(r => r.text()).then(t => { location.href = '/done?' + t; });";
  pages_["/data"] = "pong";
  // An untrusted page leaves for another origin (refused), then for its own.
  pages_["/untrusted"] =
      "<!doctype html><iframe src=\"wisptest://other/frame\"></iframe><script>"
      "onload = () => { location.href = 'wisptest://other/away';"
      "  setTimeout(() => { location.href = '/untrusted-done'; }, 1000); };</script>";
  std::vector<std::string> trusted_shown, untrusted_shown;
  int done = 0;
  app_->WhenReady([&] {
    auto open = [&](const std::string& url, bool untrusted, std::vector<std::string>& shown) {
      WindowOptions options;
      options.URL = url;
      options.Page.Untrusted = untrusted;
      NewWindow(options)->Page()->OnDidNavigate([&](const std::string& u) {
        shown.push_back(u);
        if (u.find("done") != std::string::npos && ++done == 2) App().Quit();
      });
    };
    open("wisptest://localhost/", false, trusted_shown);
    open("wisptest://localhost/untrusted", true, untrusted_shown);
  });
  ASSERT_TRUE(app_->Run().ok());
  EXPECT_EQ(trusted_shown, (std::vector<std::string>{"wisptest://localhost/", "wisptest://localhost/done?pong"}));
  EXPECT_EQ(untrusted_shown,
            (std::vector<std::string>{"wisptest://localhost/untrusted", "wisptest://localhost/untrusted-done"}));
  auto served = Served();
  for (const char* want : {"localhost/page.js", "localhost/data", "other/frame"}) {
    EXPECT_NE(std::find(served.begin(), served.end(), want), served.end()) << want;
  }
}

}  // namespace
}  // namespace wisp
