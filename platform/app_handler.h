#pragma once
// The callbacks through which a backend drives the core. The backend keeps the
// handler it was given in Backend::Init and calls it on the UI thread only.
// `Ready` comes exactly once, from inside the running loop; every other callback
// after it (except `Dispatch`, which may come as soon as the loop runs).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/records.h"

namespace wisp::platform {

class AppHandler {
 public:
  virtual ~AppHandler() = default;

  virtual void Activated(bool flag) = 0;
  virtual void DidBecomeActive() = 0;
  virtual void DidResignActive() = 0;
  // Drains the core's UI-thread task queue; the answer to one Backend::Signal.
  virtual void Dispatch() = 0;
  virtual void DisplaysChanged() = 0;
  virtual void HotkeyBound(int64_t id, const std::string& accelerator) = 0;
  virtual void HotkeyPressed(int64_t id) = 0;
  virtual void LocaleChanged() = 0;
  virtual void MediaCommand(platform::MediaCommand command, Duration position) = 0;
  virtual void MemoryWarning() = 0;
  // An application-menu item (or a popup item shown without a window) was chosen.
  virtual void MenuItemClicked(int64_t id) = 0;
  virtual void NetworkChanged(NetworkStatus status) = 0;
  virtual void NotificationClicked(const std::string& id) = 0;
  virtual void OpenFiles(const std::vector<std::string>& paths) = 0;
  virtual void OpenURLs(const std::vector<std::string>& urls) = 0;
  // "suspend", "resume", "lock-screen", "unlock-screen".
  virtual void PowerEvent(const std::string& kind) = 0;
  // The platform asks to quit: true means the application stops (the backend
  // then ends its loop itself); false means it was vetoed.
  virtual bool QuitRequested() = 0;
  virtual void Ready() = 0;
  // The logon session ends; nothing may refuse.
  virtual void Terminating() = 0;
  virtual void ThemeChanged() = 0;
};

}  // namespace wisp::platform
