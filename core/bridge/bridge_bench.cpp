// Native dispatch cost of one page call with no web engine: decode the call
// message, run a trivial bound method, encode the reply and flush it as one
// script; beside it, a bare parse and serialise of the same JSON.

#include <benchmark/benchmark.h>

#include <deque>
#include <thread>

#include "base/json.h"
#include "core/bridge/bridge.h"
#include "core/bridge/service.h"

namespace wisp {
namespace {

class Adder {
 public:
  int64_t Add(int64_t a, int64_t b) { return a + b; }
};
WISP_SERVICE(Adder, Add)

// Runs posted tasks when asked and counts the scripts it was given.
class CountingHost : public BridgeHost, public UIQueue {
 public:
  UIQueue& Queue() override { return *this; }
  bool Post(Task task) override {
    tasks.push_back(std::move(task));
    return true;
  }
  bool IsMainThread() const override { return true; }
  void Step() override {}
  void Wake() override {}
  bool HasWebView() const override { return true; }
  void EvalScript(const std::string& script) override {
    bytes += script.size();
    ++scripts;
  }
  bool OnMain(Task action) override {
    action();
    return true;
  }
  void CallAsyncFunction(const std::string&, std::function<void(Result<std::string>)>) override {}
  std::function<void()> OnClosed(std::function<void()>) override { return [] {}; }
  void RunAll() {
    while (!tasks.empty()) {
      Task t = std::move(tasks.front());
      tasks.pop_front();
      t();
    }
  }
  std::deque<Task> tasks;
  size_t bytes = 0, scripts = 0;
};

constexpr std::string_view kCall = R"({"t":"call","id":42,"k":"lx3k9a2b0c1d2e","m":"Adder.Add","a":[20,22]})";

struct Fixture {
  Fixture() {
    WISP_MUST(registry.Bind("", DescribeService(&adder), false));
    host = std::make_shared<CountingHost>();
    bridge = WISP_MUST(Bridge::Create(host, BridgeOptions{1, false, &registry}));
    bridge->ResetPage(nullptr, nullptr, nullptr);
    bridge->SetTrusted(true);
  }
  Adder adder;
  ServiceRegistry registry;
  std::shared_ptr<CountingHost> host;
  std::shared_ptr<Bridge> bridge;
};

void BM_DispatchCall(benchmark::State& state) {
  Fixture f;
  ContextPtr page = f.bridge->PageContext();
  for (auto _ : state) {
    f.bridge->HandleCall(page, kCall, true);
    f.host->RunAll();
  }
  if (static_cast<benchmark::IterationCount>(f.host->scripts) != state.iterations())
    state.SkipWithError("a reply was not flushed");
  state.counters["script_bytes"] = static_cast<double>(f.host->bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DispatchCall);

// The same through HandleMessage: secret check and the worker thread per call.
void BM_DispatchCallWithThread(benchmark::State& state) {
  Fixture f;
  const std::string message = f.bridge->Secret() + std::string(kCall);
  for (auto _ : state) {
    size_t before = f.host->scripts;
    f.bridge->HandleMessage(message);
    // The worker posts the flush; wait for it here (the UI thread's part).
    for (;;) {
      f.host->RunAll();
      if (f.host->scripts > before) break;
      std::this_thread::yield();
    }
  }
}
BENCHMARK(BM_DispatchCallWithThread)->UseRealTime();

void BM_BareParseAndWrite(benchmark::State& state) {
  for (auto _ : state) {
    auto v = json::Parse(kCall);
    auto text = json::WriteForScript(*v);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_BareParseAndWrite);

}  // namespace
}  // namespace wisp

BENCHMARK_MAIN();
