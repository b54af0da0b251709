#include "gtk/gtk_backend.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>

#include <gtk/gtk.h>

#include "base/env.h"
#include "base/ui_queue.h"
#include "gtk/backend_impl.h"
#include "gtk/native_window.h"

namespace wisp::gtk {

namespace {

// A Step with nothing pending waits at most this long for the native loop.
constexpr guint kStepWaitMs = 500;
// A Step drains what is pending but stops after this many dispatches, so that a
// source that is always ready cannot keep it from returning.
constexpr int kStepMaxDispatches = 64;

}  // namespace

std::unique_ptr<platform::Backend> NewBackend() { return std::make_unique<GtkBackend>(); }

GtkBackend::GtkBackend() = default;

GtkBackend::~GtkBackend() {
  // The settings and the display outlive this object (tests make several).
  if (GtkSettings* settings = handler_ ? gtk_settings_get_default() : nullptr) {
    g_signal_handlers_disconnect_by_data(settings, this);
  }
  if (GdkDisplay* display = handler_ ? gdk_display_get_default() : nullptr) {
    g_signal_handlers_disconnect_by_data(display, this);
  }
  if (context_) g_signal_handlers_disconnect_by_data(context_, this);
  // A dispatch or readiness still pending would run against this freed object
  // inside the next backend's loop.
  while (g_source_remove_by_user_data(this)) {
  }
  if (loop_) g_main_loop_unref(loop_);
}

bool GtkBackend::IsMainThread() {
  // The process's first thread is the one whose thread id is the process id.
  return static_cast<pid_t>(syscall(SYS_gettid)) == getpid();
}

Status GtkBackend::Init(platform::AppHandler* handler, const platform::AppOptions& options) {
  WISP_DCHECK_ON_UI_THREAD(*this);
  handler_ = handler;
  if (!options.Name.empty()) g_set_application_name(options.Name.c_str());
  if (!gtk_init_check(nullptr, nullptr)) return Error("wisp: cannot open the display");
  loop_ = g_main_loop_new(nullptr, FALSE);

  context_ = webkit_web_context_get_default();
  automation_ = GetEnv("WISP_AUTOMATION") == "1";
  if (automation_) {
    webkit_web_context_set_automation_allowed(context_, TRUE);
    g_signal_connect(context_, "automation-started", G_CALLBACK(OnAutomationStarted), this);
  }
  RegisterScheme(std::string(platform::kAppScheme));
  // Downloads of every view go through the core's download flow; left alone,
  // the engine would save them silently in the user's Downloads folder.
  g_signal_connect(context_, "download-started", G_CALLBACK(NativeWindow::OnDownloadStarted), this);

  // The theme and the displays are the desktop's; tell the core when they change.
  auto theme_changed = +[](GObject*, GParamSpec*, gpointer self) {
    auto* backend = static_cast<GtkBackend*>(self);
    if (backend->handler_) backend->handler_->ThemeChanged();
  };
  GtkSettings* settings = gtk_settings_get_default();
  g_signal_connect(settings, "notify::gtk-theme-name", G_CALLBACK(theme_changed), this);
  g_signal_connect(settings, "notify::gtk-application-prefer-dark-theme", G_CALLBACK(theme_changed), this);
  // The rest of the theme preferences pages are told about.
  g_signal_connect(settings, "notify::gtk-enable-animations", G_CALLBACK(theme_changed), this);
  g_signal_connect(settings, "notify::gtk-xft-dpi", G_CALLBACK(theme_changed), this);
  auto displays_changed = +[](GdkDisplay*, GdkMonitor*, gpointer self) {
    auto* backend = static_cast<GtkBackend*>(self);
    if (backend->handler_) backend->handler_->DisplaysChanged();
  };
  GdkDisplay* display = gdk_display_get_default();
  g_signal_connect(display, "monitor-added", G_CALLBACK(displays_changed), this);
  g_signal_connect(display, "monitor-removed", G_CALLBACK(displays_changed), this);
  return {};
}

void GtkBackend::RegisterScheme(const std::string& scheme) {
  // The web context is the process's one default context, which outlives any
  // backend object: a scheme is registered with it once per process.
  static auto* registered = new std::set<std::string>();
  if (!context_ || !registered->insert(scheme).second) return;
  webkit_web_context_register_uri_scheme(context_, scheme.c_str(), OnSchemeRequest, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
}

void GtkBackend::OnSchemeRequest(WebKitURISchemeRequest* request, gpointer) {
  NativeWindow* window = NativeWindow::OfView(webkit_uri_scheme_request_get_web_view(request));
  if (!window) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no window for this request");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  window->HandleSchemeRequest(request);
}

void GtkBackend::OnAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, g_get_prgname() ? g_get_prgname() : "wisp");
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(OnCreateWebView), self);
}

WebKitWebView* GtkBackend::OnCreateWebView(WebKitAutomationSession*, gpointer) {
  // The client drives the windows the program opens itself: hand it the newest
  // one. A program with no window yet gives the client nothing to drive.
  return NativeWindow::NewestAutomatedView();
}

Result<std::shared_ptr<platform::Window>> GtkBackend::NewWindow(const platform::WindowOptions& options,
                                                                std::shared_ptr<platform::WindowHandler> handler) {
  WISP_DCHECK_ON_UI_THREAD(*this);
  if (!context_) return Error("wisp: the backend is not initialised");
  if (options.Surface) return Unsupported();
  for (const std::string& scheme : options.Schemes) RegisterScheme(scheme);
  return std::shared_ptr<platform::Window>(NativeWindow::Create(*this, options, std::move(handler)));
}

gboolean GtkBackend::OnReady(gpointer self) {
  auto* backend = static_cast<GtkBackend*>(self);
  if (backend->handler_) backend->handler_->Ready();
  return G_SOURCE_REMOVE;
}

Status GtkBackend::Run() {
  WISP_DCHECK_ON_UI_THREAD(*this);
  if (!loop_) return Error("wisp: the backend is not initialised");
  if (quit_requested_) return {};
  // Ready comes from inside the running loop, before anything posted later.
  g_idle_add_full(G_PRIORITY_HIGH_IDLE, OnReady, this, nullptr);
  g_main_loop_run(loop_);
  return {};
}

void GtkBackend::Quit() {
  WISP_DCHECK_ON_UI_THREAD(*this);
  // Kept even when met inside a Step: the loop's flag is only read by Run.
  quit_requested_ = true;
  if (loop_) g_main_loop_quit(loop_);
}

gboolean GtkBackend::OnDispatch(gpointer self) {
  auto* backend = static_cast<GtkBackend*>(self);
  // Cleared before the dispatch, so a post made while it runs signals again.
  backend->dispatch_pending_.store(false);
  if (backend->handler_) backend->handler_->Dispatch();
  return G_SOURCE_REMOVE;
}

void GtkBackend::Signal() {
  // One pending dispatch at a time: a burst of posts costs one idle source.
  if (dispatch_pending_.exchange(true)) return;
  g_idle_add_full(G_PRIORITY_DEFAULT, OnDispatch, this, nullptr);  // wakes the context
}

void GtkBackend::Step() {
  WISP_DCHECK_ON_UI_THREAD(*this);
  GMainContext* context = g_main_context_default();
  // Never ask g_main_context_pending() first: its poll acknowledges the
  // context's wake-up, so a Wake made just before this Step would be used up
  // and the wait below would sleep the whole limit. A Wake is remembered in
  // `woken_` as well, because any poll between it and this Step (a drain loop,
  // a nested loop of GTK's own) takes the wake-up away just the same.
  if (!woken_.exchange(false)) {
    // Wait for one event, a Wake, or the time limit, whichever comes first.
    struct Limit {
      guint id = 0;
    } limit;
    limit.id = g_timeout_add(kStepWaitMs, [](gpointer data) -> gboolean {
      static_cast<Limit*>(data)->id = 0;
      return G_SOURCE_REMOVE;
    }, &limit);
    g_main_context_iteration(context, TRUE);
    if (limit.id != 0) g_source_remove(limit.id);
  }
  for (int i = 0; i < kStepMaxDispatches && g_main_context_iteration(context, FALSE); ++i) {
  }
}

void GtkBackend::Wake() {
  woken_.store(true);
  // Makes a blocked poll return.
  g_main_context_wakeup(g_main_context_default());
}

}  // namespace wisp::gtk
