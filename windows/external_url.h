#pragma once
// Which addresses the Windows shell service hands to the system's default
// handler. Pure logic (no <windows.h>), tested natively.
//
// Only https addresses with a host are opened. Whatever the shell is given
// runs with the player's rights through whatever handler is registered for
// it: a file:// or UNC path would start a local program, a custom scheme an
// arbitrary registered one. The only address the installer opens is its
// release page, which the release-link check already limits to https.
//
// Any thread.

#include <string_view>

#include "base/result.h"

namespace wisp::windows {

// Ok for an https address with a host and no user name or password; otherwise
// "wisp: refusing to open %q: only https addresses are opened".
Status CheckExternalURL(std::string_view url);

}  // namespace wisp::windows
