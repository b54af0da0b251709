// Parsing accelerators as menus do (every item's shortcut, on every build of a
// menu), beside the baseline of copying the same texts into strings: the
// floor any parse that returns an owned key must pay. Goal: at most 200 ns per
// accelerator.

#include <benchmark/benchmark.h>

#include <string>

#include "accelerator/accelerator.h"

namespace {

// The shortcuts of the built-in edit, view and window menus, and a few longer ones.
const char* const kTexts[] = {
    "CmdOrCtrl+Z", "Ctrl+Y",        "CmdOrCtrl+X",   "CmdOrCtrl+C",          "CmdOrCtrl+V",
    "CmdOrCtrl+A", "CmdOrCtrl+R",   "Shift+CmdOrCtrl+R", "Ctrl+Shift+I",     "CmdOrCtrl+0",
    "CmdOrCtrl+Plus", "CmdOrCtrl+-", "F11",          "CmdOrCtrl+M",          "CmdOrCtrl+W",
    "Shift+Alt+CmdOrCtrl+V", "Alt+Num7", "Ctrl+Shift+PageDown", "MediaPreviousTrack", "Ctrl+Ä",
};
constexpr int kCount = sizeof(kTexts) / sizeof(kTexts[0]);

// Prints the time per accelerator ("per_acc", in seconds with an SI suffix:
// 74n is 74 ns) beside the time of one pass over all of them.
void PerAccelerator(benchmark::State& state) {
  state.counters["per_acc"] =
      benchmark::Counter(kCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Parse(benchmark::State& state) {
  for (auto _ : state) {
    for (const char* text : kTexts) {
      auto acc = wisp::accelerator::Parse(text, "windows");
      benchmark::DoNotOptimize(acc);
    }
  }
  PerAccelerator(state);
}
BENCHMARK(BM_Parse);

void BM_MenuTextOf(benchmark::State& state) {
  for (auto _ : state) {
    for (const char* text : kTexts) {
      auto shown = wisp::accelerator::MenuTextOf(text);
      benchmark::DoNotOptimize(shown);
    }
  }
  PerAccelerator(state);
}
BENCHMARK(BM_MenuTextOf);

void BM_BaselineCopy(benchmark::State& state) {
  for (auto _ : state) {
    for (const char* text : kTexts) {
      std::string copy(text);
      benchmark::DoNotOptimize(copy);
    }
  }
  PerAccelerator(state);
}
BENCHMARK(BM_BaselineCopy);

}  // namespace

BENCHMARK_MAIN();
