#pragma once
// Clean-up of the old executables an earlier self-update left beside the
// program: "." + the executable's own file name + ".old-" + anything. Nothing
// else in that folder is touched: the program may live in a folder of another
// program's files (the installer sits in the game's folder), where entries such
// as ".mods.old-1" belong to the user.
//
// Runs on a thread of its own at start; failures are silent.

#include <string>

namespace wisp {

// True when `entry` (a file name) is a leftover of the executable named `exe_name`.
bool IsUpdateLeftover(const std::string& entry, const std::string& exe_name);

// Removes every leftover of the executable at `exe` from its folder, with
// everything inside. Returns how many entries were removed.
int CleanUpdateLeftovers(const std::string& exe);

}  // namespace wisp
