#pragma once
// The shell service of the Windows backend: opening the player's browser on a
// web address, and the system beep. The other shell operations (files,
// default applications, icons, the recycle bin) answer "not supported on this
// platform".
//
// UI thread (a single-threaded COM apartment, which the shell's handlers expect).

#include <string>

#include "platform/base_backend.h"

namespace wisp::windows {

class WinShell final : public platform::BaseShell {
 public:
  void Beep() override;
  // Opens an https address with its registered handler (windows/external_url.h
  // says why nothing else is opened); fails with "wisp: cannot open %s (error
  // %d)" when the shell cannot.
  Status OpenExternal(const std::string& url) override;
};

}  // namespace wisp::windows
