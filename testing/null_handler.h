#pragma once
// An AppHandler that ignores every callback except the ones a test sets:
// `on_dispatch` and `on_ready`. Tests of a loop without an application use it to
// forward Dispatch to a MainLoop.

#include <functional>
#include <string>
#include <vector>

#include "platform/app_handler.h"

namespace wisp::testing {

class NullHandler : public platform::AppHandler {
 public:
  std::function<void()> on_dispatch;
  std::function<void()> on_ready;

  void Activated(bool) override {}
  void DidBecomeActive() override {}
  void DidResignActive() override {}
  void Dispatch() override {
    if (on_dispatch) on_dispatch();
  }
  void DisplaysChanged() override {}
  void HotkeyBound(int64_t, const std::string&) override {}
  void HotkeyPressed(int64_t) override {}
  void LocaleChanged() override {}
  void MediaCommand(platform::MediaCommand, platform::Duration) override {}
  void MemoryWarning() override {}
  void MenuItemClicked(int64_t) override {}
  void NetworkChanged(platform::NetworkStatus) override {}
  void NotificationClicked(const std::string&) override {}
  void OpenFiles(const std::vector<std::string>&) override {}
  void OpenURLs(const std::vector<std::string>&) override {}
  void PowerEvent(const std::string&) override {}
  bool QuitRequested() override { return true; }
  void Ready() override {
    if (on_ready) on_ready();
  }
  void Terminating() override {}
  void ThemeChanged() override {}
};

}  // namespace wisp::testing
