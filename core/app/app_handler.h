#pragma once
// The application's handler of backend callbacks: stateless, it forwards each
// callback to its application. UI thread (the backend calls it there).
// Private to the application core.

#include "core/app/app.h"
#include "platform/app_handler.h"

namespace wisp {

class Application::AppHandlerImpl final : public platform::AppHandler {
 public:
  explicit AppHandlerImpl(Application* app) : app_(app) {}

  void Activated(bool flag) override;
  void DidBecomeActive() override;
  void DidResignActive() override;
  void Dispatch() override;
  void MemoryWarning() override;
  void OpenFiles(const std::vector<std::string>& paths) override;
  void OpenURLs(const std::vector<std::string>& urls) override;
  void PowerEvent(const std::string& kind) override;
  bool QuitRequested() override;
  void Ready() override;
  void Terminating() override;
  void ThemeChanged() override;

  void MenuItemClicked(int64_t id) override;

  // The system's language or regional settings changed: resolve again on a task
  // of its own, and tell everyone what changed.
  void LocaleChanged() override;

  // No module of this program serves displays, hot keys, media keys, the
  // network status or notifications: their callbacks have nobody to reach.
  void DisplaysChanged() override {}
  void HotkeyBound(int64_t, const std::string&) override {}
  void HotkeyPressed(int64_t) override {}
  void MediaCommand(platform::MediaCommand, platform::Duration) override {}
  void NetworkChanged(platform::NetworkStatus) override {}
  void NotificationClicked(const std::string&) override {}

 private:
  Application* app_;
};

}  // namespace wisp
