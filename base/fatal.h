#pragma once
// Where Fatal (base/result.h) writes its message before it aborts.

#include <string_view>

namespace wisp {

// Receives Fatal's message as one line, newline included: standard error until
// a writer is set. The crash log sets one that reaches the log as well, since a
// shipped program may have no standard error at all. The writer must not call
// Fatal. Any thread.
using FatalWriter = void (*)(std::string_view text);
void SetFatalWriter(FatalWriter writer);

}  // namespace wisp
