#pragma once
// Names the calling thread for debuggers and crash reports ("wisp:call").
// Best effort: a system without the call keeps the default name. Any thread.
//
// Pool workers name themselves on every task they take, so the name is kept
// per thread and the system is asked only when it changes: renaming is a
// system call, and page calls are short enough for one to show.

#include <string_view>

namespace wisp {

void SetThreadName(std::string_view name);

}  // namespace wisp
