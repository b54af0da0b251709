// A GTK backend per test, against a real X server (ctest runs these tests under
// Xvfb), and a bounded way to step its loop until something happens.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "gtk/gtk_backend.h"
#include "platform/backend.h"

namespace wisp::gtk {

class BackendFixture : public ::testing::Test {
 protected:
  // The application handler the backend reports to; the fixture's default
  // ignores everything.
  virtual platform::AppHandler& AppHandler() = 0;

  void SetUp() override {
    backend_ = NewBackend();
    auto status = backend_->Init(&AppHandler(), platform::AppOptions{"wisp-gtk-test", "regular", "", false});
    ASSERT_TRUE(status.ok()) << status.Err().Text();
  }

  // Steps the loop until `done` holds; false after a generous bound (a guard
  // against hangs, not a measure of speed).
  bool StepUntil(const std::function<bool()>& done, std::chrono::seconds bound = std::chrono::seconds(30)) {
    auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      backend_->Step();
    }
    return true;
  }

  std::unique_ptr<platform::Backend> backend_;
};

}  // namespace wisp::gtk
