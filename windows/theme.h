#pragma once
// The theme service of the Windows backend: light or dark, and the
// preferences a page is given (accent colour, reduced motion and
// transparency, high contrast, text scale, pointer), read from the current
// user's registry and the system parameters each time they are asked for (the
// core caches them until the system reports a change).
//
// UI thread.

#include <string>

#include "platform/base_backend.h"

namespace wisp::windows {

class WinTheme final : public platform::BaseTheme {
 public:
  bool IsDark() override;
  platform::Preferences Preferences() override;
  // "dark" or "light" forces that appearance on the native frames; anything
  // else follows the system.
  void SetSource(const std::string& source) override;

 private:
  std::string source_;
};

}  // namespace wisp::windows
