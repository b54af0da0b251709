#pragma once
// An application on the fake backend for menu tests: `OnUI` runs a body on the
// UI thread once the application is ready, lets every task it posted run, and
// ends the application.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/menu/menu.h"
#include "testing/app_fixture.h"

namespace wisp {

class MenuFixture : public ::testing::Test {
 protected:
  void OnUI(std::function<void()> body) {
    app_->WhenReady([&] {
      body();
      (void)app_->Loop().Post([&] { app_->Quit(); });
    });
    ASSERT_TRUE(app_->Run().ok());
  }

  testing::FakeBackend& Fake() { return app_.fake(); }

  // The backend's menu calls from `from` on, as "op:id" ("op" alone for whole menus).
  std::vector<std::string> CallsFrom(size_t from) {
    std::vector<std::string> out;
    const auto& calls = Fake().menu_calls;
    for (size_t i = from; i < calls.size(); ++i) {
      out.push_back(calls[i].item ? calls[i].op + ":" + std::to_string(calls[i].item->ID) : calls[i].op);
    }
    return out;
  }

  static MenuItemPtr Item(std::string label, std::string type = "") {
    auto item = std::make_shared<MenuItem>();
    item->Label = std::move(label);
    item->Type = std::move(type);
    return item;
  }
  static MenuItemPtr RoleItem(std::string role) {
    auto item = std::make_shared<MenuItem>();
    item->Role = std::move(role);
    return item;
  }

  testing::TestApp app_;
};

}  // namespace wisp
