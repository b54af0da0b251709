#pragma once
// Optional interfaces a backend may also offer. The core asks for them at run
// time with dynamic_cast and falls back when they are absent:
//
//   if (auto* exit = dynamic_cast<platform::ExitBackend*>(&backend)) exit->Exiting();
//
// The native-window capabilities (InputRegionWindow, ThumbBarWindow,
// WindowStateWindow) belong to
// the window half of the contract (window.h).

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

// Puts a remembered frame back in the backend's own pixels. Offered the saved
// pixel rectangle when a window's state is restored; true means it set
// `options.StateBounds` (and cleared `Center`), false leaves the core's own
// display-overlap rule to place the window. UI thread.
class WindowStateBackend {
 public:
  virtual ~WindowStateBackend() = default;
  virtual bool RestoreWindowState(WindowOptions& options, const Rect& pixels) = 0;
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
