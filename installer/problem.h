#pragma once
// The problem codes the installer service answers the page with, and the
// classification of a failed install script's output.
//
// Any thread.

#include <string>
#include <string_view>

namespace wisp::installer {

inline constexpr std::string_view kOK = "";
inline constexpr std::string_view kChooseName = "chooseName";
inline constexpr std::string_view kBusy = "busy";
inline constexpr std::string_view kWrongFolder = "wrongFolder";
inline constexpr std::string_view kGameOpen = "gameOpen";
inline constexpr std::string_view kWrongBuild = "wrongBuild";
inline constexpr std::string_view kFailed = "failed";
inline constexpr std::string_view kPending = "pending";
inline constexpr std::string_view kLinkError = "linkError";

// The code for a failed run from the script's combined output, by plain
// substring search: the game still running, then a game build the payload
// does not fit, then another installer holding the lock, else "failed".
std::string ClassifyFailure(std::string_view output);

}  // namespace wisp::installer
