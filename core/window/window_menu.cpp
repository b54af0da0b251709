// Menus on windows: the menu bar, the web engine's context menu round trip,
// clicks reported by the native window, and what the menu layer needs of
// windows (the focused window, role actions, popups' native windows).

#include "base/ui_queue.h"
#include "core/menu/context_menu.h"
#include "core/menu/menu.h"
#include "core/menu/roles.h"
#include "core/window/window_internal.h"

namespace wisp {

// ---- Menu bar ----

void Window::InstallMenuNow() {
  if (native_) native_->SetMenu(menu_ ? SnapshotMenu(*menu_) : nullptr);
}

void Window::SetMenu(std::shared_ptr<wisp::Menu> menu) {
  Run([&menu](Window& w, platform::Window&) {
    w.menu_ = std::move(menu);
    w.InstallMenuNow();
  });
}

std::shared_ptr<wisp::Menu> Window::Menu() {
  auto self = shared_from_this();
  return App().Loop().OnMainValue([self] { return self->native_ ? self->menu_ : nullptr; });
}

// ---- Context menus ----

bool WindowHandlerImpl::HandlesContextMenu() {
  WISP_WINDOW_OR(false);
  return w->PageData().on_context_menu.Len() > 0;
}

platform::ContextMenuResponse WindowHandlerImpl::ContextMenu(const platform::ContextMenu& menu) {
  WISP_DCHECK_ON_UI_THREAD(App().Loop());
  platform::ContextMenuResponse engine_menu;
  engine_menu.Default = true;
  WISP_WINDOW_OR(engine_menu);
  PageState& page = w->PageData();
  if (page.on_context_menu.Len() == 0) {
    w->context_target_.reset();
    return engine_menu;
  }
  double zoom = w->native_ ? w->native_->Zoom() : 1;
  auto answer = AnswerContextMenu(menu, w->context_target_, zoom,
                                  [&](ContextMenuEvent& event) { page.on_context_menu.Fire(event); });
  if (answer.shown) w->shown_context_menu_ = answer.shown;
  return answer.response;
}

// The runtime reports the target before the engine asks; it is kept only while
// someone listens, so pages without listeners cost nothing.
void WindowBridgeHost::ContextMenu(const ContextMenuTarget& target) {
  auto w = w_.lock();
  if (!w || w->PageData().on_context_menu.Len() == 0) return;
  PageContextTarget stored;
  stored.LinkURL = target.link;
  stored.LinkText = target.link_text;
  stored.ImageURL = target.image;
  stored.MediaURL = target.media;
  stored.SelectionText = target.selection;
  stored.Editable = target.editable;
  stored.X = target.x;
  stored.Y = target.y;
  w->context_target_ = std::move(stored);
}

void WindowHandlerImpl::MenuItemClicked(int64_t item_id) {
  WISP_DCHECK_ON_UI_THREAD(App().Loop());
  WISP_WINDOW_OR();
  if (w->IsDestroyed()) return;
  wisp::MenuItemClicked(item_id, w);
}

// ---- What the menu layer needs of windows ----

class WindowMenuHooks final : public MenuWindowHooks {
 public:
  std::shared_ptr<Window> FocusedWindow() override { return wisp::FocusedWindow(); }

  void InstallWindowMenus() override {
    for (const auto& w : Windows()) {
      if (w->menu_) w->InstallMenuNow();
    }
  }

  std::shared_ptr<platform::Window> NativeOf(const std::shared_ptr<Window>& window) override {
    return window->native_;
  }

  void PerformRole(const std::shared_ptr<Window>& w, const RoleAction& action) override {
    WISP_DCHECK_ON_UI_THREAD(App().Loop());
    if (!w->native_) return;
    auto page = w->Page();
    const bool content = w->IsContentWindow();
    switch (action.kind) {
      case RoleActionKind::kEditCommand:
      case RoleActionKind::kFormatCommand:
        // Native content has no document to run commands in; its edit commands
        // belong to the content layer, which this program does not have.
        if (!content) w->native_->Eval("document.execCommand(\"" + std::string(action.command) + "\")");
        break;
      case RoleActionKind::kReload:
        if (!content) page->Reload();
        break;
      case RoleActionKind::kForceReload:
        if (!content) page->ReloadIgnoringCache();
        break;
      case RoleActionKind::kToggleDevTools:
        if (!content) page->ToggleDevTools();
        break;
      case RoleActionKind::kResetZoom:
        if (!content) page->SetZoomFactor(1);
        break;
      case RoleActionKind::kZoomIn:
        if (!content) page->SetZoomFactor(ZoomInStep(page->ZoomFactor()));
        break;
      case RoleActionKind::kZoomOut:
        if (!content) page->SetZoomFactor(ZoomOutStep(page->ZoomFactor()));
        break;
      case RoleActionKind::kToggleFullScreen:
        w->ToggleFullScreen();
        break;
      case RoleActionKind::kMinimize:
        w->Minimize();
        break;
      case RoleActionKind::kZoom:
        w->ToggleMaximize();
        break;
      case RoleActionKind::kClose:
        w->Close();
        break;
      case RoleActionKind::kQuit:
      case RoleActionKind::kNone:
        break;
    }
  }
};

void RegisterWindowMenuHooks() {
  static WindowMenuHooks* hooks = new WindowMenuHooks();  // never destroyed, like the registry
  SetMenuWindowHooks(hooks);
}

}  // namespace wisp
