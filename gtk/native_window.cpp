// The window half of a native window: the GtkWindow, its options, closing and
// the window drag. The web view's half is in web_view.cpp, the GTK and WebKit
// signal handlers in window_signals.cpp.

#include "gtk/native_window.h"

#include <algorithm>
#include <map>

#include "base/ascii.h"
#include "base/context.h"
#include "gtk/backend_impl.h"

namespace wisp::gtk {

namespace {

// Open windows by their view (UI thread only): scheme requests and automation
// find their window here.
std::map<WebKitWebView*, NativeWindow*>& Views() {
  // Built on first use and never freed, so the map exists whenever any window code runs, whatever
  // the order of static set-up.
  static auto* views = new std::map<WebKitWebView*, NativeWindow*>();
  return *views;
}
// Incremented before use in the constructor, so the first window gets serial 1 and serials only
// grow.
uint64_t next_serial = 0;

}  // namespace

std::shared_ptr<NativeWindow> NativeWindow::Create(GtkBackend& backend, const platform::WindowOptions& options,
                                                   std::shared_ptr<platform::WindowHandler> handler) {
  // The constructor is private, so make_shared cannot reach it. Build runs only once the object is
  // fully constructed, because it stores `this` in Views and in every signal connection.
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
  // The app scheme always comes first. The options' schemes follow in lower case, as the member's
  // rule requires, and duplicates are kept.
  schemes_.push_back("wisp");
  for (const std::string& scheme : options.Schemes) schemes_.push_back(AsciiLower(scheme));
}

NativeWindow::~NativeWindow() {
  // Teardown disconnects this window's handlers before the widget is destroyed, so OnDestroy does
  // not run and no Closed is reported for a window the core already dropped.
  if (!closed_ && window_) {
    // The core let go of a window it never closed: take it down quietly.
    Teardown();
    gtk_widget_destroy(window_);
  }
  // The window owns this copy of the latest press and frees it here.
  if (last_press_) gdk_event_free(last_press_);
}

NativeWindow* NativeWindow::OfView(WebKitWebView* view) {
  auto it = Views().find(view);
  return it == Views().end() ? nullptr : it->second;
}

WebKitWebView* NativeWindow::NewestAutomatedView() {
  NativeWindow* newest = nullptr;
  for (auto& [view, window] : Views()) {
    // Only views under automation count, and unique serials leave no ties: with automated windows
    // of serial 3 and 5, the view of 5 is returned.
    if (webkit_web_view_is_controlled_by_automation(view) && (!newest || window->serial_ > newest->serial_)) {
      newest = window;
    }
  }
  return newest ? newest->view_ : nullptr;
}

void NativeWindow::Build(const platform::WindowOptions& options) {
  // The view must exist first: it is the key in Views and is packed into the box below.
  BuildView(options);
  Views()[view_] = this;

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), options.Title.c_str());
  gtk_window_set_decorated(GTK_WINDOW(window_), !options.Frameless);
  gtk_window_set_resizable(GTK_WINDOW(window_), options.Resizable);
  gtk_window_set_keep_above(GTK_WINDOW(window_), options.AlwaysOnTop);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window_), options.SkipTaskbar);
  gtk_window_set_accept_focus(GTK_WINDOW(window_), options.Focusable);
  gtk_window_set_deletable(GTK_WINDOW(window_), options.Closable);
  // Only a value strictly between 0 and 1 is applied; 0, 1 or anything outside leaves GTK's
  // default opacity.
  if (options.Opacity > 0 && options.Opacity < 1) gtk_widget_set_opacity(window_, options.Opacity);
  if (options.BackgroundColor) {
    // Each channel is divided by 255, so 255 gives 1.0 and 128 gives about 0.5.
    GdkRGBA rgba = ToRGBA(*options.BackgroundColor);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_widget_override_background_color(window_, GTK_STATE_FLAG_NORMAL, &rgba);
    G_GNUC_END_IGNORE_DEPRECATIONS
  }
  // GTK sizes are logical pixels, which is what the contract's DIPs are.
  gtk_window_set_default_size(GTK_WINDOW(window_), static_cast<gint>(options.Width),
                              static_cast<gint>(options.Height));
  // A size request on the view is what forces the opening size here.
  if (!options.Resizable) {
    // A window that cannot be resized still has to open at its asked size.
    gtk_widget_set_size_request(GTK_WIDGET(view_), static_cast<gint>(options.Width),
                                static_cast<gint>(options.Height));
  }
  // ApplySizeLimits sets hints on window_, so it has to run after the window is created.
  ApplySizeLimits();
  // A box, so that a menu bar can sit above the view.
  box_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  // The view is packed at the end, so anything packed at the start later lands above it.
  gtk_box_pack_end(GTK_BOX(box_), GTK_WIDGET(view_), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window_), box_);
  gtk_widget_show(GTK_WIDGET(view_));
  gtk_widget_show(box_);
  accels_ = gtk_accel_group_new();
  gtk_window_add_accel_group(GTK_WINDOW(window_), accels_);
  auto_hide_menu_ = options.AutoHideMenu;
  InstallMenu();  // the application menu, when there is one

  // An asked position of exactly (0, 0) is treated as no position, so such a window is centred
  // too.
  if (options.Center || (options.X == 0 && options.Y == 0)) {
    gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
  } else {
    gtk_window_move(GTK_WINDOW(window_), static_cast<gint>(options.X), static_cast<gint>(options.Y));
  }
  if (options.Maximized) gtk_window_maximize(GTK_WINDOW(window_));
  if (options.FullScreen) gtk_window_fullscreen(GTK_WINDOW(window_));

  // Every handler is connected with `this` as data; Teardown disconnects them all by that same
  // data.
  g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(OnDestroy), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(OnWindowState), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(OnConfigure), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(OnFocusIn), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(OnFocusOut), this);
  // One handler takes both key presses and key releases.
  g_signal_connect(window_, "key-press-event", G_CALLBACK(OnMenuKey), this);
  g_signal_connect(window_, "key-release-event", G_CALLBACK(OnMenuKey), this);
}

void NativeWindow::ApplySizeLimits() {
  // Zero-filled, and `hints` stays 0 unless a limit is set.
  GdkGeometry geometry{};
  int hints = 0;
  // One positive dimension turns on both minimums: MinSize {300, 0} gives a minimum of 300×0.
  if (min_size_.Width > 0 || min_size_.Height > 0) {
    geometry.min_width = static_cast<gint>(min_size_.Width);
    geometry.min_height = static_cast<gint>(min_size_.Height);
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (max_size_.Width > 0 || max_size_.Height > 0) {
    // An unset maximum dimension becomes G_MAXINT16, so MaxSize {800, 0} limits only the width, to
    // 800.
    geometry.max_width = max_size_.Width > 0 ? static_cast<gint>(max_size_.Width) : G_MAXINT16;
    geometry.max_height = max_size_.Height > 0 ? static_cast<gint>(max_size_.Height) : G_MAXINT16;
    hints |= GDK_HINT_MAX_SIZE;
  }
  // With no limits at all, the flags are 0 and the hints carry no bound, which is how a zero size
  // clears an earlier limit.
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &geometry, static_cast<GdkWindowHints>(hints));
}

std::vector<NativeWindow*> NativeWindow::All() {
  std::vector<NativeWindow*> all;
  // The pointers come out in the map's key order, which is the order of the view addresses.
  for (auto& [view, window] : Views()) all.push_back(window);
  return all;
}

void NativeWindow::Teardown() {
  // The window leaves Views first, so OfView and All stop finding it.
  Views().erase(view_);
  bar_.reset();
  // The accel group is detached from the window before its reference is dropped.
  if (accels_) {
    gtk_window_remove_accel_group(GTK_WINDOW(window_), accels_);
    g_clear_object(&accels_);
  }
  file_drop_.reset();
  AbortResponses();
  g_signal_handlers_disconnect_by_data(window_, this);
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(content_, this);
}

void NativeWindow::Close() {
  if (closed_ || !window_) return;
  // GTK then emits "destroy", whose handler sets closed_; later calls return early.
  gtk_widget_destroy(window_);  // "destroy" reports Closed before this returns
}

// ---- Window operations ----------------------------------------------------

platform::Rect NativeWindow::Bounds() {
  // A closed window reports a zero rectangle.
  if (closed_) return {};
  gint x = 0, y = 0, w = 0, h = 0;
  gtk_window_get_position(GTK_WINDOW(window_), &x, &y);
  gtk_window_get_size(GTK_WINDOW(window_), &w, &h);
  return {x, y, w, h};
}

// There is no separate frame here, so the content bounds are the window bounds.
platform::Rect NativeWindow::ContentBounds() { return Bounds(); }

void NativeWindow::Center() {
  if (closed_) return;
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  // Falls back to the first monitor; with no monitor at all the window stays where it is.
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return;
  GdkRectangle work;
  gdk_monitor_get_workarea(monitor, &work);
  gint w = 0, h = 0;
  gtk_window_get_size(GTK_WINDOW(window_), &w, &h);
  // Example: a work area of {0, 0, 1920, 1080} and an 800×600 window give a move to (560, 240).
  gtk_window_move(GTK_WINDOW(window_), work.x + (work.width - w) / 2, work.y + (work.height - h) / 2);
}

void NativeWindow::Focus() { if (!closed_) gtk_window_present(GTK_WINDOW(window_)); }
// The handle is the GtkWindow widget pointer as an integer, or 0 once closed.
uintptr_t NativeWindow::Handle() { return closed_ ? 0 : reinterpret_cast<uintptr_t>(window_); }
void NativeWindow::Hide() { if (!closed_) gtk_widget_hide(window_); }
bool NativeWindow::IsFocused() { return !closed_ && gtk_window_is_active(GTK_WINDOW(window_)); }
bool NativeWindow::IsResizable() { return !closed_ && gtk_window_get_resizable(GTK_WINDOW(window_)); }
bool NativeWindow::IsVisible() { return !closed_ && gtk_widget_get_visible(window_); }
// Maximize and Minimize obey the maximizable and minimizable flags; Restore and Unmaximize do not
// check them.
void NativeWindow::Maximize() { if (!closed_ && maximizable_) gtk_window_maximize(GTK_WINDOW(window_)); }
void NativeWindow::Minimize() { if (!closed_ && minimizable_) gtk_window_iconify(GTK_WINDOW(window_)); }
double NativeWindow::Opacity() { return closed_ ? 0 : gtk_widget_get_opacity(window_); }
void NativeWindow::Restore() {
  if (closed_) return;
  // Restore both deiconifies and unmaximizes, whichever state the window is in.
  gtk_window_deiconify(GTK_WINDOW(window_));
  gtk_window_unmaximize(GTK_WINDOW(window_));
}
void NativeWindow::SetBackgroundColor(platform::Color color) {
  if (closed_) return;
  GdkRGBA rgba = ToRGBA(color);
  // Unlike the option in Build, which colours the GtkWindow, this colours only the web view.
  webkit_web_view_set_background_color(view_, &rgba);
}
void NativeWindow::SetBounds(platform::Rect bounds) {
  if (closed_) return;
  gtk_window_move(GTK_WINDOW(window_), static_cast<gint>(bounds.X), static_cast<gint>(bounds.Y));
  // Width and height below 1 become 1: {10, 20, 0, -5} resizes to 1×1.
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
  // The new maximum is stored, so reapplying the limits keeps the stored minimum as well.
  max_size_ = size;
  ApplySizeLimits();
}
void NativeWindow::SetMinimumSize(platform::Size size) {
  if (closed_) return;
  min_size_ = size;
  ApplySizeLimits();
}
void NativeWindow::SetOpacity(double opacity) {
  // Out-of-range values are clamped, so 1.5 becomes 1.0 and -1 becomes 0.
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
  // Focus-on-map is turned off only for this show and then restored, so later shows take focus
  // again.
  gtk_window_set_focus_on_map(GTK_WINDOW(window_), FALSE);
  gtk_widget_show(window_);
  gtk_window_set_focus_on_map(GTK_WINDOW(window_), TRUE);
}

void NativeWindow::StartDrag() {
  if (closed_ || !movable_ || !last_press_) return;
  // Only while the press that started it is the latest one: the page asks for
  // the drag from that press's handler.
  GdkEventButton* press = reinterpret_cast<GdkEventButton*>(last_press_);
  // The drag takes its button, root coordinates and timestamp from the stored press.
  gtk_window_begin_move_drag(GTK_WINDOW(window_), static_cast<gint>(press->button), static_cast<gint>(press->x_root),
                             static_cast<gint>(press->y_root), press->time);
}

std::string NativeWindow::Title() {
  const char* title = closed_ ? nullptr : gtk_window_get_title(GTK_WINDOW(window_));
  // Empty when the window is closed or has no title.
  return title ? title : "";
}

platform::TitleBar NativeWindow::TitleBar() { return {}; }  // the page draws its own; no system buttons

void NativeWindow::TitleBarDoubleClicked() {
  // As on a system title bar: maximise or restore, where the window allows it.
  if (closed_ || !maximizable_ || !gtk_window_get_resizable(GTK_WINDOW(window_))) return;
  // The maximized_ record decides which way the window toggles.
  maximized_ ? gtk_window_unmaximize(GTK_WINDOW(window_)) : gtk_window_maximize(GTK_WINDOW(window_));
}

void NativeWindow::Unmaximize() { if (!closed_) gtk_window_unmaximize(GTK_WINDOW(window_)); }

}  // namespace wisp::gtk
