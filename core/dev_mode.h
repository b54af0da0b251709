#pragma once
// Development mode, switched on by a development tool through environment
// variables. Each variable is removed from the environment once read, so child
// processes do not inherit it; what was read stays for the life of the process.
// A production build keeps the marker and the start-in-background flag off
// whatever the environment says.
//
// Any thread.

#include <string>

namespace wisp {

struct DevState {
  bool marker = false;       // WISP_DEV is "1"
  bool background = false;   // WISP_DEV_BACKGROUND is "1"
  std::string relaunch_file; // WISP_DEV_RELAUNCH: where relaunch arguments are handed over
  std::string windows_file;  // WISP_DEV_WINDOWS: the development window-positions file
};

// Reads and clears the development variables; call at start and before every
// decision that depends on development mode. Returns the current state.
DevState TakeDevMarker();
bool IsDevMode();
// Clears the start-in-background flag (the application was activated).
void ClearDevBackground();

// Reads and removes one environment variable; empty when unset.
std::string TakeEnv(const char* name);
// Reads one environment variable; empty when unset.
std::string GetEnv(const char* name);

}  // namespace wisp
