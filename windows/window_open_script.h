#pragma once
// The user script that keeps window.open working for app-scheme URLs: the
// engine knows the app schemes only in their web form (http://s.localhost/),
// so a page that opens "wisp://localhost/help.html" must have it rewritten
// before the engine sees it. Injected at document creation when the window has
// schemes.
//
// Any thread; pure.

#include <string>
#include <vector>

namespace wisp::windows {

// The script for the window's scheme names. It begins "(() => {" and declares
// `schemes` as the JSON array of the names.
std::string WindowOpenScript(const std::vector<std::string>& schemes);

}  // namespace wisp::windows
