// The baseline: a plain WebKitGTK program written for the bench. It serves the
// same files from its own scheme handler (whole bodies from memory) and
// answers each page message with one evaluate_javascript, through a minimal
// `window.wisp.call` shim. No secret, no batching, no worker threads.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "gtk/bench/bench_site.h"

namespace wisp::bench {

namespace {

// State shared by the scheme handler and the message handler. One static instance is passed to
// both as user data. start_ms stays -1 until the first Installer.Init arrives, and pss_kb stays 0
// until two seconds after that.
struct Raw {
  std::map<std::string, std::string> site;
  long long t0 = 0;
  double start_ms = -1;
  long long pss_kb = 0;
  WebKitWebView* view = nullptr;
};

// Each call gets a numbered id and a pending resolver, and is posted as JSON {id, m, a} to the
// "raw" handler. Native code settles it by evaluating __rawReceive(id, value). minimize and close
// resolve at once without reaching native code.
constexpr char kShim[] = R"JS(
(() => {
  let next = 0;
  const pending = new Map();
  window.__rawReceive = (id, value) => { const p = pending.get(id); pending.delete(id); if (p) p(value); };
  const call = (m, ...a) => new Promise((resolve) => {
    const id = ++next;
    pending.set(id, resolve);
    window.webkit.messageHandlers.raw.postMessage(JSON.stringify({id, m, a}));
  });
  const done = () => Promise.resolve();
  window.wisp = {call, window: {minimize: done, close: done}};
})();
)JS";

void OnScheme(WebKitURISchemeRequest* request, gpointer data) {
  auto* raw = static_cast<Raw*>(data);
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.empty() || path == "/") path = "/index.html";
  auto it = raw->site.find(path.substr(1));
  if (it == raw->site.end()) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // The stream reads the map's string in place, with no copy and no destroy function. This relies
  // on the static Raw keeping the site unchanged while WebKit reads.
  GInputStream* stream = g_memory_input_stream_new_from_data(it->second.data(), it->second.size(), nullptr);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, it->second.size());
  webkit_uri_scheme_response_set_content_type(response, ContentType(path).c_str());
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void Reply(Raw* raw, long long id, const std::string& value) {
  // value must already be JSON text, since it is pasted in as a script literal. For example, id 3
  // with value "null" gives __rawReceive(3,null).
  std::string script = "__rawReceive(" + std::to_string(id) + "," + value + ")";
  webkit_web_view_evaluate_javascript(raw->view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void OnMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* raw = static_cast<Raw*>(data);
  gchar* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  // Parsing with exceptions off: a message that is not JSON is dropped, and its page promise never
  // settles.
  auto msg = nlohmann::json::parse(text, nullptr, false);
  g_free(text);
  if (msg.is_discarded()) return;
  long long id = msg["id"];
  std::string method = msg["m"];
  if (method == "Installer.Init") {
    // Only the first Init records the start time and schedules the single PSS sample two seconds
    // later.
    if (raw->start_ms < 0) {
      raw->start_ms = (MonotonicNs() - raw->t0) / 1e6;
      g_timeout_add(2000, [](gpointer d) -> gboolean {
        static_cast<Raw*>(d)->pss_kb = TreePssKb(getpid());
        return G_SOURCE_REMOVE;
      }, raw);
    }
    Reply(raw, id, R"({"restore":false,"release":false})");
  } else if (method == "Bench.Echo") {
    Reply(raw, id, msg["a"][0].dump());
  } else if (method == "Bench.Done") {
    // The page sends its results as a JSON string. The start time and PSS are merged in, and the
    // merged object is printed as the one stdout line the parent reads as this child's figures.
    auto out = nlohmann::json::parse(msg["a"][0].get<std::string>());
    out["start_ms"] = raw->start_ms;
    out["pss_kb"] = raw->pss_kb;
    std::printf("%s\n", out.dump().c_str());
    std::fflush(stdout);
    Reply(raw, id, "null");
    gtk_main_quit();
  }
}

}  // namespace

int RunRaw(std::map<std::string, std::string> site, long long t0) {
  // Static, so the pointer handed to the callbacks stays valid through gtk_main.
  static Raw raw;
  raw.site = std::move(site);
  raw.t0 = t0;
  gtk_init(nullptr, nullptr);
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, "bench", OnScheme, &raw, nullptr);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // The "::raw" detail matches the handler name registered next, which the shim posts to.
  g_signal_connect(content, "script-message-received::raw", G_CALLBACK(OnMessage), &raw);
  webkit_user_content_manager_register_script_message_handler(content, "raw");
  // Injected at document start, so window.wisp exists before the page's own scripts run.
  WebKitUserScript* shim = webkit_user_script_new(kShim, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, shim);
  raw.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                          content, nullptr));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // Same size and frameless look as the wisp child's window, so both programs draw the same page.
  gtk_window_set_default_size(GTK_WINDOW(window), 560, 370);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(raw.view));
  webkit_web_view_load_uri(raw.view, "bench://app/");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}

}  // namespace wisp::bench
