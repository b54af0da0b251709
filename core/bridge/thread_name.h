#pragma once
// Names the calling thread for debuggers and crash reports ("wisp:call").
// Best effort: a system without the call keeps the default name. Any thread.

#include <string>

namespace wisp {

void SetThreadName(const std::string& name);

}  // namespace wisp
