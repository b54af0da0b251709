#pragma once
// Development mode, switched on by a development tool through environment
// variables. Each variable is removed from the environment once read, so child
// processes do not inherit it; what was read stays for the life of the process.
//
// One switch governs every development behaviour (these markers, the
// development front end, loopback trust, dev tools by default): a program is a
// production build unless it was built with the CMake option WISP_DEVELOPMENT,
// and even then "WISP_ENV" set to "production" turns development off at run
// time. Outside development the markers stay off whatever the environment says,
// so a shipped program never honours them.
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

// True when the program was built for development (WISP_DEVELOPMENT).
bool IsDevelopmentBuild();
// The one switch: a development build, and "WISP_ENV" is not "production".
bool DevelopmentMode();
// Tests only: override what the environment and the build say (-1 = unset,
// 0 = production, 1 = development).
void SetDevelopmentModeForTesting(int mode);

// Reads and clears the development variables; call at start and before every
// decision that depends on development mode. Returns the current state.
DevState TakeDevMarker();
bool IsDevMode();
// Whether the application starts without taking the foreground: the development
// marker and the start-in-background flag are both on, and the application has
// not been activated since. The core's windows and the backend both ask this.
bool DevStartsInBackground();
// Clears the start-in-background flag (the application was activated).
void ClearDevBackground();
// Tests only: forget what the development variables said.
void ResetDevStateForTesting();

}  // namespace wisp
