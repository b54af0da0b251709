#pragma once
// The process's own arguments and executable path, read from the operating
// system (UTF-8 on every platform: Windows reads the wide command line), and the
// framework's login marker, which the program never sees.
//
// Any thread.

#include <string>
#include <string_view>
#include <vector>

namespace wisp {

inline constexpr std::string_view kLoginMarker = "--wisp-opened-at-login";

// Removes the first login marker found after the program path; true when one was there.
bool StripLoginMarker(std::vector<std::string>& args);

// The arguments the process was started with, program path first.
std::vector<std::string> ProcessArgs();
// The path of the executable file the process was started from, remembered
// while the framework loads. A self-update may move the running file aside and
// put a new one in its place; the application's name, its folders and a relaunch
// keep following the path it started from.
const std::string& ExecutablePath();
// The current working folder.
std::string WorkingFolder();

// The lower-case scheme of a launch argument that looks like a URL: at least two
// characters, a letter first, then letters, digits, "+", "-" or "." up to the
// colon ("C:\x" is a path). Empty when the argument is no URL. Only the scheme is
// judged; the rest belongs to the program's URL handler.
std::string LaunchURLScheme(const std::string& arg);

// The local path a "file" URL names, unescaped ("file:///C:/x" is "C:/x" on
// Windows); empty when the URL is malformed.
std::string PathOfFileURL(const std::string& url);

}  // namespace wisp

namespace wisp {

// The application name derived from the executable's path: its base name without
// a trailing ".exe" (matched case-sensitively, and only when the name is longer
// than 3 characters); "Wisp" when nothing is left.
std::string NameFromExecutable(const std::string& exe);

}  // namespace wisp
