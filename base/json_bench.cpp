// Parsing cost by shape: an object of n members beside an array of n items of
// the same text size, so a member-insertion cost that grows with the object's
// size shows as a widening gap between the two rows of each n.

#include <benchmark/benchmark.h>

#include <string>

#include "base/json.h"

namespace wisp::json {
namespace {

// {"m0":0,"m1":1,...} and [["m0",0],["m1",1],...]: the same names and numbers.
std::string Members(int n, bool as_object) {
  std::string out(1, as_object ? '{' : '[');
  for (int i = 0; i < n; ++i) {
    if (i) out += ',';
    std::string name = "\"m" + std::to_string(i) + "\"";
    out += as_object ? name + ":" + std::to_string(i) : "[" + name + "," + std::to_string(i) + "]";
  }
  out += as_object ? '}' : ']';
  return out;
}

void Run(benchmark::State& state, bool as_object) {
  const std::string text = Members(static_cast<int>(state.range(0)), as_object);
  for (auto _ : state) {
    auto v = Parse(text);
    if (!v.ok()) state.SkipWithError(v.Err().Text().c_str());
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_ParseObject(benchmark::State& state) { Run(state, true); }
void BM_ParseArrayBaseline(benchmark::State& state) { Run(state, false); }

BENCHMARK(BM_ParseObject)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseArrayBaseline)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wisp::json

BENCHMARK_MAIN();
