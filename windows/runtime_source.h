#pragma once
// The machine as WebView2 runtime discovery reads it: the process environment,
// the registry's 32-bit view (where the runtime's updater records its folder,
// also on 64-bit Windows) and the file system.
//
// Any thread.

#include "webview2/discovery.h"

namespace wisp::windows {

class MachineSource final : public webview2::Source {
 public:
  std::string Env(std::string_view name) override;
  std::optional<std::string> RegistryString(webview2::Root root, std::string_view key, std::string_view value) override;
  bool FileExists(std::string_view path) override;
};

// The folder of the running executable, without a trailing separator.
std::string ExecutableFolder();

}  // namespace wisp::windows
