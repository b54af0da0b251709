#pragma once
// TestApp: an Application on a FakeBackend, made the current `App()` for its
// life, with its "logs" and "userData" folders in a fresh temporary folder (so
// nothing is written to the user's folders), no crash log and no force-stop
// timer. Construct
// it on the test's main thread, which is the fake's UI thread.
//
//   TestApp app;
//   app->WhenReady([&] { ...; app->Quit(); });
//   ASSERT_TRUE(app->Run().ok());

#include <filesystem>
#include <memory>
#include <string>

#include "core/app/app.h"
#include "core/app/paths.h"
#include "testing/fake_backend.h"
#include "testing/scratch_folder.h"

namespace wisp::testing {

class TestApp {
 public:
  TestApp() {
    auto* made = &fake_;
    app_ = std::make_unique<Application>([made]() -> std::unique_ptr<platform::Backend> {
      auto backend = std::make_unique<FakeBackend>();
      *made = backend.get();
      return backend;
    });
    std::filesystem::create_directories(folder_ / "logs");
    app_->SetName("WispTest");
    app_->SetPath("logs", TextOf(folder_ / "logs"));
    app_->SetPath("userData", TextOf(folder_));
    app_->SetForceStopDelay(std::chrono::milliseconds(0));
    app_->SetCrashLogEnabled(false);
    SetAppForTesting(app_.get());
  }
  ~TestApp() {
    SetAppForTesting(nullptr);
    app_.reset();
  }
  TestApp(const TestApp&) = delete;
  TestApp& operator=(const TestApp&) = delete;

  Application* operator->() { return app_.get(); }
  Application& app() { return *app_; }
  // The backend, created on first use.
  FakeBackend& fake() {
    app_->Backend();
    return *fake_;
  }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  FakeBackend* fake_ = nullptr;
  std::unique_ptr<Application> app_;
  ScratchFolder scratch_{"wisp-app-test-"};
  std::filesystem::path folder_ = scratch_.path();
};

}  // namespace wisp::testing
