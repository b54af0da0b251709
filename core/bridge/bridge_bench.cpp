// Native dispatch cost of one page call with no web engine: decode the call
// message, run a trivial bound method, encode the reply and flush it as one
// script; beside it, a bare parse and serialise of the same JSON.

#include <benchmark/benchmark.h>

#include <thread>

#include "base/json.h"
#include "core/bridge/bench_fixture.h"

namespace wisp {
namespace {

using bench::Fixture;
using bench::kCall;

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
