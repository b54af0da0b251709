#pragma once
// The process environment as UTF-8 text. On Windows the wide environment is
// read and written, so that a value outside the ANSI code page (a user name
// with non-Latin letters in a folder) arrives whole.
//
// Any thread, though the environment is one for the process: changing it
// while another thread reads it is the caller's race.

#include <string>
#include <string_view>

namespace wisp {

// One variable's value; empty when unset.
std::string GetEnv(std::string_view name);
// Sets one variable for this process and the children it starts.
void SetEnv(std::string_view name, std::string_view value);
void UnsetEnv(std::string_view name);
// Reads and removes one variable; empty when unset.
std::string TakeEnv(std::string_view name);

}  // namespace wisp
