// message_bench: how long one large page message (not a call) holds the UI
// thread, through the whole stack (GTK backend, core window, bridge).
//
// The page posts, over the real WebKit message handler and with the window's
// secret, one message of about --kb kilobytes: an object of many small members
// ("members") or one long text ("text"), then calls Bench.Mark. A GLib timer
// ticks every millisecond on the UI thread; the figure is the longest gap
// between two ticks from the post to the mark, median of --runs posts.
//
// usage: message_bench [--kb 600] [--runs 5]
// Needs a display (run it under tests/e2e/xvfb-run.sh).

#include <glib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/app/app.h"
#include "core/bridge/bridge.h"
#include "core/bridge/service.h"
#include "core/window/window.h"
#include "gtk/gtk_backend.h"

namespace {

using Clock = std::chrono::steady_clock;

std::mutex g_mu;
Clock::time_point g_last_tick;
double g_max_gap_ms = 0;
std::atomic<bool> g_marked{false};

gboolean Tick(gpointer) {
  auto now = Clock::now();
  std::lock_guard lock(g_mu);
  g_max_gap_ms = std::max(g_max_gap_ms, std::chrono::duration<double, std::milli>(now - g_last_tick).count());
  g_last_tick = now;
  return G_SOURCE_CONTINUE;
}

void ResetGap() {
  std::lock_guard lock(g_mu);
  g_last_tick = Clock::now();
  g_max_gap_ms = 0;
}

double MaxGap() {
  std::lock_guard lock(g_mu);
  return g_max_gap_ms;
}

int Arg(int argc, char** argv, const char* name, int fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return std::atoi(argv[i + 1]);
  return fallback;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Builds the message in the page, so only its delivery and handling count.
std::string PostScript(const std::string& secret, const std::string& shape, int kb) {
  std::string s = "(()=>{const n=" + std::to_string(kb) + "*1024;let body;";
  if (shape == "members") {
    s += "const parts=[];let size=0;for(let i=0;size<n;i++){const m='\"m'+i+'\":0';parts.push(m);size+=m.length+1}"
         "body='{\"t\":\"context-menu\",'+parts.join(',')+'}';";
  } else {
    s += "body='{\"t\":\"context-menu\",\"s\":\"'+'x'.repeat(n)+'\"}';";
  }
  s += "window.webkit.messageHandlers.wisp.postMessage('" + secret +
       "'+body);wisp.call('Bench.Mark');return body.length})()";
  return s;
}

}  // namespace

namespace wisp::bench {

class Bench {
 public:
  void Mark() { g_marked = true; }
};
WISP_SERVICE(Bench, Mark)

}  // namespace wisp::bench

int main(int argc, char** argv) {
  using namespace wisp;
  const int kb = Arg(argc, argv, "--kb", 600);
  const int runs = Arg(argc, argv, "--runs", 5);
  static bench::Bench bench;
  SetBackendFactory([] { return gtk::NewBackend(); });
  Bind(&bench);
  App().WhenReady([kb, runs] {
    WindowOptions o;
    o.Title = "message bench";
    o.Width = 400;
    o.Height = 300;
    std::shared_ptr<Window> window = NewWindow(o);
    auto started = std::make_shared<bool>(false);
    window->Page()->OnDOMReady([window, started, kb, runs] {
      if (*started) return;
      *started = true;
      g_timeout_add(1, Tick, nullptr);
      std::thread([window, kb, runs] {
        std::string secret = window->BridgeOf()->Secret();
        for (const char* shape : {"none", "members", "text"}) {
          std::vector<double> gaps;
          for (int i = 0; i < runs; ++i) {
            g_marked = false;
            App().Loop().OnMain([] { ResetGap(); });
            std::string script = std::strcmp(shape, "none") == 0
                                     ? "(wisp.call('Bench.Mark'),0)"
                                     : PostScript(secret, shape, kb);
            auto r = window->Page()->EvalJSON(script);
            if (!r.ok()) std::fprintf(stderr, "eval: %s\n", r.Err().Text().c_str());
            while (!g_marked) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            double gap = 0;
            App().Loop().OnMain([&] { gap = MaxGap(); });
            gaps.push_back(gap);
          }
          std::printf("%-8s %4d KB: longest UI-thread gap, median of %d: %8.1f ms\n", shape,
                      std::strcmp(shape, "none") == 0 ? 0 : kb, runs, Median(gaps));
          std::fflush(stdout);
        }
        App().Quit();
      }).detach();
    });
    window->Page()->LoadHTML("<!doctype html><title>bench</title><p>bench</p>", "");
  });
  return App().Run().ok() ? 0 : 1;
}
