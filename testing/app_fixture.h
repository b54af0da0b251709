#pragma once
// TestApp: an Application on a FakeBackend, made the current `App()` for its
// life (the previous one comes back afterwards). Construct it on the test's main
// thread, which is the fake's UI thread.
//
//   TestApp app;
//   app->WhenReady([&] { ...; app->Quit(); });
//   ASSERT_TRUE(app->Run().ok());

#include <memory>

#include "core/app.h"
#include "testing/fake_backend.h"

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
    app_->SetForceStopDelay(std::chrono::milliseconds(0));
    SetAppForTesting(app_.get());
  }
  ~TestApp() { SetAppForTesting(nullptr); }
  TestApp(const TestApp&) = delete;
  TestApp& operator=(const TestApp&) = delete;

  Application* operator->() { return app_.get(); }
  Application& app() { return *app_; }
  // The backend, created on first use.
  FakeBackend& fake() {
    app_->Backend();
    return *fake_;
  }

 private:
  FakeBackend* fake_ = nullptr;
  std::unique_ptr<Application> app_;
};

}  // namespace wisp::testing
