#pragma once
// Optional interfaces a backend may also offer. The core asks for them at run
// time with dynamic_cast and falls back when they are absent:
//
//   if (auto* exit = dynamic_cast<platform::ExitBackend*>(&backend)) exit->Exiting();
//
// The native-window capabilities (WindowStateWindow, InputRegionWindow,
// ThumbBarWindow) belong to the window half of the contract (window.h).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "platform/forward.h"
#include "platform/geometry.h"
#include "platform/records.h"

namespace wisp::platform {

// Told last in the application's finish sequence that the process exits.
class ExitBackend {
 public:
  virtual ~ExitBackend() = default;
  virtual void Exiting() = 0;
};

// Offered a saved pixel rectangle first when a window's state is restored; true
// means the backend applied it to the options (it sets `StateBounds`).
class WindowStateBackend {
 public:
  virtual ~WindowStateBackend() = default;
  virtual bool RestoreWindowState(WindowOptions& options, Rect pixels) = 0;
};

class TabsHandler {
 public:
  virtual ~TabsHandler() = default;
  virtual void TabSelected(int64_t index) = 0;
};

class TabBar {
 public:
  virtual ~TabBar() = default;
  virtual void Close() = 0;
  virtual void Select(int64_t index) = 0;
  virtual void SetBadge(int64_t index, const std::string& badge) = 0;
};

// Stack navigation between windows; absent, push shows the child and pop destroys.
class NavigationBackend {
 public:
  virtual ~NavigationBackend() = default;
  virtual Result<std::shared_ptr<TabBar>> NewTabs(const std::vector<Tab>& tabs, std::shared_ptr<TabsHandler> handler) = 0;
  virtual void PopWindow(std::shared_ptr<Window> window, bool animated) = 0;
  virtual void PushWindow(std::shared_ptr<Window> parent, std::shared_ptr<Window> child, bool animated) = 0;
};

// Mobile devices. Presence means the process may be ended at any time, so the
// application always writes and keeps its restoration state.
class DeviceBackend {
 public:
  virtual ~DeviceBackend() = default;
  virtual BatteryStatus Battery() = 0;
  virtual void Haptic(const std::string& kind) = 0;
  virtual void SaveFile(const std::string& name, const std::string& path,
                        std::function<void(std::string, std::optional<Error>)> done) = 0;
  virtual void SetBarItems(std::shared_ptr<Window> window, const std::vector<BarItem>& items) = 0;
  virtual void SetOrientations(uint32_t orientations) = 0;
  virtual void SetSystemBars(const std::string& style, bool hidden) = 0;
  virtual void Share(const ShareRequest& request, std::function<void(std::optional<Error>)> done) = 0;
};

}  // namespace wisp::platform
