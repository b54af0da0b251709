/*
 * Keeps or drops restoration.state in the userData folder on suspend and resume; the saver is
 * copied out under the lock and called without it.
 */
#include "core/app/power_state.h"

#include <filesystem>

#include "core/app/app_files.h"
#include "core/app/paths.h"

namespace fs = std::filesystem;

namespace wisp {

void PowerState::SetSaver(Saver saver) {
  std::lock_guard lock(mu_);
  saver_ = std::move(saver);
}

void PowerState::PowerEvent(const std::string& kind, const std::function<Result<std::string>()>& user_data,
                            bool device, bool dev) {
  // Every other kind returns here, before user_data is asked.
  if (kind != "resume" && kind != "suspend") return;
  auto folder = user_data();
  if (!folder.ok()) return;
  fs::path file = PathOf(*folder) / "restoration.state";
  std::error_code ec;
  if (kind == "resume") {
    // Under the development marker the file survives resume so a restore can be tried.
    if (device && !dev) fs::remove(file, ec);
    return;
  }
  Saver saver;
  {
    std::lock_guard lock(mu_);
    // Copying the saver lets it run without holding mu_, so a concurrent SetSaver does not wait
    // for it.
    saver = saver_;
  }
  // Without a saver, or in a process that is not ended while suspended, the file is left as it
  // was.
  if (!saver || !(device || dev)) return;
  if (auto bytes = saver()) {
    (void)WriteAppFile(TextOf(file), *bytes, 0600);
  } else {
    fs::remove(file, ec);
  }
}

}  // namespace wisp
