// The web view's own context menu: the engine's menu and clicked element go
// to the window's handler, whose answer keeps the engine's menu, shows
// nothing, or shows the handler's menu as a native popup. An engine item
// chosen there goes back to the engine as its selected command.

#include <memory>
#include <utility>
#include <vector>

#include "base/system_dlls.h"
#include "windows/backend_impl.h"
#include "windows/com.h"
#include "windows/context_menu_rules.h"
#include "windows/web_view_host.h"
#include "windows/webview2_api.h"

namespace wisp::windows {

namespace {

using wv2::ICoreWebView2ContextMenuItem;
using wv2::ICoreWebView2ContextMenuItemCollection;

std::vector<EngineMenuItem> ReadItems(ICoreWebView2ContextMenuItemCollection* items) {
  std::vector<EngineMenuItem> out;
  UINT32 count = 0;
  if (!items || Failed(items->get_Count(&count))) return out;
  for (UINT32 i = 0; i < count; ++i) {
    ComPtr<ICoreWebView2ContextMenuItem> item;
    if (Failed(items->GetValueAtIndex(i, item.Put())) || !item) continue;
    EngineMenuItem e;
    LPWSTR text = nullptr;
    if (!Failed(item->get_Label(&text))) e.label = TakeWstr(text);
    text = nullptr;
    if (!Failed(item->get_Name(&text))) e.name = TakeWstr(text);
    text = nullptr;
    if (!Failed(item->get_ShortcutKeyDescription(&text))) e.shortcut = TakeWstr(text);
    INT32 id = 0;
    item->get_CommandId(&id);
    e.command_id = id;
    wv2::COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND kind{};
    item->get_Kind(&kind);
    e.kind = static_cast<EngineItemKind>(kind);
    BOOL on = TRUE;
    item->get_IsEnabled(&on);
    e.enabled = on != FALSE;
    if (e.kind == EngineItemKind::CheckBox || e.kind == EngineItemKind::Radio) {
      on = FALSE;
      item->get_IsChecked(&on);
      e.checked = on != FALSE;
    }
    if (e.kind == EngineItemKind::Submenu) {
      ComPtr<ICoreWebView2ContextMenuItemCollection> children;
      if (!Failed(item->get_Children(children.Put()))) e.children = ReadItems(children.Get());
    }
    out.push_back(std::move(e));
  }
  return out;
}

EngineTarget ReadTarget(wv2::ICoreWebView2ContextMenuTarget* t) {
  EngineTarget out;
  if (!t) return out;
  auto text = [](auto get) {
    LPWSTR value = nullptr;
    return Failed(get(&value)) ? std::string() : TakeWstr(value);
  };
  auto flag = [](auto get) {
    BOOL value = FALSE;
    return !Failed(get(&value)) && value != FALSE;
  };
  wv2::COREWEBVIEW2_CONTEXT_MENU_TARGET_KIND kind{};
  t->get_Kind(&kind);
  out.kind = static_cast<EngineTargetKind>(kind);
  out.editable = flag([t](BOOL* v) { return t->get_IsEditable(v); });
  out.main_frame = flag([t](BOOL* v) { return t->get_IsRequestedForMainFrame(v); });
  out.page_uri = text([t](LPWSTR* v) { return t->get_PageUri(v); });
  out.frame_uri = text([t](LPWSTR* v) { return t->get_FrameUri(v); });
  if (flag([t](BOOL* v) { return t->get_HasLinkUri(v); })) out.link_uri = text([t](LPWSTR* v) { return t->get_LinkUri(v); });
  if (flag([t](BOOL* v) { return t->get_HasLinkText(v); })) {
    out.link_text = text([t](LPWSTR* v) { return t->get_LinkText(v); });
  }
  if (flag([t](BOOL* v) { return t->get_HasSourceUri(v); })) {
    out.source_uri = text([t](LPWSTR* v) { return t->get_SourceUri(v); });
  }
  if (flag([t](BOOL* v) { return t->get_HasSelection(v); })) {
    out.selection_text = text([t](LPWSTR* v) { return t->get_SelectionText(v); });
  }
  return out;
}

}  // namespace

void WebViewHost::OnContextMenuRequested(void* args) {
  if (Closed() || !w_.Handler().HandlesContextMenu()) return;  // the engine's menu, untouched
  auto* a = static_cast<wv2::ICoreWebView2ContextMenuRequestedEventArgs*>(args);
  ComPtr<ICoreWebView2ContextMenuItemCollection> items;
  a->get_MenuItems(items.Put());
  ComPtr<wv2::ICoreWebView2ContextMenuTarget> target;
  a->get_ContextMenuTarget(target.Put());
  POINT at{};
  a->get_Location(&at);
  ContextMenuRequest request = BuildContextMenuRequest(ReadItems(items.Get()), ReadTarget(target.Get()), at.x, at.y,
                                                       [this](const std::string& url) { return AppURL(url); });
  platform::ContextMenuResponse answer = w_.Handler().ContextMenu(request.record);
  if (answer.Default || Closed()) return;
  a->put_Handled(TRUE);
  if (!answer.Menu) return;

  // The menu is tracked from the UI loop, not inside the engine's event: the
  // engine waits for the deferral, and the selected command is set before it
  // is completed.
  ComPtr<wv2::ICoreWebView2Deferral> deferral;
  if (Failed(a->GetDeferral(deferral.Put())) || !deferral) return;
  auto shown = ShownContextMenu(*answer.Menu, request.engine);
  auto keep = ComPtr<wv2::ICoreWebView2ContextMenuRequestedEventArgs>::Share(a);
  auto task = [weak = Weak(), keep, deferral, shown, engine = std::move(request.engine), at] {
    auto self = weak.lock();
    if (self && !(*self)->Closed()) {
      WebViewHost& host = **self;
      // Web-view DIPs to the window's physical client pixels, then the screen.
      double scale = static_cast<double>(User32().GetDpiForWindow ? User32().GetDpiForWindow(host.w_.Hwnd()) : 96) / 96.0;
      RECT bounds{};
      if (host.controller_) host.controller_->get_Bounds(&bounds);
      POINT pt{bounds.left + static_cast<LONG>(at.x * scale + 0.5), bounds.top + static_cast<LONG>(at.y * scale + 0.5)};
      User32().ClientToScreen(host.w_.Hwnd(), &pt);
      int64_t native = host.w_.TrackContextMenu(*shown, pt);
      if (int32_t command = EngineCommandOf(native, engine)) keep->put_SelectedCommandId(command);
    }
    deferral->Complete();
  };
  // Completed in every case, also when the window closed before the menu
  // could be shown.
  WinBackend* backend = WinBackend::Current();
  if (!backend || !backend->Post(std::move(task))) deferral->Complete();
}

}  // namespace wisp::windows
