#pragma once
// The dialogs service of the Windows backend: the native message box (a task
// dialog, or MessageBoxW where the common controls lack one). The file dialogs
// answer "not supported on this platform".
//
// UI thread; the box is modal and runs a nested message loop, so queued UI
// tasks keep running while it is open.

#include <functional>
#include <memory>
#include <optional>

#include "platform/base_backend.h"

namespace wisp::windows {

class WinDialogs final : public platform::BaseDialogs {
 public:
  // Owned by no window: the box is placed and listed on the taskbar on its
  // own, so that it shows even when no window of the program exists.
  void ShowMessageBox(std::shared_ptr<platform::Window> owner, const platform::MessageBoxOptions& options,
                      std::function<void(platform::MessageBoxResult, std::optional<Error>)> done) override;
};

}  // namespace wisp::windows
