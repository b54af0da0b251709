// The web view's half of a native window: the WebKitWebView and its settings,
// the user scripts, the "wisp" message handler, script evaluation and async
// functions, and the page operations.

#include "gtk/native_window.h"

#include <memory>

#include "base/context.h"
#include "gtk/backend_impl.h"

namespace wisp::gtk {

// The content manager gets the "wisp" handler and the user scripts before the view exists, because
// the view is constructed with it. Every signal then passes this window as user data, so the
// window must outlive view_'s signals.
void NativeWindow::BuildView(const platform::WindowOptions& options) {
  content_ = webkit_user_content_manager_new();
  g_signal_connect(content_, "script-message-received::wisp", G_CALLBACK(OnScriptMessage), this);
  webkit_user_content_manager_register_script_message_handler(content_, "wisp");
  InstallScripts(options.UserScripts);

  // The web context, the content manager and the automation flag go in as construction properties,
  // because the view takes them only when it is created.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,
                                       "web-context", backend_.Context(),
                                       "user-content-manager", content_,
                                       "is-controlled-by-automation", backend_.Automation() ? TRUE : FALSE,
                                       nullptr));
  // Sinking the floating reference makes view_ owned by this window rather than by the container
  // it is later packed into.
  g_object_ref_sink(view_);

  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_developer_extras(settings, options.DevTools);
  // Pages may not open new windows from script on their own; such requests go through the "create"
  // signal.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, options.SwipeNavigation);
  webkit_settings_set_media_playback_requires_user_gesture(settings, !options.Autoplay);
  // A full UserAgent replaces the default string. Only when it is empty is UserAgentSuffix
  // appended to the default as application details, with no version.
  if (!options.UserAgent.empty()) {
    webkit_settings_set_user_agent(settings, options.UserAgent.c_str());
  } else if (!options.UserAgentSuffix.empty()) {
    webkit_settings_set_user_agent_with_application_details(settings, options.UserAgentSuffix.c_str(), nullptr);
  }
  // A zero or negative Zoom keeps WebKit's default level.
  if (options.Zoom > 0) webkit_web_view_set_zoom_level(view_, options.Zoom);
  if (options.BackgroundColor) {
    GdkRGBA rgba = ToRGBA(*options.BackgroundColor);
    webkit_web_view_set_background_color(view_, &rgba);
  }

  g_signal_connect(view_, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(OnLoadFailed), this);
  g_signal_connect(view_, "notify::title", G_CALLBACK(OnTitle), this);
  g_signal_connect(view_, "notify::zoom-level", G_CALLBACK(OnZoom), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(OnProcessTerminated), this);
  g_signal_connect(view_, "create", G_CALLBACK(OnCreate), this);
  g_signal_connect(view_, "close", G_CALLBACK(OnClosedByPage), this);
  g_signal_connect(view_, "permission-request", G_CALLBACK(OnPermission), this);
  g_signal_connect(view_, "context-menu", G_CALLBACK(OnContextMenu), this);
  g_signal_connect(view_, "button-press-event", G_CALLBACK(OnButtonPress), this);
  file_drop_ = std::make_unique<FileDrop>(GTK_WIDGET(view_));
}

void NativeWindow::InstallScripts(const std::vector<platform::UserScript>& scripts) {
  // Removing every script first makes a second call replace the set rather than add to it, which
  // SetUserScripts relies on.
  webkit_user_content_manager_remove_all_scripts(content_);
  for (const platform::UserScript& s : scripts) {
    // The bridge runtime must see the top frame only: a frame of another origin
    // would otherwise get the window's secret.
    WebKitUserScript* script = webkit_user_script_new(
        s.Source.c_str(),
        s.AllFrames ? WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES : WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        s.AtDocumentEnd ? WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END : WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
        nullptr, nullptr);
    webkit_user_content_manager_add_script(content_, script);
    // The manager keeps its own reference, so this one is dropped at once.
    webkit_user_script_unref(script);
  }
}

void NativeWindow::OnScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;  // the runtime only posts text
  gchar* text = jsc_value_to_string(value);
  std::string message = text ? text : "";
  g_free(text);
  // self is the window passed when connecting the signal. A null string from JavaScriptCore
  // arrives as an empty message.
  static_cast<NativeWindow*>(self)->handler_->Message(message);
}

// ---- Page operations ------------------------------------------------------

namespace {

// Heap-held for the duration of one async call. OnAsyncDone takes ownership and deletes it after
// calling done exactly once.
struct AsyncCall {
  std::function<void(std::string, std::optional<Error>)> done;
};

void OnAsyncDone(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<AsyncCall> call(static_cast<AsyncCall*>(data));
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (!value) {
    // A script error carries the page's exception text; any other failure means
    // the page went away (navigated or closed) before the function answered.
    bool script_error = error && error->domain == WEBKIT_JAVASCRIPT_ERROR;
    std::string message = error ? error->message : "unknown error";
    g_clear_error(&error);
    call->done({}, script_error ? Error(message) : Error("wisp: the page navigated away before it answered"));
    return;
  }
  // The body answers a JSON text; any other value reads as empty.
  std::string text;
  // Numbers, objects or undefined leave text empty rather than being converted.
  if (jsc_value_is_string(value)) {
    gchar* s = jsc_value_to_string(value);
    text = s ? s : "";
    g_free(s);
  }
  g_object_unref(value);
  call->done(std::move(text), std::nullopt);
}

}  // namespace

void NativeWindow::CallAsyncFunction(const std::string& script,
                                     std::function<void(std::string, std::optional<Error>)> done) {
  // A closed window answers at once with WindowDestroyedError and never touches view_.
  if (closed_) {
    if (done) done({}, WindowDestroyedError());
    return;
  }
  auto* call = new AsyncCall{std::move(done)};
  // An empty callback is replaced by a no-op so that OnAsyncDone can call done without a check.
  if (!call->done) call->done = [](std::string, std::optional<Error>) {};
  // The script is passed with its byte length as a function body with no arguments, world, source
  // URI or cancellable. Its answer arrives in OnAsyncDone together with call.
  webkit_web_view_call_async_javascript_function(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                                 nullptr, nullptr, nullptr, OnAsyncDone, call);
}

void NativeWindow::Eval(const std::string& script) {
  // Fire-and-forget: with no callback, both the result and any script error are dropped.
  if (closed_) return;
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

// When the window is closed, the check returns false before view_ is used; the same pattern guards
// every getter below.
bool NativeWindow::CanGoBack() { return !closed_ && webkit_web_view_can_go_back(view_); }
bool NativeWindow::CanGoForward() { return !closed_ && webkit_web_view_can_go_forward(view_); }
void NativeWindow::GoBack() {
  if (closed_) return;
  webkit_web_view_go_back(view_);
  ExpectAppLoad();
}
void NativeWindow::GoForward() {
  if (closed_) return;
  webkit_web_view_go_forward(view_);
  ExpectAppLoad();
}
bool NativeWindow::IsLoading() { return !closed_ && webkit_web_view_is_loading(view_); }
void NativeWindow::LoadHTML(const std::string& html, const std::string& base_url) {
  if (closed_) return;
  // An empty base_url passes null, so the page gets no base URI.
  webkit_web_view_load_html(view_, html.c_str(), base_url.empty() ? nullptr : base_url.c_str());
  ExpectAppLoad();
}
void NativeWindow::LoadURL(const std::string& url) {
  if (closed_) return;
  webkit_web_view_load_uri(view_, url.c_str());
  ExpectAppLoad();
}
void NativeWindow::Reload(bool ignore_cache) {
  if (closed_) return;
  ignore_cache ? webkit_web_view_reload_bypass_cache(view_) : webkit_web_view_reload(view_);
  ExpectAppLoad();
}
void NativeWindow::SetUserAgent(const std::string& user_agent) {
  // This replaces the whole string, including any suffix set when the view was built.
  if (!closed_) webkit_settings_set_user_agent(webkit_web_view_get_settings(view_), user_agent.c_str());
}
void NativeWindow::SetUserScripts(const std::vector<platform::UserScript>& scripts) {
  if (!closed_) InstallScripts(scripts);
}
// A zero or negative zoom is ignored, so that 0 can stand for "closed" in Zoom().
void NativeWindow::SetZoom(double zoom) { if (!closed_ && zoom > 0) webkit_web_view_set_zoom_level(view_, zoom); }
void NativeWindow::StopLoading() { if (!closed_) webkit_web_view_stop_loading(view_); }
std::string NativeWindow::URL() {
  const char* uri = closed_ ? nullptr : webkit_web_view_get_uri(view_);
  return uri ? uri : "";
}
std::string NativeWindow::UserAgent() {
  if (closed_) return {};
  const char* ua = webkit_settings_get_user_agent(webkit_web_view_get_settings(view_));
  return ua ? ua : "";
}
uintptr_t NativeWindow::WebViewHandle() { return closed_ ? 0 : reinterpret_cast<uintptr_t>(view_); }
// A closed window reports 0, a level SetZoom never sets.
double NativeWindow::Zoom() { return closed_ ? 0 : webkit_web_view_get_zoom_level(view_); }

}  // namespace wisp::gtk
