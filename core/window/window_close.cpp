// Closing and tearing down windows, and the registry that the quit protocol
// closes them through.

#include <algorithm>

#include "core/bridge/service.h"
#include "core/window/page_settings.h"
#include "core/window/window_internal.h"
#include "core/window/window_state.h"

namespace wisp {

// ---- Closing ----

bool Window::CloseNow() {
  WISP_DCHECK_ON_UI_THREAD(App().Loop());
  if (!native_) return true;
  CloseEvent event;
  event.Window = shared_from_this();
  on_close_.Fire(event);
  if (event.DefaultPrevented()) return false;
  DestroyNow();
  return true;
}

void Window::DestroyNow() {
  WISP_DCHECK_ON_UI_THREAD(App().Loop());
  if (!native_) return;
  CloseState(*this);
  auto native = native_;
  native->Close();  // the backend normally reports Closed from inside
  Teardown();
}

void Window::Close() {
  auto self = shared_from_this();
  App().Loop().OnMain([self] { self->CloseNow(); });
}

void Window::Destroy() {
  auto self = shared_from_this();
  App().Loop().OnMain([self] { self->DestroyNow(); });
}

void Window::Teardown() {
  if (torn_down_) return;
  torn_down_ = true;
  auto self = shared_from_this();  // alive until the end, whoever drops it
  auto& registry = WindowRegistry::Get();

  if (native_) {
    if (auto* surface = native_->Surface()) surface->CancelDataDrag();
  }
  native_.reset();
  destroyed_ = true;
  PageData().session.reset();
  registry.Remove(this);
  if (registry.ClearFocusedIf(this)) registry.ScheduleActiveUpdate();

  // Children go with their parent, without close events.
  std::vector<std::shared_ptr<Window>> children;
  for (auto& w : registry.List())
    if (w->parent_.get() == this) children.push_back(w);
  ++registry.depth;
  for (auto& child : children) child->DestroyNow();
  --registry.depth;

  // Calls still running for the page see their context cancelled; the new,
  // empty context no longer holds this window.
  if (bridge_) bridge_->ResetPage(nullptr, nullptr, nullptr);
  on_closed_.Fire();

  if (registry.depth == 0 && registry.Count() == 0) App().LastWindowClosed();
}

// ---- Registry ----

WindowRegistry& WindowRegistry::Get() {
  static WindowRegistry* registry = new WindowRegistry();  // never destroyed: workers may outlive main
  return *registry;
}

void WindowRegistry::Attach() {
  // A plain flag under the registry's lock rather than std::call_once, which
  // mingw's thread model does not nest safely. UI thread.
  {
    std::lock_guard lock(mu_);
    if (!service_bound_) {
      service_bound_ = true;
      Status s = BindWindowService(Services());
      if (!s.ok()) Fatal(s.Err().Text());
    }
  }
  App().SetWindowRegistry(this);
  RegisterWindowMenuHooks();
}

void WindowRegistry::Add(const std::shared_ptr<Window>& w) {
  std::lock_guard lock(mu_);
  list_.push_back(w);
}

void WindowRegistry::Remove(const Window* w) {
  std::lock_guard lock(mu_);
  list_.erase(std::remove_if(list_.begin(), list_.end(), [w](const auto& x) { return x.get() == w; }), list_.end());
}

std::vector<std::shared_ptr<Window>> WindowRegistry::List() {
  std::lock_guard lock(mu_);
  return list_;
}

size_t WindowRegistry::Count() {
  std::lock_guard lock(mu_);
  return list_.size();
}

std::shared_ptr<Window> WindowRegistry::Focused() {
  std::lock_guard lock(mu_);
  return focused_.lock();
}

void WindowRegistry::SetFocused(const std::shared_ptr<Window>& w) {
  std::lock_guard lock(mu_);
  focused_ = w;
}

bool WindowRegistry::ClearFocusedIf(const Window* w) {
  std::lock_guard lock(mu_);
  auto f = focused_.lock();
  if (!f || f.get() != w) return false;
  focused_.reset();
  return true;
}

bool DrawnActive(const Window& w, const Window* focused) {
  if (w.keep_active_) return true;
  // A flyout looks as active as the window it opens from.
  if (w.flyout_) return w.parent_ ? DrawnActive(*w.parent_, focused) : true;
  if (w.panel_ || !w.focus_known_) return true;
  // Focus inside a flyout keeps the windows it opened from active.
  for (const Window* f = focused; f; f = f->parent_.get()) {
    if (f == &w) return true;
    if (!f->flyout_) break;
  }
  return false;
}

void WindowRegistry::ScheduleActiveUpdate() {
  if (active_pending_.exchange(true)) return;
  if (!App().Loop().Post([this] { UpdateActive(); })) active_pending_ = false;
}

void WindowRegistry::UpdateActive() {
  active_pending_ = false;
  auto focused = Focused();
  for (auto& w : List()) {
    if (!w->native_) continue;
    bool active = DrawnActive(*w, focused.get());
    if (active == w->active_) continue;
    w->active_ = active;
    if (w->bridge_) w->bridge_->SendEvent("wisp:window-active", active ? "true" : "false");
  }
}

size_t WindowRegistry::OpenCount() {
  size_t n = 0;
  for (auto& w : List())
    if (w->native_) ++n;
  return n;
}

bool WindowRegistry::CloseAllAsking() {
  for (auto& w : List()) {
    if (!w->native_) continue;
    if (!w->CloseNow()) return false;
  }
  return true;
}

void WindowRegistry::DestroyAll() {
  for (auto& w : List()) {
    if (!w->native_) continue;
    CloseEvent event;
    event.Window = w;
    w->on_close_.Fire(event);  // the session ends whatever the answer
    w->DestroyNow();
  }
}

void WindowRegistry::ThemeChanged() {
  bool dark = App().Backend().Theme().IsDark();
  auto prefs = std::make_shared<const Preferences>(CurrentPagePreferences());
  for (auto& w : List()) {
    if (!w->native_) continue;
    if (w->background_ && !w->transparent_) w->native_->SetBackgroundColor(w->background_->For(dark));
    if (w->vibrancy_tint_) w->native_->SetVibrancyTint(w->vibrancy_tint_->For(dark));
    w->SendPreferencesNow(prefs);
  }
}

void WindowRegistry::SaveWindowStates() { wisp::SaveWindowStates(); }

void WindowRegistry::LocaleChanged(bool locale_changed) {
  if (!locale_changed) return;
  for (auto& w : List()) w->SendLocaleNow();
}

}  // namespace wisp
