#pragma once
// What the bridge benchmarks share: one bound service with a trivial method, a
// host that runs posted tasks when asked and counts the scripts it was given,
// and the page call they dispatch. No web engine and no benchmark library, so
// that the same set-up builds natively and in the cross build.

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "core/bridge/bridge.h"
#include "core/bridge/service.h"

namespace wisp::bench {

class Adder {
 public:
  int64_t Add(int64_t a, int64_t b) { return a + b; }
};

// Runs posted tasks when asked and counts the scripts it was given.
class CountingHost : public BridgeHost, public UIQueue {
 public:
  UIQueue& Queue() override { return *this; }
  bool Post(Task task) override;
  bool IsMainThread() const override { return true; }
  void Step() override {}
  void Wake() override {}
  bool HasWebView() const override { return true; }
  void EvalScript(const std::string& script) override;
  bool OnMain(Task action) override;
  void CallAsyncFunction(const std::string&, std::function<void(Result<std::string>)>) override {}
  std::function<void()> OnClosed(std::function<void()>) override { return [] {}; }
  void RunAll();

  std::deque<Task> tasks;
  size_t bytes = 0, scripts = 0;
};

// One page call to Adder.Add, as the runtime writes it (without the secret).
inline constexpr std::string_view kCall =
    R"({"t":"call","id":42,"k":"lx3k9a2b0c1d2e","m":"Adder.Add","a":[20,22]})";

// A trusted bridge over a CountingHost with Adder bound and a page started.
struct Fixture {
  Fixture();
  Adder adder;
  ServiceRegistry registry;
  std::shared_ptr<CountingHost> host;
  std::shared_ptr<Bridge> bridge;
};

}  // namespace wisp::bench
