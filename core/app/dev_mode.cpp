/*
 * Decides whether development behaviour is on and gathers the development variables into one
 * shared DevState. DevelopmentMode combines the build flag, WISP_ENV and a test override.
 * TakeDevMarker, under one mutex, removes the variables from the environment on every call and
 * keeps in the shared state the values read so far.
 */
#include "core/app/dev_mode.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "base/env.h"

namespace wisp {
namespace {

#if defined(WISP_DEVELOPMENT_BUILD)
constexpr bool kDevelopmentBuild = true;
#else
constexpr bool kDevelopmentBuild = false;
#endif

// -1 means no override. SetDevelopmentModeForTesting stores 0 or 1 here, which wins over both the
// build and the environment.
std::atomic<int> g_dev_override{-1};

// Heap-allocated and never destroyed, like State below, so both stay usable while other statics
// are torn down.
std::mutex& DevLock() {
  static auto* mu = new std::mutex;
  return *mu;
}

DevState& State() {
  static auto* state = new DevState;
  return *state;
}

}  // namespace

bool IsDevelopmentBuild() { return kDevelopmentBuild; }

bool DevelopmentMode() {
  int o = g_dev_override.load();
  if (o >= 0) return o == 1;
  return kDevelopmentBuild && GetEnv("WISP_ENV") != "production";
}

void SetDevelopmentModeForTesting(int mode) { g_dev_override = mode; }

DevState TakeDevMarker() {
  std::lock_guard lock(DevLock());
  DevState& state = State();
  // Taken out of the environment in every build, so no child inherits them.
  std::string dev = TakeEnv("WISP_DEV");
  std::string background = TakeEnv("WISP_DEV_BACKGROUND");
  std::string relaunch = TakeEnv("WISP_DEV_RELAUNCH");
  std::string windows = TakeEnv("WISP_DEV_WINDOWS");
  // The variables are already gone from the environment at this point. Outside development mode
  // their values are discarded and the shared state stays as it was.
  if (!DevelopmentMode()) return DevState{};
  // A variable is empty on every call after the one that took it, so only non-empty values
  // overwrite what an earlier call stored.
  if (!dev.empty()) state.marker = dev == "1";
  if (!background.empty()) state.background = background == "1";
  if (!relaunch.empty()) state.relaunch_file = relaunch;
  if (!windows.empty()) state.windows_file = windows;
  return state;
}

bool IsDevMode() { return TakeDevMarker().marker; }

bool DevStartsInBackground() {
  DevState state = TakeDevMarker();
  return state.marker && state.background;
}

void ClearDevBackground() {
  std::lock_guard lock(DevLock());
  State().background = false;
}

void ResetDevStateForTesting() {
  std::lock_guard lock(DevLock());
  State() = DevState{};
}

}  // namespace wisp
