// libFuzzer target: arbitrary page messages into HandleMessage, with and
// without the window's secret, for an untrusted window (calls answered on
// this thread) and a trusted one (calls dispatched here instead of on a
// worker, so one input is one deterministic run).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/bridge/bridge.h"
#include "core/bridge/channel.h"
#include "core/bridge/fake_host.h"
#include "core/bridge/service.h"
#include "core/bridge/window_service.h"

namespace {

class Target {
 public:
  std::string Echo(std::string s, wisp::Variadic<int64_t> rest) { return s + std::to_string(rest.values.size()); }
  wisp::Status Fail(const wisp::ContextPtr&, std::map<std::string, double> m) { return wisp::Error("no"); }
  // Raw JSON goes back out through the writer; the float takes numbers out of its range.
  wisp::RawJSON Keep(wisp::RawJSON raw, float f, std::map<uint8_t, int32_t> m) { return raw; }
  // A few values, never enough to wait for the page's confirmation.
  wisp::Status Stream(wisp::Channel<std::string> ch, int64_t n) {
    for (int64_t i = 0; i < n && i < 4; ++i) WISP_TRY(ch.Send(std::to_string(i)));
    return {};
  }
};
WISP_SERVICE(Target, Echo, Fail, Keep, Stream)

struct World {
  World() {
    // A service that failed to bind would leave the calls nothing to reach.
    if (!registry.Bind("", wisp::DescribeService(&target), false).ok() || !wisp::BindWindowService(registry).ok())
      std::abort();
    host = std::make_shared<wisp::testing::FakeHost>();
    untrusted = *wisp::Bridge::Create(host, wisp::BridgeOptions{1, true, &registry});
    trusted = *wisp::Bridge::Create(host, wisp::BridgeOptions{2, false, &registry});
    untrusted->ResetPage(nullptr, nullptr, nullptr);
    trusted->ResetPage(nullptr, nullptr, nullptr);
    trusted->SetTrusted(true);
    wisp::SetDiagnosticSink([](const std::string&) {});
  }
  Target target;
  wisp::ServiceRegistry registry;
  std::shared_ptr<wisp::testing::FakeHost> host;
  std::shared_ptr<wisp::Bridge> untrusted, trusted;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World* world = new World();
  std::string text(reinterpret_cast<const char*>(data), size);
  world->untrusted->HandleMessage(text);
  world->untrusted->HandleMessage(world->untrusted->Secret() + text);
  if (text.rfind(R"({"t":"call",)", 0) == 0) {
    world->trusted->HandleCall(world->trusted->PageContext(), text, true);
  } else {
    world->trusted->HandleMessage(world->trusted->Secret() + text);
  }
  world->host->RunUntilIdle();
  return 0;
}
