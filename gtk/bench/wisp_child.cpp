// The wisp side of the bench: the same page through the whole stack (GTK
// backend, application core, app-scheme serving from a file tree, the bridge
// with its worker threads and batched replies).

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/file_tree.h"
#include "core/app/app.h"
#include "core/bridge/service.h"
#include "core/scheme/frontend.h"
#include "core/window/window.h"
#include "gtk/bench/bench_site.h"
#include "gtk/gtk_backend.h"

namespace wisp::bench {

namespace {

std::atomic<long long> g_t0{0};
std::atomic<double> g_start_ms{-1};
std::atomic<long long> g_pss_kb{0};

}  // namespace

// Named like the installer's service, so the unchanged page calls it.
class Installer {
 public:
  RawJSON Init() {
    double expected = -1;
    double now = (MonotonicNs() - g_t0.load()) / 1e6;
    if (g_start_ms.compare_exchange_strong(expected, now)) {
      std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        g_pss_kb = TreePssKb(getpid());
      }).detach();
    }
    return RawJSON{R"({"restore":false,"release":false})"};
  }
};
WISP_SERVICE(Installer, Init)

class Bench {
 public:
  int64_t Echo(int64_t i) { return i; }
  void Done(std::string results) {
    auto out = nlohmann::json::parse(results, nullptr, false);
    if (out.is_discarded()) out = nlohmann::json::object();
    out["start_ms"] = g_start_ms.load();
    out["pss_kb"] = g_pss_kb.load();
    std::printf("%s\n", out.dump().c_str());
    std::fflush(stdout);
    App().Quit();
  }
};
WISP_SERVICE(Bench, Echo, Done)

int RunWisp(std::map<std::string, std::string> site, long long t0) {
  g_t0 = t0;
  static auto* bytes = new std::map<std::string, std::string>(std::move(site));
  static auto* files = new std::vector<EmbeddedFile>();
  for (auto& [path, data] : *bytes) files->push_back({path, data});
  SetBackendFactory([] { return gtk::NewBackend(); });
  SetFrontend(FileTree(std::span<const EmbeddedFile>(files->data(), files->size())));
  static Installer installer;
  static Bench bench;
  Bind(&installer, &bench);
  App().WhenReady([] {
    WindowOptions o;
    o.Title = "bench";
    o.URL = "/";
    o.Width = 560;
    o.Height = 370;
    o.Frameless = true;
    NewWindow(o);
  });
  auto status = App().Run();
  return status.ok() ? 0 : 1;
}

}  // namespace wisp::bench
