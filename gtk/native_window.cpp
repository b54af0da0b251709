#include "gtk/native_window.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "base/ascii.h"
#include "base/context.h"
#include "gtk/backend_impl.h"
#include "gtk/scheme_responder.h"

namespace wisp::gtk {

namespace {

// Open windows by their view (UI thread only): scheme requests and automation
// find their window here.
std::map<WebKitWebView*, NativeWindow*>& Views() {
  static auto* views = new std::map<WebKitWebView*, NativeWindow*>();
  return *views;
}
uint64_t next_serial = 0;

GdkRGBA ToRGBA(platform::Color c) {
  return GdkRGBA{c.R / 255.0, c.G / 255.0, c.B / 255.0, c.A / 255.0};
}

}  // namespace

std::shared_ptr<NativeWindow> NativeWindow::Create(GtkBackend& backend, const platform::WindowOptions& options,
                                                   std::shared_ptr<platform::WindowHandler> handler) {
  std::shared_ptr<NativeWindow> window(new NativeWindow(backend, options, std::move(handler)));
  window->Build(options);
  return window;
}

NativeWindow::NativeWindow(GtkBackend& backend, const platform::WindowOptions& options,
                           std::shared_ptr<platform::WindowHandler> handler)
    : backend_(backend), handler_(std::move(handler)) {
  closable_ = options.Closable;
  maximizable_ = options.Maximizable;
  minimizable_ = options.Minimizable;
  movable_ = options.Movable;
  min_size_ = options.MinSize;
  max_size_ = options.MaxSize;
  dev_tools_ = options.DevTools;
  serial_ = ++next_serial;
  schemes_.push_back("wisp");
  for (const std::string& scheme : options.Schemes) schemes_.push_back(AsciiLower(scheme));
}

NativeWindow::~NativeWindow() {
  if (!closed_ && window_) {
    // The core let go of a window it never closed: take it down quietly.
    Teardown();
    gtk_widget_destroy(window_);
  }
  if (last_press_) gdk_event_free(last_press_);
}

NativeWindow* NativeWindow::OfView(WebKitWebView* view) {
  auto it = Views().find(view);
  return it == Views().end() ? nullptr : it->second;
}

WebKitWebView* NativeWindow::NewestAutomatedView() {
  NativeWindow* newest = nullptr;
  for (auto& [view, window] : Views()) {
    if (webkit_web_view_is_controlled_by_automation(view) && (!newest || window->serial_ > newest->serial_)) {
      newest = window;
    }
  }
  return newest ? newest->view_ : nullptr;
}

void NativeWindow::Build(const platform::WindowOptions& options) {
  content_ = webkit_user_content_manager_new();
  g_signal_connect(content_, "script-message-received::wisp", G_CALLBACK(OnScriptMessage), this);
  webkit_user_content_manager_register_script_message_handler(content_, "wisp");
  InstallScripts(options.UserScripts);

  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,
                                       "web-context", backend_.Context(),
                                       "user-content-manager", content_,
                                       "is-controlled-by-automation", backend_.Automation() ? TRUE : FALSE,
                                       nullptr));
  g_object_ref_sink(view_);
  Views()[view_] = this;

  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_developer_extras(settings, options.DevTools);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, options.SwipeNavigation);
  webkit_settings_set_media_playback_requires_user_gesture(settings, !options.Autoplay);
  if (!options.UserAgent.empty()) {
    webkit_settings_set_user_agent(settings, options.UserAgent.c_str());
  } else if (!options.UserAgentSuffix.empty()) {
    webkit_settings_set_user_agent_with_application_details(settings, options.UserAgentSuffix.c_str(), nullptr);
  }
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

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), options.Title.c_str());
  gtk_window_set_decorated(GTK_WINDOW(window_), !options.Frameless);
  gtk_window_set_resizable(GTK_WINDOW(window_), options.Resizable);
  gtk_window_set_keep_above(GTK_WINDOW(window_), options.AlwaysOnTop);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window_), options.SkipTaskbar);
  gtk_window_set_accept_focus(GTK_WINDOW(window_), options.Focusable);
  gtk_window_set_deletable(GTK_WINDOW(window_), options.Closable);
  if (options.Opacity > 0 && options.Opacity < 1) gtk_widget_set_opacity(window_, options.Opacity);
  if (options.BackgroundColor) {
    GdkRGBA rgba = ToRGBA(*options.BackgroundColor);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_widget_override_background_color(window_, GTK_STATE_FLAG_NORMAL, &rgba);
    G_GNUC_END_IGNORE_DEPRECATIONS
  }
  // GTK sizes are logical pixels, which is what the contract's DIPs are.
  gtk_window_set_default_size(GTK_WINDOW(window_), static_cast<gint>(options.Width),
                              static_cast<gint>(options.Height));
  if (!options.Resizable) {
    // A window that cannot be resized still has to open at its asked size.
    gtk_widget_set_size_request(GTK_WIDGET(view_), static_cast<gint>(options.Width),
                                static_cast<gint>(options.Height));
  }
  ApplySizeLimits();
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  gtk_widget_show(GTK_WIDGET(view_));

  if (options.Center || (options.X == 0 && options.Y == 0)) {
    gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
  } else {
    gtk_window_move(GTK_WINDOW(window_), static_cast<gint>(options.X), static_cast<gint>(options.Y));
  }
  if (options.Maximized) gtk_window_maximize(GTK_WINDOW(window_));
  if (options.FullScreen) gtk_window_fullscreen(GTK_WINDOW(window_));

  g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(OnDestroy), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(OnWindowState), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(OnConfigure), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(OnFocusIn), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(OnFocusOut), this);
}

void NativeWindow::InstallScripts(const std::vector<platform::UserScript>& scripts) {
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
    webkit_user_script_unref(script);
  }
}

void NativeWindow::ApplySizeLimits() {
  GdkGeometry geometry{};
  int hints = 0;
  if (min_size_.Width > 0 || min_size_.Height > 0) {
    geometry.min_width = static_cast<gint>(min_size_.Width);
    geometry.min_height = static_cast<gint>(min_size_.Height);
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (max_size_.Width > 0 || max_size_.Height > 0) {
    geometry.max_width = max_size_.Width > 0 ? static_cast<gint>(max_size_.Width) : G_MAXINT16;
    geometry.max_height = max_size_.Height > 0 ? static_cast<gint>(max_size_.Height) : G_MAXINT16;
    hints |= GDK_HINT_MAX_SIZE;
  }
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &geometry, static_cast<GdkWindowHints>(hints));
}

void NativeWindow::Teardown() {
  Views().erase(view_);
  file_drop_.reset();
  AbortResponses();
  g_signal_handlers_disconnect_by_data(window_, this);
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(content_, this);
}

// ---- Lifecycle ------------------------------------------------------------

gboolean NativeWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  if (w->closed_) return FALSE;
  // TRUE keeps the window: the core's close listeners refused.
  return w->handler_->ShouldClose() ? FALSE : TRUE;
}

void NativeWindow::OnDestroy(GtkWidget*, gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  if (w->closed_) return;
  w->closed_ = true;
  auto keep = w->shared_from_this();  // the core may drop its reference in Closed
  w->Teardown();
  g_clear_object(&w->view_);
  g_clear_object(&w->content_);
  w->handler_->Closed();
}

void NativeWindow::Close() {
  if (closed_ || !window_) return;
  gtk_widget_destroy(window_);  // "destroy" reports Closed before this returns
}

// ---- Window events --------------------------------------------------------

gboolean NativeWindow::OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  auto changed = event->changed_mask;
  auto state = event->new_window_state;
  if (changed & GDK_WINDOW_STATE_FULLSCREEN) {
    w->full_screen_ = state & GDK_WINDOW_STATE_FULLSCREEN;
    w->full_screen_ ? w->handler_->EnteredFullScreen() : w->handler_->LeftFullScreen();
  }
  if (changed & GDK_WINDOW_STATE_MAXIMIZED) {
    w->maximized_ = state & GDK_WINDOW_STATE_MAXIMIZED;
    w->maximized_ ? w->handler_->Maximized() : w->handler_->Unmaximized();
  }
  if (changed & GDK_WINDOW_STATE_ICONIFIED) {
    w->minimized_ = state & GDK_WINDOW_STATE_ICONIFIED;
    w->minimized_ ? w->handler_->Minimized() : w->handler_->Restored();
  }
  return FALSE;
}

gboolean NativeWindow::OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  platform::Rect frame{event->x, event->y, event->width, event->height};
  bool moved = frame.X != w->last_frame_.X || frame.Y != w->last_frame_.Y;
  bool resized = frame.Width != w->last_frame_.Width || frame.Height != w->last_frame_.Height;
  w->last_frame_ = frame;
  if (moved) w->handler_->Moved();
  if (resized) w->handler_->Resized();
  return FALSE;
}

gboolean NativeWindow::OnFocusIn(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<NativeWindow*>(self)->handler_->Focused();
  return FALSE;
}

gboolean NativeWindow::OnFocusOut(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<NativeWindow*>(self)->handler_->Blurred();
  return FALSE;
}

gboolean NativeWindow::OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  if (event->type == GDK_BUTTON_PRESS) {
    if (w->last_press_) gdk_event_free(w->last_press_);
    w->last_press_ = gdk_event_copy(reinterpret_cast<GdkEvent*>(event));
  }
  return FALSE;  // the page still gets the click
}

// ---- Page events ----------------------------------------------------------

void NativeWindow::OnScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;  // the runtime only posts text
  gchar* text = jsc_value_to_string(value);
  std::string message = text ? text : "";
  g_free(text);
  static_cast<NativeWindow*>(self)->handler_->Message(message);
}

void NativeWindow::OnTitle(GObject*, GParamSpec*, gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  const char* title = webkit_web_view_get_title(w->view_);
  w->handler_->TitleChanged(title ? title : "");
}

void NativeWindow::OnZoom(GObject*, GParamSpec*, gpointer self) { static_cast<NativeWindow*>(self)->handler_->ZoomChanged(); }

void NativeWindow::OnProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
  const char* text = "crashed";
  if (reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT) text = "oom";
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) text = "killed";
  static_cast<NativeWindow*>(self)->handler_->RenderProcessGone(text);
}

void NativeWindow::OnClosedByPage(WebKitWebView*, gpointer self) {
  static_cast<NativeWindow*>(self)->handler_->ClosedByPage();
}

gboolean NativeWindow::OnPermission(WebKitWebView*, WebKitPermissionRequest* request, gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  std::vector<std::string> kinds;
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) kinds.push_back("geolocation");
  else if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) kinds.push_back("notifications");
  else if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) kinds.push_back("media");
  else if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) kinds.push_back("clipboard-read");
  else kinds.push_back("unknown");
  const char* uri = webkit_web_view_get_uri(w->view_);
  std::string origin;
  if (uri) {
    if (WebKitSecurityOrigin* o = webkit_security_origin_new_for_uri(uri)) {
      gchar* text = webkit_security_origin_to_string(o);
      origin = text ? text : "";
      g_free(text);
      webkit_security_origin_unref(o);
    }
  }
  if (w->handler_->PermissionRequested(kinds, origin)) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

gboolean NativeWindow::OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                                     gpointer self) {
  // The engine's own menu (reload, inspect) only where developer tools are on.
  return static_cast<NativeWindow*>(self)->dev_tools_ ? FALSE : TRUE;
}

// ---- Page operations ------------------------------------------------------

namespace {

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
  if (closed_) {
    if (done) done({}, WindowDestroyedError());
    return;
  }
  auto* call = new AsyncCall{std::move(done)};
  if (!call->done) call->done = [](std::string, std::optional<Error>) {};
  webkit_web_view_call_async_javascript_function(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                                 nullptr, nullptr, nullptr, OnAsyncDone, call);
}

void NativeWindow::Eval(const std::string& script) {
  if (closed_) return;
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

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
  if (!closed_) webkit_settings_set_user_agent(webkit_web_view_get_settings(view_), user_agent.c_str());
}
void NativeWindow::SetUserScripts(const std::vector<platform::UserScript>& scripts) {
  if (!closed_) InstallScripts(scripts);
}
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
double NativeWindow::Zoom() { return closed_ ? 0 : webkit_web_view_get_zoom_level(view_); }

// ---- Window operations ----------------------------------------------------

platform::Rect NativeWindow::Bounds() {
  if (closed_) return {};
  gint x = 0, y = 0, w = 0, h = 0;
  gtk_window_get_position(GTK_WINDOW(window_), &x, &y);
  gtk_window_get_size(GTK_WINDOW(window_), &w, &h);
  return {x, y, w, h};
}

platform::Rect NativeWindow::ContentBounds() { return Bounds(); }

void NativeWindow::Center() {
  if (closed_) return;
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return;
  GdkRectangle work;
  gdk_monitor_get_workarea(monitor, &work);
  gint w = 0, h = 0;
  gtk_window_get_size(GTK_WINDOW(window_), &w, &h);
  gtk_window_move(GTK_WINDOW(window_), work.x + (work.width - w) / 2, work.y + (work.height - h) / 2);
}

void NativeWindow::Focus() { if (!closed_) gtk_window_present(GTK_WINDOW(window_)); }
uintptr_t NativeWindow::Handle() { return closed_ ? 0 : reinterpret_cast<uintptr_t>(window_); }
void NativeWindow::Hide() { if (!closed_) gtk_widget_hide(window_); }
bool NativeWindow::IsFocused() { return !closed_ && gtk_window_is_active(GTK_WINDOW(window_)); }
bool NativeWindow::IsResizable() { return !closed_ && gtk_window_get_resizable(GTK_WINDOW(window_)); }
bool NativeWindow::IsVisible() { return !closed_ && gtk_widget_get_visible(window_); }
void NativeWindow::Maximize() { if (!closed_ && maximizable_) gtk_window_maximize(GTK_WINDOW(window_)); }
void NativeWindow::Minimize() { if (!closed_ && minimizable_) gtk_window_iconify(GTK_WINDOW(window_)); }
double NativeWindow::Opacity() { return closed_ ? 0 : gtk_widget_get_opacity(window_); }
void NativeWindow::Restore() {
  if (closed_) return;
  gtk_window_deiconify(GTK_WINDOW(window_));
  gtk_window_unmaximize(GTK_WINDOW(window_));
}
void NativeWindow::SetBackgroundColor(platform::Color color) {
  if (closed_) return;
  GdkRGBA rgba = ToRGBA(color);
  webkit_web_view_set_background_color(view_, &rgba);
}
void NativeWindow::SetBounds(platform::Rect bounds) {
  if (closed_) return;
  gtk_window_move(GTK_WINDOW(window_), static_cast<gint>(bounds.X), static_cast<gint>(bounds.Y));
  gtk_window_resize(GTK_WINDOW(window_), static_cast<gint>(std::max<int64_t>(1, bounds.Width)),
                    static_cast<gint>(std::max<int64_t>(1, bounds.Height)));
}
void NativeWindow::SetContentBounds(platform::Rect bounds) { SetBounds(bounds); }
void NativeWindow::SetFullScreen(bool on) {
  if (closed_) return;
  on ? gtk_window_fullscreen(GTK_WINDOW(window_)) : gtk_window_unfullscreen(GTK_WINDOW(window_));
}
void NativeWindow::SetMaximumSize(platform::Size size) {
  if (closed_) return;
  max_size_ = size;
  ApplySizeLimits();
}
void NativeWindow::SetMinimumSize(platform::Size size) {
  if (closed_) return;
  min_size_ = size;
  ApplySizeLimits();
}
void NativeWindow::SetOpacity(double opacity) {
  if (!closed_) gtk_widget_set_opacity(window_, std::clamp(opacity, 0.0, 1.0));
}
void NativeWindow::SetResizable(bool on) { if (!closed_) gtk_window_set_resizable(GTK_WINDOW(window_), on); }
void NativeWindow::SetTitle(const std::string& title) {
  if (!closed_) gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
}
void NativeWindow::Show() {
  if (closed_) return;
  gtk_widget_show(window_);
  gtk_window_present(GTK_WINDOW(window_));
}
void NativeWindow::ShowInactive() {
  if (closed_) return;
  gtk_window_set_focus_on_map(GTK_WINDOW(window_), FALSE);
  gtk_widget_show(window_);
  gtk_window_set_focus_on_map(GTK_WINDOW(window_), TRUE);
}

void NativeWindow::StartDrag() {
  if (closed_ || !movable_ || !last_press_) return;
  // Only while the press that started it is the latest one: the page asks for
  // the drag from that press's handler.
  GdkEventButton* press = reinterpret_cast<GdkEventButton*>(last_press_);
  gtk_window_begin_move_drag(GTK_WINDOW(window_), static_cast<gint>(press->button), static_cast<gint>(press->x_root),
                             static_cast<gint>(press->y_root), press->time);
}

std::string NativeWindow::Title() {
  const char* title = closed_ ? nullptr : gtk_window_get_title(GTK_WINDOW(window_));
  return title ? title : "";
}

platform::TitleBar NativeWindow::TitleBar() { return {}; }  // the page draws its own; no system buttons

void NativeWindow::TitleBarDoubleClicked() {
  // As on a system title bar: maximise or restore, where the window allows it.
  if (closed_ || !maximizable_ || !gtk_window_get_resizable(GTK_WINDOW(window_))) return;
  maximized_ ? gtk_window_unmaximize(GTK_WINDOW(window_)) : gtk_window_maximize(GTK_WINDOW(window_));
}

void NativeWindow::Unmaximize() { if (!closed_) gtk_window_unmaximize(GTK_WINDOW(window_)); }

}  // namespace wisp::gtk
