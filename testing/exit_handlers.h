#pragma once
// Counts the exit-time destructors that a piece of code registers. A
// function-local static with a destructor registers one (through __cxa_atexit)
// the first time it is built, and is then torn down at exit while a detached
// worker may still be reading it; an immortal static (`static auto* x = new T`)
// registers none.
//
// Counted process-wide, so the code may run on any thread; measure a first use
// in a process of its own (a death test) so that no earlier test has built the
// static already.
//
// Counting needs glibc and no sanitizer (a sanitizer's runtime owns the same
// entry point); elsewhere kCountsExitHandlers is false and a test should skip.

#include <functional>

namespace wisp::testing {

extern const bool kCountsExitHandlers;

// The number of exit-time destructors registered while `fn` ran.
int ExitHandlersRegisteredBy(const std::function<void()>& fn);

}  // namespace wisp::testing
