#pragma once
// Handles every pending native message and UI-thread task of a fake backend on
// the calling thread (the UI thread), without entering Run.

#include "testing/fake_backend.h"

namespace wisp::testing {

inline void RunUntilIdle(FakeBackend& backend) { backend.RunUntilIdle(); }

}  // namespace wisp::testing
