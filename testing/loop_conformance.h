#pragma once
// The loop conformance suite: what every backend's native loop must do for the
// UI-thread queue to work. Register it once per backend from that backend's
// test executable; it adds one gtest per case under `suite`:
//
//   static const bool kRegistered = wisp::testing::RegisterLoopConformance(
//       "FakeLoop", [] { return std::make_unique<wisp::testing::FakeBackend>(); });
//
// Each case makes a fresh backend, calls Init with a probe handler on the test's
// main thread (which must be the backend's UI thread), runs the loop and quits it.
//
// Cases: readiness fires once from inside Run; signals sent while a dispatch is
// pending are merged; Dispatch comes again while tasks remain, also inside a
// nested Step; Step returns on its own when nothing happens and sooner when
// woken, also when the Wake came just before the Step; a quit requested inside
// Step still ends Run.

#include <functional>
#include <memory>
#include <string>

#include "platform/backend.h"

namespace wisp::testing {

using BackendMaker = std::function<std::unique_ptr<platform::Backend>()>;

bool RegisterLoopConformance(const std::string& suite, BackendMaker make);

}  // namespace wisp::testing
