#pragma once
// The internal service "wisp:window": the page's window buttons. Each function
// acts on the window that made the call, found in the call's context.
//
// The window provides WindowCommands (its own UI-thread hops included) and
// puts it into every page context (Bridge::ResetPage). Any thread.

#include <string>

#include "base/result.h"

namespace wisp {

class ServiceRegistry;

class WindowCommands {
 public:
  virtual ~WindowCommands() = default;
  virtual void Minimize() = 0;
  virtual void Maximize() = 0;
  virtual void Unmaximize() = 0;
  virtual void ToggleMaximize() = 0;
  virtual bool IsMaximized() = 0;
  virtual void ToggleFullScreen() = 0;
  // Through the window's vetoable close path, as the native close button does.
  virtual void Close() = 0;
  virtual void SetTitle(const std::string& title) = 0;
};

inline constexpr const char* kWindowServiceName = "wisp:window";

// Binds "wisp:window" into `registry` (once, at start-up).
Status BindWindowService(ServiceRegistry& registry);

}  // namespace wisp
