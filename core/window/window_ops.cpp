// The window's forwarded operations: each runs on the UI thread after the
// settle step, and does nothing (or answers a zero value) once the native
// window is gone.

#include <algorithm>

#include "core/window/window_internal.h"

namespace wisp {

using NW = platform::Window;

namespace {
// These two helpers convert between the core Rectangle and the platform Rect, copying the fields
// one for one in X, Y, Width, Height order.
Rectangle ToRectangle(const platform::Rect& r) { return {r.X, r.Y, r.Width, r.Height}; }
platform::Rect ToRect(const Rectangle& r) { return {r.X, r.Y, r.Width, r.Height}; }
}  // namespace

// If a show was deferred and the native window still exists, Settle performs it now as an
// activating show.
void wisp::Window::Settle() {
  WISP_DCHECK_ON_UI_THREAD(App().Loop());
  // Native content windows wait for their first frame; without a content layer
  // here there is no frame to wait for, so the deferred show happens now.
  if (show_later_ && native_) ShowNow(false);
}

// ShowNow forces an inactive show when the app started in the background. It refits only a hidden
// window, so a window that is already visible keeps its current frame. The first inactive show
// marks focus as known and asks the registry to recompute the active window. on_show_ fires only
// on a transition from hidden to visible.
void wisp::Window::ShowNow(bool inactive) {
  WISP_DCHECK_ON_UI_THREAD(App().Loop());
  if (!native_) return;
  if (!inactive && App().StartedInBackground()) inactive = true;
  show_later_ = false;
  bool was_visible = native_->IsVisible();
  if (!was_visible) RefitNow();  // appear at the size the page last asked for
  if (inactive) {
    native_->ShowInactive();
    if (!focus_known_) {
      focus_known_ = true;
      WindowRegistry::Get().ScheduleActiveUpdate();
    }
  } else {
    native_->Show();
  }
  if (!was_visible) on_show_.Fire();
}

void wisp::Window::HideNow() {
  WISP_DCHECK_ON_UI_THREAD(App().Loop());
  // show_later_ is cleared even when there is no native window, so a pending deferred show cannot
  // bring the window up after Hide.
  show_later_ = false;
  if (native_ && native_->IsVisible()) {
    native_->Hide();
    on_hide_.Fire();
  }
}

void wisp::Window::Show() {
  // The posted task holds a shared_ptr, which keeps the window alive until the task runs. This
  // requires the window to be owned by a shared_ptr.
  auto self = shared_from_this();
  App().Loop().OnMain([self] { self->ShowNow(false); });
}
void wisp::Window::ShowInactive() {
  auto self = shared_from_this();
  App().Loop().OnMain([self] { self->ShowNow(true); });
}
void wisp::Window::Hide() {
  auto self = shared_from_this();
  App().Loop().OnMain([self] { self->HideNow(); });
}

void wisp::Window::Focus() { Run([](NW& n) { n.Focus(); }); }
void wisp::Window::Blur() { Run([](NW& n) { n.Blur(); }); }
void wisp::Window::Center() { Run([](NW& n) { n.Center(); }); }
void wisp::Window::Minimize() { Run([](NW& n) { n.Minimize(); }); }
void wisp::Window::Maximize() { Run([](NW& n) { n.Maximize(); }); }
void wisp::Window::Unmaximize() { Run([](NW& n) { n.Unmaximize(); }); }
void wisp::Window::Restore() { Run([](NW& n) { n.Restore(); }); }
void wisp::Window::FlashFrame(bool flash) { Run([flash](NW& n) { n.FlashFrame(flash); }); }
void wisp::Window::ToggleMaximize() {
  // The maximized state is read and acted on inside one task, so it cannot change between the
  // check and the call.
  Run([](NW& n) { n.IsMaximized() ? n.Unmaximize() : n.Maximize(); });
}
void wisp::Window::ToggleFullScreen() { Run([](NW& n) { n.SetFullScreen(!n.IsFullScreen()); }); }

// Once the native window is gone, each getter answers false or 0.
bool wisp::Window::IsVisible() { return Get([](NW& n) { return n.IsVisible(); }); }
bool wisp::Window::IsFocused() { return Get([](NW& n) { return n.IsFocused(); }); }
bool wisp::Window::IsMinimized() { return Get([](NW& n) { return n.IsMinimized(); }); }
bool wisp::Window::IsMaximized() { return Get([](NW& n) { return n.IsMaximized(); }); }
bool wisp::Window::IsFullScreen() { return Get([](NW& n) { return n.IsFullScreen(); }); }
bool wisp::Window::IsResizable() { return Get([](NW& n) { return n.IsResizable(); }); }
bool wisp::Window::IsMovable() { return Get([](NW& n) { return n.IsMovable(); }); }
bool wisp::Window::IsMinimizable() { return Get([](NW& n) { return n.IsMinimizable(); }); }
bool wisp::Window::IsMaximizable() { return Get([](NW& n) { return n.IsMaximizable(); }); }
bool wisp::Window::IsClosable() { return Get([](NW& n) { return n.IsClosable(); }); }
bool wisp::Window::IsAlwaysOnTop() { return Get([](NW& n) { return n.IsAlwaysOnTop(); }); }
bool wisp::Window::HasShadow() { return Get([](NW& n) { return n.HasShadow(); }); }
bool wisp::Window::IgnoresMouseEvents() { return Get([](NW& n) { return n.IgnoresMouseEvents(); }); }
double wisp::Window::Opacity() { return Get([](NW& n) { return n.Opacity(); }); }
double wisp::Window::CornerRadius() { return Get([](NW& n) { return n.CornerRadius(); }); }
uintptr_t wisp::Window::NativeHandle() { return Get([](NW& n) { return n.Handle(); }); }

void wisp::Window::SetFullScreen(bool on) { Run([on](NW& n) { n.SetFullScreen(on); }); }
void wisp::Window::SetResizable(bool on) { Run([on](NW& n) { n.SetResizable(on); }); }
void wisp::Window::SetMovable(bool on) { Run([on](NW& n) { n.SetMovable(on); }); }
void wisp::Window::SetMinimizable(bool on) { Run([on](NW& n) { n.SetMinimizable(on); }); }
void wisp::Window::SetMaximizable(bool on) { Run([on](NW& n) { n.SetMaximizable(on); }); }
void wisp::Window::SetClosable(bool on) { Run([on](NW& n) { n.SetClosable(on); }); }
void wisp::Window::SetAlwaysOnTop(bool on) { Run([on](NW& n) { n.SetAlwaysOnTop(on); }); }
void wisp::Window::SetHasShadow(bool on) { Run([on](NW& n) { n.SetHasShadow(on); }); }
void wisp::Window::SetIgnoreMouseEvents(bool on) { Run([on](NW& n) { n.SetIgnoreMouseEvents(on); }); }
void wisp::Window::SetSkipTaskbar(bool on) { Run([on](NW& n) { n.SetSkipTaskbar(on); }); }
void wisp::Window::SetVisibleOnAllWorkspaces(bool on) { Run([on](NW& n) { n.SetVisibleOnAllWorkspaces(on); }); }
void wisp::Window::SetContentProtection(bool on) { Run([on](NW& n) { n.SetContentProtection(on); }); }
void wisp::Window::SetAutoHideMenuBar(bool on) { Run([on](NW& n) { n.SetAutoHideMenu(on); }); }

Rectangle wisp::Window::Bounds() { return Get([](NW& n) { return ToRectangle(n.Bounds()); }); }
Rectangle wisp::Window::ContentBounds() { return Get([](NW& n) { return ToRectangle(n.ContentBounds()); }); }
void wisp::Window::SetBounds(Rectangle r) { Run([r](NW& n) { n.SetBounds(ToRect(r)); }); }
void wisp::Window::SetContentBounds(Rectangle r) { Run([r](NW& n) { n.SetContentBounds(ToRect(r)); }); }

// Size, ContentSize and Position each take a single bounds snapshot, so both numbers they return
// come from the same frame.
std::pair<int64_t, int64_t> wisp::Window::Size() {
  Rectangle r = Bounds();
  return {r.Width, r.Height};
}
std::pair<int64_t, int64_t> wisp::Window::ContentSize() {
  Rectangle r = ContentBounds();
  return {r.Width, r.Height};
}
std::pair<int64_t, int64_t> wisp::Window::Position() {
  Rectangle r = Bounds();
  return {r.X, r.Y};
}
// SetSize keeps the current origin and replaces only the size. A flyout instead goes to
// SetFlyoutSizeNow, which places it beside its anchor.
void wisp::Window::SetSize(int64_t width, int64_t height) {
  Run([=](Window& w, NW& n) {
    if (w.flyout_) return w.SetFlyoutSizeNow({width, height});  // placed beside its anchor
    platform::Rect b = n.Bounds();
    n.SetBounds({b.X, b.Y, width, height});
  });
}
void wisp::Window::SetContentSize(int64_t width, int64_t height) {
  Run([=](Window& w, NW& n) {
    if (w.flyout_) return w.SetFlyoutSizeNow({width, height});
    platform::Rect b = n.ContentBounds();
    n.SetContentBounds({b.X, b.Y, width, height});
  });
}
// SetPosition keeps the width and height it reads in the same task.
void wisp::Window::SetPosition(int64_t x, int64_t y) {
  Run([=](NW& n) {
    platform::Rect b = n.Bounds();
    n.SetBounds({x, y, b.Width, b.Height});
  });
}
void wisp::Window::SetMinimumSize(int64_t width, int64_t height) {
  Run([=](NW& n) { n.SetMinimumSize({width, height}); });
}
void wisp::Window::SetMaximumSize(int64_t width, int64_t height) {
  Run([=](NW& n) { n.SetMaximumSize({width, height}); });
}

// An edited document shows a leading asterisk: the title "Notes" with the edited flag set is shown
// as "*Notes".
std::string wisp::Window::ShownTitle() const { return document_edited_ ? "*" + title_ : title_; }

void wisp::Window::SendTitle() {
  if (native_) native_->SetTitle(ShownTitle());
}

void wisp::Window::SetTitle(const std::string& title) {
  Run([&title](Window& w, NW&) {
    w.title_ = title;
    w.SendTitle();
  });
}

std::string wisp::Window::Title() {
  auto self = shared_from_this();
  // Title reads on the UI thread and answers empty once the native window is gone, even though
  // title_ is still held.
  return App().Loop().OnMainValue([self] { return self->native_ ? self->title_ : std::string(); });
}

void wisp::Window::SetDocumentEdited(bool edited) {
  Run([edited](Window& w, NW& n) {
    // Setting the current value again does nothing. Otherwise the title is resent so that the
    // asterisk follows the flag.
    if (w.document_edited_ == edited) return;
    w.document_edited_ = edited;
    n.SetDocumentEdited(edited);
    w.SendTitle();
  });
}

bool wisp::Window::IsDocumentEdited() {
  auto self = shared_from_this();
  return App().Loop().OnMainValue([self] { return self->native_ && self->document_edited_; });
}

void wisp::Window::SetRepresentedFile(const std::string& path) {
  Run([&path](Window& w, NW& n) {
    w.represented_file_ = path;
    n.SetRepresentedFile(path);
  });
}

std::string wisp::Window::RepresentedFile() {
  auto self = shared_from_this();
  return App().Loop().OnMainValue([self] { return self->native_ ? self->represented_file_ : std::string(); });
}

void wisp::Window::SetOpacity(double opacity) {
  // The value is clamped before it is forwarded: 1.5 becomes 1 and -0.2 becomes 0.
  opacity = std::clamp(opacity, 0.0, 1.0);
  Run([opacity](NW& n) { n.SetOpacity(opacity); });
}

Status wisp::Window::SetBackgroundColor(const std::string& text) {
  // Text that does not parse returns its error before the window is touched. A parsed background
  // is stored, then resolved against the current theme's dark or light choice.
  Background bg = WISP_TRY(ParseBackground(text));
  Run([&bg](Window& w, NW& n) {
    w.background_ = bg;
    n.SetBackgroundColor(bg.For(App().Backend().Theme().IsDark()));
  });
  return {};
}

Status wisp::Window::SetVibrancyTint(const std::string& text) {
  Background tint = WISP_TRY(ParseBackground(text));
  Run([&tint](Window& w, NW& n) {
    w.vibrancy_tint_ = tint;
    n.SetVibrancyTint(tint.For(App().Backend().Theme().IsDark()));
  });
  return {};
}

void wisp::Window::SetVibrancy(const std::string& name) { Run([&name](NW& n) { n.SetVibrancy(name); }); }

void wisp::Window::SetWindowButtonsTheme(const std::string& source) {
  // An empty source selects "system".
  std::string theme = source.empty() ? "system" : source;
  Run([&theme](NW& n) { n.SetWindowButtonsTheme(theme); });
}

void wisp::Window::SetActiveAppearance(bool active) {
  // The flag is stored and the registry is asked to recompute the active window, so keep_active_
  // takes effect there.
  Run([active](Window& w, NW& n) {
    n.SetActiveAppearance(active);
    w.keep_active_ = active;
    WindowRegistry::Get().ScheduleActiveUpdate();
  });
}

// With no region, nullopt is forwarded. A given region drops every rectangle without a positive
// width and height, so {{0,0,10,0},{5,5,20,20}} forwards a single rectangle, and a region of only
// empty rectangles forwards an empty list rather than nullopt. Native windows that do not
// implement InputRegionWindow ignore the call.
void wisp::Window::SetInputRegion(const std::optional<std::vector<Rectangle>>& region) {
  std::optional<std::vector<platform::Rect>> rects;
  if (region) {
    rects.emplace();
    for (const auto& r : *region)
      if (r.Width > 0 && r.Height > 0) rects->push_back(ToRect(r));
  }
  Run([&rects](NW& n) {
    if (auto* input = dynamic_cast<platform::InputRegionWindow*>(&n)) input->SetInputRegion(rects);
  });
}

void wisp::Window::SetProgressBar(ProgressBar bar) {
  // The value is clamped and an empty state with a positive value becomes "normal". For example,
  // {"", 1.7} is sent as {"normal", 1}, while {"", 0} is sent unchanged.
  bar.Value = std::clamp(bar.Value, 0.0, 1.0);
  if (bar.State.empty() && bar.Value > 0) bar.State = "normal";
  Run([&bar](NW& n) { n.SetProgressBar(bar.State, bar.Value); });
}

Status wisp::Window::SetIcon(const platform::Bytes& png) {
  // SetIcon returns the native window's status for the PNG bytes.
  return Get([&png](NW& n) -> Status { return n.SetIcon(png); });
}

Status wisp::Window::SetThumbBar(const std::vector<platform::ThumbButton>& buttons) {
  // A toolbar must have 1 to 7 buttons. After the first successful set, only lists of the same
  // length are accepted, so buttons can be updated but not added or removed.
  if (buttons.empty()) return Error("wisp: a thumbnail toolbar takes one or more buttons");
  if (buttons.size() > 7) return Error("wisp: a thumbnail toolbar takes at most 7 buttons");
  return Get([&buttons](Window& w, NW& n) -> Status {
    if (w.thumb_count_ != 0 && w.thumb_count_ != buttons.size())
      return Error("wisp: the buttons of a thumbnail toolbar cannot change once they are set");
    auto* bar = dynamic_cast<platform::ThumbBarWindow*>(&n);
    // A native window without thumbnail-bar support accepts the call without recording a count.
    if (!bar) return {};
    WISP_TRY(bar->SetThumbBar(buttons));
    // The count is recorded only after the native window has accepted the buttons.
    w.thumb_count_ = buttons.size();
    return {};
  });
}

// Update posts fn to the loop and returns without waiting; a null function is skipped when the
// task runs.
void wisp::Window::Update(std::function<void()> fn) {
  App().Loop().Post([fn = std::move(fn)] {
    if (fn) fn();
  });
}

// Each On* method adds its handler to the matching event and returns the Remover from Add, which
// undoes the registration.
Remover wisp::Window::OnClose(std::function<void(CloseEvent&)> fn) { return on_close_.Add(std::move(fn)); }
Remover wisp::Window::OnClosed(std::function<void()> fn) { return on_closed_.Add(std::move(fn)); }
Remover wisp::Window::OnFocus(std::function<void()> fn) { return on_focus_.Add(std::move(fn)); }
Remover wisp::Window::OnBlur(std::function<void()> fn) { return on_blur_.Add(std::move(fn)); }
Remover wisp::Window::OnShow(std::function<void()> fn) { return on_show_.Add(std::move(fn)); }
Remover wisp::Window::OnHide(std::function<void()> fn) { return on_hide_.Add(std::move(fn)); }
Remover wisp::Window::OnReadyToShow(std::function<void()> fn) { return on_ready_to_show_.Add(std::move(fn)); }
Remover wisp::Window::OnResize(std::function<void()> fn) { return on_resize_.Add(std::move(fn)); }
Remover wisp::Window::OnMove(std::function<void()> fn) { return on_move_.Add(std::move(fn)); }
Remover wisp::Window::OnMaximize(std::function<void()> fn) { return on_maximize_.Add(std::move(fn)); }
Remover wisp::Window::OnUnmaximize(std::function<void()> fn) { return on_unmaximize_.Add(std::move(fn)); }
Remover wisp::Window::OnMinimize(std::function<void()> fn) { return on_minimize_.Add(std::move(fn)); }
Remover wisp::Window::OnRestore(std::function<void()> fn) { return on_restore_.Add(std::move(fn)); }
Remover wisp::Window::OnEnterFullScreen(std::function<void()> fn) { return on_enter_full_screen_.Add(std::move(fn)); }
Remover wisp::Window::OnLeaveFullScreen(std::function<void()> fn) { return on_leave_full_screen_.Add(std::move(fn)); }
Remover wisp::Window::OnFileDrop(std::function<void(const FileDropEvent&)> fn) {
  return on_file_drop_.Add(std::move(fn));
}

}  // namespace wisp
