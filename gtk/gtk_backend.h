#pragma once
// The Linux backend: GTK 3 windows holding WebKitGTK 4.1 web views.
//
// It implements what the core and the installer use: the loop (`Run`, `Quit`,
// `Signal`/`Dispatch`, `Step`, `Wake`, readiness), native windows with their
// pages and the files dropped on them, app-scheme and registered-scheme requests, `Shell::OpenExternal`, the
// theme preferences, the displays and the preferred languages. Everything else
// answers the contract's unsupported error (through the base backend).
//
// The UI thread is the process's first thread. `Signal`, `Wake`, `IsMainThread`,
// `Name` and the service accessors may be called from any thread; the rest on
// the UI thread only.
//
// Environment: WISP_AUTOMATION=1 lets a WebDriver client (WebKitWebDriver) drive
// the windows of this process; without it automation stays off.

#include <memory>

#include "platform/backend.h"

namespace wisp::gtk {

std::unique_ptr<platform::Backend> NewBackend();

}  // namespace wisp::gtk
