// How long a task posted from a worker thread takes to start running on the UI
// thread, through each road the Windows backend offers, beside a plain Win32
// program's PostMessageW to a window of its own, all in one run on one pump:
//
//   core queue     MainLoop::Post -> Signal (0x8001) -> Dispatch -> Drain -> task
//   backend Post   WinBackend::Post (0x800A) -> the posted function
//   Signal only    Signal -> Dispatch (the wake-up alone, no task)
//   PostMessageW   a plain window procedure, no wisp code
//
// Each latency row: one message in flight at a time; the worker waits for the
// task and then 1 ms more, so that the UI thread is back asleep in its pump
// (otherwise a drain still running picks the next task up without any
// message, which measures nothing of the loop). Median / 90th / 99th
// percentile in microseconds. The burst row: 20,000 tasks posted back to back, the time until
// the last one ran, in tasks per millisecond.
//
//   wine build/windows/windows/windows_loop_bench.exe     (needs an X display)

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/system_dlls.h"
#include "core/app/main_loop.h"
#include "testing/null_handler.h"
#include "windows/backend_impl.h"

namespace wisp::windows {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 1000;
constexpr int kBurst = 20000;
constexpr UINT kPlainMessage = WM_APP + 7;

// What the UI thread saw last, and the event the worker waits on.
struct Meter {
  HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  Clock::time_point ran;
  std::atomic<int> count{0};
  void Mark() {
    ran = Clock::now();
    count.fetch_add(1, std::memory_order_release);
    SetEvent(done);
  }
};
Meter* g_plain_meter = nullptr;

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kPlainMessage) {
    g_plain_meter->Mark();
    return 0;
  }
  return User32().DefWindowProcW(hwnd, message, wparam, lparam);
}

struct Row {
  std::string name;
  std::vector<double> micros;
};

void PrintLatency(const Row& row) {
  std::vector<double> v = row.micros;
  std::sort(v.begin(), v.end());
  auto at = [&](double q) { return v[static_cast<size_t>(q * (v.size() - 1))]; };
  std::printf("%-14s %9.1f %9.1f %9.1f\n", row.name.c_str(), at(0.5), at(0.9), at(0.99));
}

// One task in flight at a time: post, wait until the UI thread ran it.
Row MeasureLatency(const char* name, Meter& meter, const std::function<void()>& post) {
  Row row{name, {}};
  row.micros.reserve(kRounds);
  for (int i = 0; i < kRounds; ++i) {
    auto start = Clock::now();
    post();
    WaitForSingleObject(meter.done, INFINITE);
    row.micros.push_back(std::chrono::duration<double, std::micro>(meter.ran - start).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return row;
}

double MeasureBurst(Meter& meter, const std::function<void()>& post) {
  int base = meter.count.load();
  auto start = Clock::now();
  for (int i = 0; i < kBurst; ++i) post();
  while (meter.count.load(std::memory_order_acquire) - base < kBurst) WaitForSingleObject(meter.done, 1000);
  double ms = std::chrono::duration<double, std::milli>(meter.ran - start).count();
  return kBurst / ms;
}

int Main() {
  wisp::testing::NullHandler handler;
  WinBackend backend;
  if (auto status = backend.Init(&handler, platform::AppOptions{"loop bench", "regular", "", false}); !status.ok()) {
    std::fprintf(stderr, "%s\n", status.Err().Text().c_str());
    return 1;
  }
  MainLoop loop;
  loop.SetBackend(&backend);
  loop.EnableSignals();
  Meter signal_meter;
  // Set once: the worker only flips the flag (the function may still be running
  // when the worker goes on).
  std::atomic<bool> signal_only{false};
  handler.on_dispatch = [&] {
    if (signal_only.load()) {
      signal_meter.Mark();
    } else {
      loop.Drain();
    }
  };

  // The plain program's window, pumped by the same GetMessageW loop.
  Meter plain_meter;
  g_plain_meter = &plain_meter;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = PlainProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"PlainBenchWindow";
  User32().RegisterClassExW(&wc);
  HWND plain = User32().CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        wc.hInstance, nullptr);

  Meter core_meter, post_meter;
  std::vector<Row> rows;
  std::vector<std::pair<std::string, double>> bursts;
  std::thread worker;
  handler.on_ready = [&] {
    worker = std::thread([&] {
      auto core_post = [&] { loop.Post([&] { core_meter.Mark(); }); };
      auto backend_post = [&] { backend.Post([&] { post_meter.Mark(); }); };
      auto plain_post = [&] { User32().PostMessageW(plain, kPlainMessage, 0, 0); };
      // Signal alone: the dispatch marks, without a task.
      auto signal = [&] { backend.Signal(); };
      // Interleaved rounds, so that a burst of load on the machine hits every row alike.
      for (int pass = 0; pass < 2; ++pass) {
        rows.push_back(MeasureLatency("core queue", core_meter, core_post));
        rows.push_back(MeasureLatency("backend Post", post_meter, backend_post));
        rows.push_back(MeasureLatency("PostMessageW", plain_meter, plain_post));
      }
      signal_only = true;
      rows.push_back(MeasureLatency("Signal only", signal_meter, signal));
      signal_only = false;
      bursts.emplace_back("core queue", MeasureBurst(core_meter, core_post));
      bursts.emplace_back("backend Post", MeasureBurst(post_meter, backend_post));
      bursts.emplace_back("PostMessageW", MeasureBurst(plain_meter, plain_post));
      backend.Post([&] { backend.Quit(); });
    });
  };
  (void)backend.Run();
  worker.join();
  loop.Shutdown();

  std::printf("post-to-run latency, worker -> UI thread, %d rounds each (microseconds)\n", kRounds);
  std::printf("%-14s %9s %9s %9s\n", "road", "median", "p90", "p99");
  for (const Row& row : rows) PrintLatency(row);
  std::printf("\nburst of %d posts (tasks per millisecond until the last ran)\n", kBurst);
  for (auto& [name, rate] : bursts) std::printf("%-14s %9.1f\n", name.c_str(), rate);
  User32().DestroyWindow(plain);
  return 0;
}

}  // namespace
}  // namespace wisp::windows

int main() { return wisp::windows::Main(); }
