// Serving a 50 MB file from a file tree through the scheme writer, beside a plain
// memcpy of the same bytes. Both report bytes per second (MB/s in the counters).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/file_tree.h"
#include "core/scheme/file_server.h"
#include "core/scheme/scheme_serve.h"

namespace {

constexpr size_t kSize = 50u << 20;

const std::string& Payload() {
  static const std::string data = [] {
    std::string s(kSize, '\0');
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>(i * 2654435761u >> 24);
    return s;
  }();
  return data;
}

// Takes body bytes like an engine reading the stream: copies them out.
class SinkResponder final : public wisp::platform::SchemeResponder, public wisp::platform::SchemeBodyWriter {
 public:
  void Fail(const wisp::Error&) override {}
  void Finish() override {}
  void Respond(int64_t, const wisp::Header&) override {}
  void Write(std::string_view) override {}
  wisp::Status WriteBody(std::string_view data) override {
    if (sink.size() < data.size()) sink.resize(data.size());
    std::memcpy(sink.data(), data.data(), data.size());
    total += data.size();
    return {};
  }
  std::vector<char> sink;
  size_t total = 0;
};

// Runs every task at once, in place: the bench measures serving, not the queue.
class InlineQueue final : public wisp::UIQueue {
 public:
  bool Post(wisp::Task t) override {
    t();
    return true;
  }
  bool OnMain(wisp::Task t) override {
    t();
    return true;
  }
  void Step() override {}
  void Wake() override {}
  bool IsMainThread() const override { return true; }
};

void BM_ServeEmbedded50MB(benchmark::State& state) {
  static const wisp::EmbeddedFile files[] = {{"big.bin", Payload()}};
  auto server = wisp::FileServer(wisp::EmbeddedSource(wisp::FileTree(files)));
  InlineQueue ui;
  for (auto _ : state) {
    auto responder = std::make_shared<SinkResponder>();
    wisp::platform::SchemeRequest req;
    req.Method = "GET";
    req.URL = "wisp://localhost/big.bin";
    req.Responder = responder;
    wisp::ServeScheme({}, server, req, ui);
    if (responder->total != kSize) state.SkipWithError("short body");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize));
}
BENCHMARK(BM_ServeEmbedded50MB)->Unit(benchmark::kMillisecond);

void BM_Memcpy50MB(benchmark::State& state) {
  std::vector<char> out(kSize);
  const std::string& in = Payload();
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), kSize);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize));
}
BENCHMARK(BM_Memcpy50MB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
