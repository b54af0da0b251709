/*
 * Sets up the benchmark bridge: a host whose posted tasks wait in a deque until RunAll, and a
 * trusted bridge over it with Adder bound.
 */
#include "core/bridge/bench_fixture.h"

namespace wisp::bench {

WISP_SERVICE(Adder, Add)

bool CountingHost::Post(Task task) {
  tasks.push_back(std::move(task));
  return true;
}

void CountingHost::EvalScript(const std::string& script) {
  bytes += script.size();
  ++scripts;
}

bool CountingHost::OnMain(Task action) {
  action();
  return true;
}

// Loops until the deque is empty, so tasks posted while running also run.
void CountingHost::RunAll() {
  while (!tasks.empty()) {
    Task t = std::move(tasks.front());
    tasks.pop_front();
    t();
  }
}

Fixture::Fixture() {
  WISP_MUST(registry.Bind("", DescribeService(&adder), false));
  host = std::make_shared<CountingHost>();
  bridge = WISP_MUST(Bridge::Create(host, BridgeOptions{1, false, &registry}));
  bridge->ResetPage(nullptr, nullptr, nullptr);
  bridge->SetTrusted(true);
}

}  // namespace wisp::bench
