// The bridge's native dispatch cost without a benchmark library, so that the
// same program runs natively and as a Windows build under Wine and the two can
// be set side by side (scripts/bridge-bench-wine.sh). Same work as
// bridge_bench's BM_DispatchCall and BM_BareParseAndWrite.
//
// Each case runs a warm-up batch, then kReps timed batches of kBatch calls;
// the clock is read once per batch, so its resolution (coarser under Wine)
// stays out of the figure. One line per case:
//
//   case=<name> median_ns=<ns per call> min_ns=<ns per call> reps=<n> batch=<calls>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "base/json.h"
#include "core/bridge/bench_fixture.h"

namespace wisp::bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kReps = 15;
constexpr int kBatch = 20000;

// Keeps the bare case's result alive without printing it.
volatile size_t g_sink = 0;

// Runs `one` kBatch times per repetition; returns ns per call, sorted.
std::vector<double> Measure(const std::function<void()>& one) {
  for (int i = 0; i < kBatch; ++i) one();  // warm-up: caches, allocator, branch history
  std::vector<double> per_call;
  per_call.reserve(kReps);
  for (int r = 0; r < kReps; ++r) {
    auto start = Clock::now();
    for (int i = 0; i < kBatch; ++i) one();
    std::chrono::duration<double, std::nano> took = Clock::now() - start;
    per_call.push_back(took.count() / kBatch);
  }
  std::sort(per_call.begin(), per_call.end());
  return per_call;
}

void Print(const char* name, const std::vector<double>& sorted) {
  std::printf("case=%s median_ns=%.1f min_ns=%.1f reps=%d batch=%d\n", name, sorted[sorted.size() / 2], sorted.front(),
              kReps, kBatch);
}

int Main() {
  Fixture f;
  ContextPtr page = f.bridge->PageContext();
  auto dispatch = Measure([&] {
    f.bridge->HandleCall(page, kCall, true);
    f.host->RunAll();
  });
  // Every call must have ended in one flushed reply, or the figure means nothing.
  size_t expected = static_cast<size_t>(kBatch) * (kReps + 1);
  if (f.host->scripts != expected) {
    std::fprintf(stderr, "bridge_dispatch_bench: %zu replies flushed for %zu calls\n", f.host->scripts, expected);
    return 1;
  }
  Print("dispatch_call", dispatch);

  auto bare = Measure([] {
    auto v = json::Parse(kCall);
    g_sink = g_sink + json::WriteForScript(*v)->size();
  });
  Print("bare_parse_write", bare);
  return 0;
}

}  // namespace
}  // namespace wisp::bench

int main() { return wisp::bench::Main(); }
