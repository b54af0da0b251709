// channel_bench: how many values per second reach the page from native code
// through a channel, beside one bridge call per value and beside the engine's
// own messaging (evaluate_javascript one value at a time and sixteen to a
// script, postMessage round trips), on the same WebKitGTK in one run. Also the other direction, page to
// native, where a channel carries only acknowledgements and the close: there
// the figures are calls (one after the other, and all at once) beside raw
// postMessage.
//
// Payloads are JSON texts of 64 bytes and of 64 KiB. The page measures every
// figure itself (performance.now from the first request to the last value
// taken) and each is the median of --runs runs.
//
// usage: channel_bench [--runs 3] [--scale 1]
// Needs a display (run it under tests/e2e/xvfb-run.sh).

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/json.h"
#include "core/app/app.h"
#include "core/bridge/bridge.h"
#include "core/bridge/channel.h"
#include "core/bridge/service.h"
#include "core/window/window.h"
#include "gtk/gtk_backend.h"

namespace {

int Arg(int argc, char** argv, const char* name, int fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return std::atoi(argv[i + 1]);
  return fallback;
}

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

constexpr int kSizes[] = {64, 64 * 1024};

// The text a value is made of: a JSON string whose text is `size` bytes long.
std::string Payload(int size) { return std::string(static_cast<size_t>(size - 2), 'x'); }
std::string PayloadJSON(int size) { return "\"" + Payload(size) + "\""; }

// How many values each figure moves: enough for a second or more of work at
// the expected rate, fewer for the slow ways and the large payload.
struct Counts {
  int fast;  // channels, raw pushes, bursts
  int slow;  // one round trip per value
};
Counts CountsFor(int size, int scale) {
  return size <= 64 ? Counts{20000 * scale, 2000 * scale} : Counts{2000 * scale, 500 * scale};
}

// One run's figures, in milliseconds, by name and payload size.
using Figures = std::map<std::string, std::map<int, std::vector<double>>>;

// ---- The baseline: a plain web view of the same engine, no wisp ----------
//
// Its page asks over postMessage and the program answers with one
// evaluate_javascript per value; the page reports its figures as one message.
constexpr char kRawPage[] = R"HTML(<!doctype html><title>raw</title><script>
(() => {
  const post = (m) => window.webkit.messageHandlers.raw.postMessage(m);
  const now = () => performance.now();
  let waiter = null;
  let count = 0;
  let target = 0;
  const wake = (v) => { const w = waiter; waiter = null; if (w) w(v); };
  window.__v = (v) => { if (++count === target) wake(); };
  window.__vs = (vs) => { for (const v of vs) if (v.length > 0 && ++count === target) wake(); };
  window.__r = (v) => wake(v);
  const ask = (m) => new Promise((resolve) => { waiter = resolve; post(m); });
  const value = (size) => JSON.stringify('x'.repeat(size - 2));
  // The program pushes n values its way (`what`); done when the last arrives.
  const pushed = async (what, n, size) => {
    count = 0;
    target = n;
    const t = now();
    await ask(what + ' ' + n + ' ' + size);
    return now() - t;
  };
  const tests = {
    push: (n, size) => pushed('push', n, size),
    pushBatch: (n, size) => pushed('pushb', n, size),
    async get(n, size) {
      const t = now();
      for (let i = 0; i < n; i++) if ((await ask('get ' + size)).length !== size - 2) throw new Error('short');
      return now() - t;
    },
    async put(n, size) {
      const v = value(size);
      const t = now();
      for (let i = 0; i < n; i++) post('put ' + v);
      if (await ask('count') !== n) throw new Error('lost messages');
      return now() - t;
    },
    async putWait(n, size) {
      const v = value(size);
      const t = now();
      for (let i = 0; i < n; i++) await ask('putr ' + v);
      return now() - t;
    },
  };
  window.__run = async (plan) => {
    const out = [];
    for (const [name, n, size] of plan) out.push(await tests[name](n, size));
    post('done ' + JSON.stringify(out));
  };
})();
</script>)HTML";

struct Raw {
  WebKitWebView* view = nullptr;
  GtkWidget* window = nullptr;
  std::map<int, std::string> payloads;  // size -> JSON text
  long long put = 0;                    // messages counted since the last "count"
  std::mutex mu;
  std::condition_variable cv;
  std::string results;
  bool loaded = false;
  bool done = false;
};

void Evaluate(Raw* raw, const std::string& script) {
  webkit_web_view_evaluate_javascript(raw->view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

// Values per script in the raw batched stream.
constexpr int kPerScript = 16;

void OnRawMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* raw = static_cast<Raw*>(data);
  gchar* chars = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  std::string text = chars;
  g_free(chars);
  if (text.rfind("put ", 0) == 0) {
    ++raw->put;
  } else if (text.rfind("putr ", 0) == 0) {
    Evaluate(raw, "__r(0)");
  } else if (text == "count") {
    Evaluate(raw, "__r(" + std::to_string(raw->put) + ")");
    raw->put = 0;
  } else if (text.rfind("get ", 0) == 0) {
    Evaluate(raw, "__r(" + raw->payloads[std::atoi(text.c_str() + 4)] + ")");
  } else if (text.rfind("pushb ", 0) == 0) {
    // The engine's best case for a stream: many values to one script, the
    // scripts sent without waiting.
    int n = 0;
    int size = 0;
    std::sscanf(text.c_str() + 6, "%d %d", &n, &size);
    for (int sent = 0; sent < n; sent += kPerScript) {
      std::string script = "__vs([";
      for (int i = sent; i < std::min(n, sent + kPerScript); ++i) script += (i > sent ? "," : "") + raw->payloads[size];
      Evaluate(raw, script + "])");
    }
  } else if (text.rfind("push ", 0) == 0) {
    int n = 0;
    int size = 0;
    std::sscanf(text.c_str() + 5, "%d %d", &n, &size);
    const std::string script = "__v(" + raw->payloads[size] + ")";
    for (int i = 0; i < n; ++i) Evaluate(raw, script);
  } else if (text.rfind("done ", 0) == 0) {
    std::lock_guard lock(raw->mu);
    raw->results = text.substr(5);
    raw->done = true;
    raw->cv.notify_all();
  }
}

void OnRawLoaded(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  auto* raw = static_cast<Raw*>(data);
  std::lock_guard lock(raw->mu);
  raw->loaded = true;
  raw->cv.notify_all();
}

// The plan both programs run: (name, count, size) in order.
struct Step {
  std::string name;
  int n;
  int size;
};

std::string PlanJSON(const std::vector<Step>& plan) {
  std::string s = "[";
  for (size_t i = 0; i < plan.size(); ++i) {
    s += (i ? ",[\"" : "[\"") + plan[i].name + "\"," + std::to_string(plan[i].n) + "," +
         std::to_string(plan[i].size) + "]";
  }
  return s + "]";
}

// Runs the raw plan once on the UI thread's web view; returns the figures in
// plan order, or nothing when the page failed.
std::vector<double> RunRaw(Raw* raw, const std::vector<Step>& plan) {
  {
    std::lock_guard lock(raw->mu);
    raw->done = false;
  }
  std::string script = "__run(" + PlanJSON(plan) + ")";
  wisp::App().Loop().OnMain([&] { Evaluate(raw, script); });
  std::unique_lock lock(raw->mu);
  if (!raw->cv.wait_for(lock, std::chrono::minutes(5), [&] { return raw->done; })) return {};
  std::vector<double> out;
  auto parsed = wisp::json::Parse(raw->results);
  if (!parsed.ok() || !parsed.Value().is_array()) return {};
  for (const auto& v : parsed.Value()) out.push_back(v.is_number() ? v.get<double>() : -1);
  return out;
}

}  // namespace

namespace wisp::bench {

class Bench {
 public:
  // `n` values through one channel, one Send each.
  Status Stream(Channel<std::string> out, int64_t n, int64_t size) {
    const std::string value = Payload(static_cast<int>(size));
    for (int64_t i = 0; i < n; ++i) {
      if (auto s = out.Send(value); !s.ok()) return s;
    }
    return {};
  }
  // One value per call.
  std::string Value(int64_t size) { return Payload(static_cast<int>(size)); }
  // One value per call, the other way.
  void Sink(const std::string&) {}
};
WISP_SERVICE(Bench, Stream, Value, Sink)

}  // namespace wisp::bench

namespace {

// The wisp figures: each is one script in the bench page that returns its
// milliseconds (and fails when a value went missing).
std::string WispScript(const Step& s) {
  const std::string n = std::to_string(s.n);
  const std::string size = std::to_string(s.size);
  const std::string value = "'x'.repeat(" + size + "-2)";
  // The reply comes after the last value, so the call's time is the stream's.
  if (s.name == "stream") {
    return "(async()=>{let n=0;const ch=wisp.channel((v)=>{if(v.length===" + size +
           "-2)n++});const t=performance.now();await wisp.call('Bench.Stream',ch," + n + "," + size +
           ");const ms=performance.now()-t;if(n!==" + n + ")throw new Error('got '+n);return ms})()";
  }
  if (s.name == "iterate") {
    return "(async()=>{let n=0;const ch=wisp.channel();const t=performance.now();const p=wisp.call('Bench.Stream',ch," +
           n + "," + size + ");for await(const v of ch)if(v.length===" + size +
           "-2)n++;await p;const ms=performance.now()-t;if(n!==" + n + ")throw new Error('got '+n);return ms})()";
  }
  if (s.name == "get") {
    return "(async()=>{const t=performance.now();for(let i=0;i<" + n + ";i++){const v=await wisp.call('Bench.Value'," +
           size + ");if(v.length!==" + size + "-2)throw new Error('short')}return performance.now()-t})()";
  }
  if (s.name == "putWait") {
    return "(async()=>{const v=" + value + ";const t=performance.now();for(let i=0;i<" + n +
           ";i++)await wisp.call('Bench.Sink',v);return performance.now()-t})()";
  }
  if (s.name == "putBurst") {
    return "(async()=>{const v=" + value + ";const t=performance.now();const c=[];for(let i=0;i<" + n +
           ";i++)c.push(wisp.call('Bench.Sink',v));await Promise.all(c);return performance.now()-t})()";
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace wisp;
  const int runs = std::max(1, Arg(argc, argv, "--runs", 3));
  const int scale = std::max(1, Arg(argc, argv, "--scale", 1));
  static bench::Bench bench;
  static Raw raw;
  for (int size : kSizes) raw.payloads[size] = PayloadJSON(size);

  std::vector<Step> raw_plan;
  std::vector<Step> wisp_plan;
  // --channel-only 1: just the channel beside one call per value, for tuning
  // the flow control.
  const bool channel_only = Arg(argc, argv, "--channel-only", 0) != 0;
  for (int size : kSizes) {
    Counts c = CountsFor(size, scale);
    if (channel_only) {
      wisp_plan.push_back({"stream", c.fast, size});
      wisp_plan.push_back({"get", c.slow, size});
      continue;
    }
    for (const char* name : {"push", "pushBatch", "get", "put", "putWait"}) {
      const bool fast = std::strcmp(name, "get") != 0 && std::strcmp(name, "putWait") != 0;
      raw_plan.push_back({name, fast ? c.fast : c.slow, size});
    }
    wisp_plan.push_back({"stream", c.fast, size});
    wisp_plan.push_back({"iterate", c.fast, size});
    wisp_plan.push_back({"get", c.slow, size});
    wisp_plan.push_back({"putWait", c.slow, size});
    wisp_plan.push_back({"putBurst", c.fast, size});
  }

  SetBackendFactory([] { return gtk::NewBackend(); });
  Bind(&bench);
  App().WhenReady([&] {
    // The baseline view lives beside the wisp window, on the same UI thread;
    // the two never run at the same time.
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    g_signal_connect(content, "script-message-received::raw", G_CALLBACK(OnRawMessage), &raw);
    webkit_user_content_manager_register_script_message_handler(content, "raw");
    raw.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, nullptr));
    g_signal_connect(raw.view, "load-changed", G_CALLBACK(OnRawLoaded), &raw);
    raw.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(raw.window), 400, 300);
    // Side by side with the wisp window: a covered view may be throttled.
    gtk_window_move(GTK_WINDOW(raw.window), 450, 10);
    gtk_container_add(GTK_CONTAINER(raw.window), GTK_WIDGET(raw.view));
    webkit_web_view_load_html(raw.view, kRawPage, "http://127.0.0.1/");
    gtk_widget_show_all(raw.window);

    WindowOptions o;
    o.Title = "channel bench";
    o.X = 10;
    o.Y = 10;
    o.Width = 400;
    o.Height = 300;
    std::shared_ptr<Window> window = NewWindow(o);
    window->Page()->SetEvalTimeout(std::chrono::nanoseconds(0));  // a figure may take longer than 5 s
    auto started = std::make_shared<bool>(false);
    window->Page()->OnDOMReady([window, started, &raw_plan, &wisp_plan, runs] {
      if (*started) return;
      *started = true;
      std::thread([window, &raw_plan, &wisp_plan, runs] {
        {
          std::unique_lock lock(raw.mu);
          raw.cv.wait(lock, [] { return raw.loaded; });
        }
        Figures figures;
        // The two sides take turns going first, so neither always meets the
        // warmer (or the busier) machine.
        auto run_raw = [&] {
          auto raw_ms = RunRaw(&raw, raw_plan);
          if (raw_ms.size() != raw_plan.size()) std::fprintf(stderr, "channel_bench: the raw page failed\n");
          for (size_t i = 0; i < raw_ms.size(); ++i)
            figures["raw " + raw_plan[i].name][raw_plan[i].size].push_back(raw_plan[i].n / raw_ms[i] * 1000);
        };
        auto run_wisp = [&] {
          for (const Step& s : wisp_plan) {
            auto ms = window->Page()->EvalJSON(WispScript(s));
            double v = ms.ok() ? std::atof(ms.Value().c_str()) : -1;
            if (!ms.ok()) std::fprintf(stderr, "channel_bench: %s: %s\n", s.name.c_str(), ms.Err().Text().c_str());
            if (v > 0) figures["wisp " + s.name][s.size].push_back(s.n / v * 1000);
          }
        };
        for (int r = 0; r < runs; ++r) {
          if (raw_plan.empty()) {
            run_wisp();
          } else if (r % 2) {
            run_wisp();
            run_raw();
          } else {
            run_raw();
            run_wisp();
          }
        }
        auto row = [&](const char* label, const std::string& key) {
          if (figures[key].empty()) return;  // not measured in this run
          std::printf("%-52s", label);
          for (int size : kSizes) std::printf(" %12.0f", Median(figures[key][size]));
          std::printf("\n");
        };
        auto ratio = [&](const char* label, const std::string& a, const std::string& b) {
          if (figures[a].empty() || figures[b].empty()) return;
          std::printf("%-52s", label);
          for (int size : kSizes) {
            double x = Median(figures[a][size]);
            double y = Median(figures[b][size]);
            std::printf(" %11.1fx", y > 0 ? x / y : 0.0);
          }
          std::printf("\n");
        };
        std::printf("values per second, median of %d runs %16s %12s\n", runs, "64 B", "64 KiB");
        std::printf("page <- native\n");
        row("  wisp channel, listener", "wisp stream");
        row("  wisp channel, for await", "wisp iterate");
        row("  wisp, one call per value (sequential)", "wisp get");
        row("  raw, evaluate_javascript per value", "raw push");
        row("  raw, evaluate_javascript, 16 values per script", "raw pushBatch");
        row("  raw, postMessage + evaluate_javascript round trip", "raw get");
        ratio("  channel (listener) / sequential calls", "wisp stream", "wisp get");
        ratio("  channel (listener) / raw evaluate_javascript", "wisp stream", "raw push");
        // What any stream over script evaluation could reach at best.
        ratio("  raw 16 values per script / sequential calls", "raw pushBatch", "wisp get");
        std::printf("page -> native (a channel carries no values this way)\n");
        row("  wisp, one call per value (sequential)", "wisp putWait");
        row("  wisp, one call per value (all at once)", "wisp putBurst");
        row("  raw, postMessage per value", "raw put");
        row("  raw, postMessage round trip", "raw putWait");
        ratio("  wisp all at once / sequential", "wisp putBurst", "wisp putWait");
        std::fflush(stdout);
        App().Quit();
      }).detach();
    });
    window->Page()->LoadHTML("<!doctype html><title>bench</title><p>bench</p>", "");
  });
  return App().Run().ok() ? 0 : 1;
}
