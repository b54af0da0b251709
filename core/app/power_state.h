#pragma once
// The program's state kept across a suspend, in "restoration.state" in the
// userData folder. On "suspend" the registered saver's bytes are written there
// (no bytes delete the file); on "resume" the file is forgotten. Only a process
// that may be ended while suspended keeps it: a device backend's, or one under
// the development marker (which also keeps the file at resume, to try a restore).
//
// `SetSaver` from any thread; `PowerEvent` on the UI thread.

#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "base/result.h"

namespace wisp {

class PowerState {
 public:
  // Returns the bytes to keep, or none to keep nothing.
  using Saver = std::function<std::optional<std::string>()>;

  void SetSaver(Saver saver);

  // A power event of the backend ("suspend", "resume", "lock-screen", ...).
  // `user_data` names the userData folder and is asked only for "suspend" and
  // "resume"; `device` tells whether the backend is a device backend, `dev`
  // whether the development marker is on. Errors of the file are ignored.
  void PowerEvent(const std::string& kind, const std::function<Result<std::string>()>& user_data, bool device,
                  bool dev);

 private:
  std::mutex mu_;
  Saver saver_;
};

}  // namespace wisp
