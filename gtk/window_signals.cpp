// The GTK and WebKit signal handlers of a native window: they report what the
// window and its page did to the window's handler. `self` is the window.

#include "gtk/native_window.h"

namespace wisp::gtk {

// ---- Lifecycle ------------------------------------------------------------

gboolean NativeWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
  // Runs when the window is asked to close. Once closed_ is set, FALSE lets GTK go ahead without
  // asking the core's close listeners again.
  auto* w = static_cast<NativeWindow*>(self);
  if (w->closed_) return FALSE;
  // TRUE keeps the window: the core's close listeners refused.
  return w->handler_->ShouldClose() ? FALSE : TRUE;
}

void NativeWindow::OnDestroy(GtkWidget*, gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  // closed_ makes a repeated destroy a no-op. It is set before anything else, so the delete,
  // download and scheme-request paths that check it stop reporting to the core from here on.
  if (w->closed_) return;
  w->closed_ = true;
  auto keep = w->shared_from_this();  // the core may drop its reference in Closed
  // Teardown runs while view_ and content_ are still held. Closed reaches the core only after both
  // have been released and cleared to null.
  w->Teardown();
  g_clear_object(&w->view_);
  g_clear_object(&w->content_);
  w->handler_->Closed();
}

// ---- Window events --------------------------------------------------------

gboolean NativeWindow::OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  auto changed = event->changed_mask;
  auto state = event->new_window_state;
  // Only flags present in changed_mask are reported. For example, changed = MAXIMIZED with new
  // state FULLSCREEN|MAXIMIZED calls Maximized() alone. Each cached flag is updated before its
  // handler hears of it.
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
  // A configure event comes for moves and resizes alike, and comparing against last_frame_ tells
  // them apart. (10,10,800,600) followed by (20,10,800,600) sends only Moved; (20,10,900,600)
  // after that sends only Resized.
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
  // GDK also delivers GDK_2BUTTON_PRESS and GDK_3BUTTON_PRESS for double and triple clicks; only
  // plain presses replace the stored event. The copy is owned here, and the previous one is freed
  // first.
  if (event->type == GDK_BUTTON_PRESS) {
    if (w->last_press_) gdk_event_free(w->last_press_);
    w->last_press_ = gdk_event_copy(reinterpret_cast<GdkEvent*>(event));
  }
  return FALSE;  // the page still gets the click
}

// ---- Page events ----------------------------------------------------------

void NativeWindow::OnTitle(GObject*, GParamSpec*, gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  // A page without a title gives null, which is reported as "".
  const char* title = webkit_web_view_get_title(w->view_);
  w->handler_->TitleChanged(title ? title : "");
}

void NativeWindow::OnZoom(GObject*, GParamSpec*, gpointer self) { static_cast<NativeWindow*>(self)->handler_->ZoomChanged(); }

void NativeWindow::OnProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
  // Any termination reason other than the memory limit or an API kill is reported as "crashed".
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
  // Each request is reported as exactly one kind, tested in this order. A request type not named
  // here still reaches the core, as "unknown".
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) kinds.push_back("geolocation");
  else if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) kinds.push_back("notifications");
  else if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) kinds.push_back("media");
  else if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) kinds.push_back("clipboard-read");
  else kinds.push_back("unknown");
  const char* uri = webkit_web_view_get_uri(w->view_);
  std::string origin;
  // The origin is the page's current URI reduced to its security-origin string. It stays "" when
  // the view has no URI or no origin can be made from it.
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
  // TRUE tells WebKit the request has been answered here, so its default handling does not also
  // run.
  return TRUE;
}

gboolean NativeWindow::OnContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent* event,
                                     WebKitHitTestResult* hit, gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  // While the core listens it decides (window_menu.cpp); otherwise the
  // engine's own menu (reload, inspect) only where developer tools are on.
  if (w->handler_->HandlesContextMenu()) return w->HandleContextMenu(menu, event, hit) ? TRUE : FALSE;
  // FALSE lets WebKit show its default menu and TRUE suppresses it. Without a core listener and
  // without developer tools, no menu appears at all.
  return w->dev_tools_ ? FALSE : TRUE;
}

}  // namespace wisp::gtk
