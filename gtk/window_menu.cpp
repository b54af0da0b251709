// A native window's menus: its menu bar (its own menu or the application's),
// the auto-hidden bar revealed by Alt, popups shown over it, edit roles run in
// its page, and the engine's context menu handed to the core and rebuilt from
// the core's answer.

#include <map>

#include "base/ui_queue.h"
#include "gtk/backend_impl.h"
#include "gtk/menu_look.h"
#include "gtk/native_window.h"

namespace wisp::gtk {

namespace {

// Shows `menu` at `rect` of `rect_window` and runs a nested loop until it is
// dismissed. A chosen item is activated before the loop ends: GTK deactivates
// the menu and then activates the item in the same event, and the loop quits
// from an idle callback after both.
void RunMenu(GtkWidget* menu, GdkWindow* rect_window, std::optional<GdkRectangle> rect) {
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  auto quit_soon = +[](GtkMenuShell*, gpointer loop) {
    g_idle_add_full(G_PRIORITY_HIGH_IDLE, [](gpointer l) -> gboolean {
      g_main_loop_quit(static_cast<GMainLoop*>(l));
      return G_SOURCE_REMOVE;
    }, g_main_loop_ref(static_cast<GMainLoop*>(loop)), reinterpret_cast<GDestroyNotify>(g_main_loop_unref));
  };
  gulong done = g_signal_connect(menu, "deactivate", G_CALLBACK(quit_soon), loop);
  if (rect) {
    gtk_menu_popup_at_rect(GTK_MENU(menu), rect_window, &*rect, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST,
                           nullptr);
  } else {
    gtk_menu_popup_at_pointer(GTK_MENU(menu), nullptr);
  }
  // A menu GTK could not show (no pointer grab) never deactivates.
  if (gtk_widget_get_visible(menu)) g_main_loop_run(loop);
  g_signal_handler_disconnect(menu, done);
  g_main_loop_unref(loop);
}

// The label of an engine item without GTK's mnemonic marks.
std::string PlainLabel(const char* text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == '_') {
      if (p[1] == '_') out += '_', ++p;
      continue;
    }
    out += *p;
  }
  return out;
}

// The names the core knows the engine's items by (the same words on every
// backend, so that an application removes "inspect" or "copyLink" everywhere).
std::string NameOfAction(WebKitContextMenuAction action) {
  static const std::map<WebKitContextMenuAction, const char*> kNames = {
      {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK, "openLink"},
      {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW, "openLinkInNewWindow"},
      {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK, "downloadLink"},
      {WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD, "copyLink"},
      {WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW, "openImageInNewWindow"},
      {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK, "downloadImage"},
      {WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD, "copyImage"},
      {WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD, "copyImageURL"},
      {WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW, "openFrameInNewWindow"},
      {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, "back"},
      {WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD, "forward"},
      {WEBKIT_CONTEXT_MENU_ACTION_STOP, "stop"},
      {WEBKIT_CONTEXT_MENU_ACTION_RELOAD, "reload"},
      {WEBKIT_CONTEXT_MENU_ACTION_COPY, "copy"},
      {WEBKIT_CONTEXT_MENU_ACTION_CUT, "cut"},
      {WEBKIT_CONTEXT_MENU_ACTION_PASTE, "paste"},
      {WEBKIT_CONTEXT_MENU_ACTION_DELETE, "delete"},
      {WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, "selectAll"},
      {WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS, "inputMethods"},
      {WEBKIT_CONTEXT_MENU_ACTION_UNICODE, "unicode"},
      {WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS, "spellingGuess"},
      {WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND, "noGuessesFound"},
      {WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING, "ignoreSpelling"},
      {WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING, "learnSpelling"},
      {WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR, "ignoreGrammar"},
      {WEBKIT_CONTEXT_MENU_ACTION_FONT_MENU, "font"},
      {WEBKIT_CONTEXT_MENU_ACTION_BOLD, "bold"},
      {WEBKIT_CONTEXT_MENU_ACTION_ITALIC, "italic"},
      {WEBKIT_CONTEXT_MENU_ACTION_UNDERLINE, "underline"},
      {WEBKIT_CONTEXT_MENU_ACTION_OUTLINE, "outline"},
      {WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT, "inspect"},
      {WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW, "openVideoInNewWindow"},
      {WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW, "openAudioInNewWindow"},
      {WEBKIT_CONTEXT_MENU_ACTION_COPY_VIDEO_LINK_TO_CLIPBOARD, "copyMediaURL"},
      {WEBKIT_CONTEXT_MENU_ACTION_COPY_AUDIO_LINK_TO_CLIPBOARD, "copyMediaURL"},
      {WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_CONTROLS, "mediaControls"},
      {WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_LOOP, "mediaLoop"},
      {WEBKIT_CONTEXT_MENU_ACTION_ENTER_VIDEO_FULLSCREEN, "fullscreen"},
      {WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PLAY, "play"},
      {WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PAUSE, "pause"},
      {WEBKIT_CONTEXT_MENU_ACTION_MEDIA_MUTE, "mute"},
      {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK, "downloadMedia"},
      {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK, "downloadMedia"},
      {WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI, "emoji"},
      {WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT, "pasteAsPlainText"},
  };
  auto it = kNames.find(action);
  return it == kNames.end() ? std::string() : it->second;
}

// One item of the engine's menu, as the core reads it and as the rebuilt menu
// makes it again.
struct EngineItem {
  WebKitContextMenuAction action = WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION;
  std::string label;  // with the engine's mnemonic
};

std::shared_ptr<const platform::MenuItem> ReadEngineItem(WebKitContextMenuItem* item,
                                                         std::vector<EngineItem>& engine) {
  auto out = std::make_shared<platform::MenuItem>();
  if (webkit_context_menu_item_is_separator(item)) {
    out->Type = platform::MenuItemType::Separator;
    return out;
  }
  EngineItem e;
  e.action = webkit_context_menu_item_get_stock_action(item);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkAction* action = webkit_context_menu_item_get_action(item);
  if (action) e.label = gtk_action_get_label(action) ? gtk_action_get_label(action) : "";
  G_GNUC_END_IGNORE_DEPRECATIONS
  out->Label = PlainLabel(e.label.c_str());
  if (GAction* g = webkit_context_menu_item_get_gaction(item)) {
    out->Enabled = g_action_get_enabled(g);
    if (GVariant* state = g_action_get_state(g)) {
      if (g_variant_is_of_type(state, G_VARIANT_TYPE_BOOLEAN)) {
        out->Type = platform::MenuItemType::Checkbox;
        out->Checked = g_variant_get_boolean(state);
      }
      g_variant_unref(state);
    }
  }
  out->Name = NameOfAction(e.action);
  engine.push_back(e);
  out->Native = static_cast<int64_t>(engine.size());  // 1-based: 0 means an application item
  if (WebKitContextMenu* sub = webkit_context_menu_item_get_submenu(item)) {
    out->Type = platform::MenuItemType::Submenu;
    auto menu = std::make_shared<platform::Menu>();
    for (GList* l = webkit_context_menu_get_items(sub); l; l = l->next) {
      menu->Items.push_back(ReadEngineItem(WEBKIT_CONTEXT_MENU_ITEM(l->data), engine));
    }
    out->Submenu = menu;
  }
  return out;
}

// One item of a rebuilt context menu as it was handed to the engine: the
// engine builds the menu's widgets itself, and those are then matched with
// these to show what its items cannot carry (icons, badges, tool tips,
// keep-open items).
struct ShownItem {
  std::string label;  // as given to the engine, with its mnemonic
  std::shared_ptr<const platform::MenuItem> item;
  std::vector<ShownItem> sub;
};

// The context menu the engine is about to show for a view.
struct PendingDress {
  WebKitWebView* view = nullptr;  // compared only, never used; none when nothing is pending
  std::vector<ShownItem> items;
  bool hooked = false;  // the emission hook below is installed
};

PendingDress& Pending() {
  static auto* pending = new PendingDress();
  return *pending;
}

// The application items of the context menu built last, by item number, so
// that an update while it is open (a keep-open check item chosen) reaches it.
struct LiveContextItem {
  GSimpleAction* action = nullptr;  // a reference
  GtkWidget* widget = nullptr;      // weak: none once the menu is gone
};

std::multimap<int64_t, LiveContextItem>& LiveContextItems() {
  static auto* items = new std::multimap<int64_t, LiveContextItem>();
  return *items;
}

void ForgetLiveContextItems() {
  for (auto& [id, live] : LiveContextItems()) {
    if (live.widget) g_object_remove_weak_pointer(G_OBJECT(live.widget), reinterpret_cast<gpointer*>(&live.widget));
    g_object_unref(live.action);
  }
  LiveContextItems().clear();
}

// The visible items of a menu shell that are not separators, in order.
std::vector<GtkWidget*> ShownWidgets(GtkWidget* shell) {
  std::vector<GtkWidget*> out;
  GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
  for (GList* l = children; l; l = l->next) {
    auto* w = GTK_WIDGET(l->data);
    if (GTK_IS_MENU_ITEM(w) && !GTK_IS_SEPARATOR_MENU_ITEM(w) && gtk_widget_get_visible(w)) out.push_back(w);
  }
  g_list_free(children);
  return out;
}

// Dresses one level of the engine's menu when its widgets are the items given,
// in order and by label; a level that differs (the engine added or merged
// something) keeps the engine's plain items.
void DressEngineMenu(GtkWidget* shell, const std::vector<ShownItem>& items) {
  std::vector<GtkWidget*> widgets = ShownWidgets(shell);
  if (widgets.size() != items.size()) return;
  for (size_t i = 0; i < items.size(); ++i) {
    GtkLabel* label = ItemLabel(widgets[i]);
    if (!label || items[i].label != gtk_label_get_label(label)) return;
  }
  platform::Menu level;
  for (const auto& shown : items) level.Items.push_back(shown.item);
  const bool icon_column = HasIconColumn(level);
  for (size_t i = 0; i < items.size(); ++i) {
    const platform::MenuItem& item = *items[i].item;
    GtkWidget* widget = widgets[i];
    if (!item.ToolTip.empty()) gtk_widget_set_tooltip_text(widget, item.ToolTip.c_str());
    if (icon_column || NeedsDressing(item)) DressItem(widget, item, icon_column);
    if (item.KeepOpen) SetKeepOpen(widget, true);
    for (auto [it, end] = LiveContextItems().equal_range(item.ID); it != end; ++it) {
      if (it->second.widget) continue;
      it->second.widget = widget;
      g_object_add_weak_pointer(G_OBJECT(widget), reinterpret_cast<gpointer*>(&it->second.widget));
      break;
    }
    if (GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(widget)); sub && !items[i].sub.empty()) {
      DressEngineMenu(sub, items[i].sub);
    }
  }
}

// Watches for the engine's menu to be shown, which is before it is measured
// and placed; removes itself once nothing is pending.
gboolean OnAnyShow(GSignalInvocationHint*, guint, const GValue* params, gpointer) {
  PendingDress& pending = Pending();
  if (!pending.view) {
    pending.hooked = false;
    return FALSE;
  }
  GObject* widget = static_cast<GObject*>(g_value_get_object(&params[0]));
  if (!GTK_IS_MENU(widget) || gtk_menu_get_attach_widget(GTK_MENU(widget)) != GTK_WIDGET(pending.view)) return TRUE;
  std::vector<ShownItem> items = std::move(pending.items);
  pending.view = nullptr;
  pending.items.clear();
  pending.hooked = false;
  DressEngineMenu(GTK_WIDGET(widget), items);
  return FALSE;
}

void DressWhenShown(WebKitWebView* view, std::vector<ShownItem> items) {
  PendingDress& pending = Pending();
  pending.view = view;
  pending.items = std::move(items);
  if (pending.hooked) return;
  pending.hooked = true;
  g_signal_add_emission_hook(g_signal_lookup("show", GTK_TYPE_WIDGET), 0, OnAnyShow, nullptr, nullptr);
}

// A menu that will not be shown after all (another answer, a closed window).
void CancelDress() {
  Pending().view = nullptr;
  Pending().items.clear();
}

// What an application item's action needs when it is chosen.
struct ChosenItem {
  std::weak_ptr<NativeWindow> window;
  platform::MenuItem item;
};

void FillContextMenu(WebKitContextMenu* menu, const platform::Menu& items, const std::vector<EngineItem>& engine,
                     const std::weak_ptr<NativeWindow>& window, std::vector<ShownItem>& shown) {
  for (const auto& item : items.Items) {
    if (!item || !item->Visible) continue;
    if (item->Type == platform::MenuItemType::Separator) {
      webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
      continue;
    }
    const EngineItem* own = item->Native > 0 && static_cast<size_t>(item->Native) <= engine.size()
                                ? &engine[static_cast<size_t>(item->Native - 1)]
                                : nullptr;
    // The engine's own mnemonic comes back when the core left its text alone.
    std::string label = own && PlainLabel(own->label.c_str()) == item->Label ? own->label : MnemonicLabel(*item);
    shown.push_back(ShownItem{label, item, {}});
    if (item->Submenu) {
      WebKitContextMenu* sub = webkit_context_menu_new();
      FillContextMenu(sub, *item->Submenu, engine, window, shown.back().sub);
      webkit_context_menu_append(menu, webkit_context_menu_item_new_with_submenu(label.c_str(), sub));
      continue;
    }
    if (own && own->action != WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION && own->action != WEBKIT_CONTEXT_MENU_ACTION_CUSTOM) {
      // The engine runs its own command; nothing is reported.
      WebKitContextMenuItem* made = webkit_context_menu_item_new_from_stock_action_with_label(own->action, label.c_str());
      if (!item->Enabled) {
        // A new stock item starts enabled whatever the page's state (Back
        // without history): the state read from the engine, or the core's, wins.
        GAction* g = webkit_context_menu_item_get_gaction(made);
        if (G_IS_SIMPLE_ACTION(g)) g_simple_action_set_enabled(G_SIMPLE_ACTION(g), FALSE);
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        if (GtkAction* a = webkit_context_menu_item_get_action(made)) gtk_action_set_sensitive(a, FALSE);
        G_GNUC_END_IGNORE_DEPRECATIONS
      }
      webkit_context_menu_append(menu, made);
      continue;
    }
    // An application item: a action of our own that reports the click.
    const std::string name = "wisp-item-" + std::to_string(item->ID);
    bool check = item->Type == platform::MenuItemType::Checkbox || item->Type == platform::MenuItemType::Radio;
    GSimpleAction* action = check ? g_simple_action_new_stateful(name.c_str(), nullptr,
                                                                 g_variant_new_boolean(item->Checked))
                                  : g_simple_action_new(name.c_str(), nullptr);
    g_simple_action_set_enabled(action, item->Enabled);
    auto on_activate = +[](GSimpleAction*, GVariant*, gpointer data) {
      auto* chosen = static_cast<ChosenItem*>(data);
      if (auto w = chosen->window.lock()) w->MenuItemChosen(chosen->item);
    };
    g_signal_connect_data(action, "activate", G_CALLBACK(on_activate), new ChosenItem{window, *item},
                          [](gpointer data, GClosure*) { delete static_cast<ChosenItem*>(data); },
                          static_cast<GConnectFlags>(0));
    webkit_context_menu_append(menu, webkit_context_menu_item_new_from_gaction(G_ACTION(action), label.c_str(), nullptr));
    LiveContextItems().emplace(item->ID, LiveContextItem{action, nullptr});
  }
}

// The context menu open now (or built last) follows an update of one of its
// application items: state through its action, looks on its widget.
void UpdateContextMenuItem(const platform::MenuItem& item) {
  for (auto [it, end] = LiveContextItems().equal_range(item.ID); it != end; ++it) {
    LiveContextItem& live = it->second;
    g_simple_action_set_enabled(live.action, item.Enabled);
    if (const GVariantType* type = g_action_get_state_type(G_ACTION(live.action))) {
      if (g_variant_type_equal(type, G_VARIANT_TYPE_BOOLEAN)) {
        g_simple_action_set_state(live.action, g_variant_new_boolean(item.Checked));
      }
    }
    if (!live.widget) continue;
    RestyleItem(live.widget, item);
    gtk_widget_set_tooltip_text(live.widget, item.ToolTip.empty() ? nullptr : item.ToolTip.c_str());
    gtk_widget_set_visible(live.widget, item.Visible);
    SetKeepOpen(live.widget, item.KeepOpen);
  }
}

}  // namespace

// ---- Menu bar -------------------------------------------------------------

void NativeWindow::SetMenu(std::shared_ptr<const platform::Menu> menu) {
  if (closed_) return;
  own_menu_.Reset(std::move(menu));
  InstallMenu();
}

void NativeWindow::ApplicationMenuChanged() {
  if (!closed_ && !own_menu_) InstallMenu();
}

void NativeWindow::ApplyMenuItem(const std::shared_ptr<const platform::MenuItem>& item) { own_menu_.Apply(item); }

void NativeWindow::InstallMenu() {
  bar_.reset();
  std::shared_ptr<const platform::Menu> menu = own_menu_ ? own_menu_.Current() : backend_.ApplicationMenu();
  if (!menu || menu->Items.empty()) return;
  bar_ = MenuTree::Bar(*menu, accels_, [this](const platform::MenuItem& item) { MenuItemChosen(item); });
  GtkWidget* bar = bar_->Widget();
  // Shortcuts of an auto-hidden bar work all the same: GTK would refuse them
  // for a bar that is not on screen.
  auto always = +[](GtkWidget*, guint, gpointer) -> gboolean { return TRUE; };
  g_signal_connect(bar, "can-activate-accel", G_CALLBACK(always), nullptr);
  g_signal_connect(bar, "deactivate", G_CALLBACK(OnMenuBarDone), this);
  gtk_box_pack_start(GTK_BOX(box_), bar, FALSE, FALSE, 0);
  ShowMenuBar(!auto_hide_menu_ || menu_revealed_);
}

void NativeWindow::ShowMenuBar(bool on) {
  if (bar_) gtk_widget_set_visible(bar_->Widget(), on);
}

void NativeWindow::SetAutoHideMenu(bool on) {
  if (closed_) return;
  auto_hide_menu_ = on;
  menu_revealed_ = false;
  ShowMenuBar(!on);
}

gboolean NativeWindow::OnMenuKey(GtkWidget*, GdkEventKey* event, gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  bool alt = event->keyval == GDK_KEY_Alt_L || event->keyval == GDK_KEY_Alt_R;
  if (event->type == GDK_KEY_PRESS) {
    w->alt_alone_ = alt;
    return FALSE;
  }
  // Alt pressed and released alone reveals an auto-hidden bar, and hides it again.
  if (alt && w->alt_alone_ && w->auto_hide_menu_ && w->bar_) {
    w->menu_revealed_ = !w->menu_revealed_;
    w->ShowMenuBar(w->menu_revealed_);
    if (w->menu_revealed_) gtk_menu_shell_select_first(GTK_MENU_SHELL(w->bar_->Widget()), FALSE);
  }
  w->alt_alone_ = false;
  return FALSE;
}

void NativeWindow::OnMenuBarDone(GtkMenuShell*, gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  // Leaving the revealed bar hides it again.
  if (w->auto_hide_menu_ && w->menu_revealed_) {
    w->menu_revealed_ = false;
    w->ShowMenuBar(false);
  }
}

// ---- Choosing -------------------------------------------------------------

bool NativeWindow::PerformEditRole(const std::string& role) {
  const std::string command = EditingCommandOfRole(role);
  if (closed_ || command.empty()) return false;
  webkit_web_view_execute_editing_command(view_, command.c_str());
  return true;
}

void NativeWindow::MenuItemChosen(const platform::MenuItem& item) {
  auto keep = shared_from_this();  // the handler may close the window
  if (closed_) return;
  // Edit roles are the page's own commands: the core hears nothing of them.
  if (PerformEditRole(item.Role)) return;
  handler_->MenuItemClicked(item.ID);
}

void NativeWindow::RunPopup(MenuTree& tree, std::optional<platform::Point> at) {
  if (closed_) return;
  GtkWidget* menu = tree.Widget();
  gtk_menu_attach_to_widget(GTK_MENU(menu), window_, nullptr);
  std::optional<GdkRectangle> rect;
  if (at) {
    // The content area is the view's, below any menu bar.
    gint x = 0, y = 0;
    gtk_widget_translate_coordinates(GTK_WIDGET(view_), window_, static_cast<gint>(at->X), static_cast<gint>(at->Y),
                                     &x, &y);
    rect = GdkRectangle{x, y, 1, 1};
  }
  RunMenu(menu, gtk_widget_get_window(window_), rect);
  if (gtk_menu_get_attach_widget(GTK_MENU(menu))) gtk_menu_detach(GTK_MENU(menu));
}

// ---- The engine's context menu -------------------------------------------

bool NativeWindow::HandleContextMenu(WebKitContextMenu* menu, GdkEvent* event, WebKitHitTestResult* hit) {
  platform::ContextMenu request;
  gdouble x = 0, y = 0;
  request.Pointer = event && (event->type == GDK_BUTTON_PRESS || event->type == GDK_BUTTON_RELEASE) &&
                    gdk_event_get_coords(event, &x, &y);
  request.X = request.Pointer ? x : 0;
  request.Y = request.Pointer ? y : 0;
  auto text = [](const gchar* s) { return std::string(s ? s : ""); };
  if (hit) {
    if (webkit_hit_test_result_context_is_link(hit)) {
      request.Target.LinkURL = text(webkit_hit_test_result_get_link_uri(hit));
      request.Target.LinkText = text(webkit_hit_test_result_get_link_label(hit));
    }
    if (webkit_hit_test_result_context_is_image(hit)) request.Target.ImageURL = text(webkit_hit_test_result_get_image_uri(hit));
    if (webkit_hit_test_result_context_is_media(hit)) request.Target.MediaURL = text(webkit_hit_test_result_get_media_uri(hit));
    request.Target.Editable = webkit_hit_test_result_context_is_editable(hit);
  }
  // The selected text is not in the hit test: the page runtime reports it.
  std::vector<EngineItem> engine;
  for (GList* l = webkit_context_menu_get_items(menu); l; l = l->next) {
    request.Items.push_back(ReadEngineItem(WEBKIT_CONTEXT_MENU_ITEM(l->data), engine));
  }

  auto keep = shared_from_this();
  CancelDress();
  platform::ContextMenuResponse response = handler_->ContextMenu(request);
  if (closed_) return true;
  if (response.Default) return false;     // the engine's menu as it is
  if (!response.Menu) return true;        // nothing at all
  webkit_context_menu_remove_all(menu);
  ForgetLiveContextItems();
  std::vector<ShownItem> shown;
  FillContextMenu(menu, *response.Menu, engine, weak_from_this(), shown);
  if (webkit_context_menu_get_n_items(menu) == 0) return true;
  DressWhenShown(view_, std::move(shown));
  return false;
}

// ---- Backend --------------------------------------------------------------

void GtkBackend::SetApplicationMenu(std::shared_ptr<const platform::Menu> menu) {
  WISP_DCHECK_ON_UI_THREAD(*this);
  app_menu_.Reset(std::move(menu));
  for (NativeWindow* window : NativeWindow::All()) window->ApplicationMenuChanged();
}

void GtkBackend::UpdateMenuItem(std::shared_ptr<const platform::MenuItem> item) {
  WISP_DCHECK_ON_UI_THREAD(*this);
  if (!item) return;
  // The copies first, so that a menu built again later shows the change too.
  app_menu_.Apply(item);
  for (NativeWindow* window : NativeWindow::All()) window->ApplyMenuItem(item);
  MenuTree::UpdateAll(item);
  UpdateContextMenuItem(*item);
}

void GtkBackend::PopupMenu(std::shared_ptr<const platform::Menu> menu, std::shared_ptr<platform::Window> window,
                           std::optional<platform::Point> at) {
  WISP_DCHECK_ON_UI_THREAD(*this);
  if (!menu) return;
  auto native = std::dynamic_pointer_cast<NativeWindow>(window);
  if (native && native->Handle() == 0) native.reset();  // closed: as if none was given
  std::weak_ptr<NativeWindow> weak = native;
  auto tree = MenuTree::Popup(*menu, [this, weak, windowless = !native](const platform::MenuItem& item) {
    if (windowless) return AppMenuItemChosen(item);
    if (auto w = weak.lock()) w->MenuItemChosen(item);
  });
  if (native) {
    native->RunPopup(*tree, at);
    return;
  }
  // No window: at the pointer, over the whole screen.
  GdkDisplay* display = gdk_display_get_default();
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  gint x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  RunMenu(tree->Widget(), gdk_get_default_root_window(), GdkRectangle{x, y, 1, 1});
}

void GtkBackend::AppMenuItemChosen(const platform::MenuItem& item) {
  // An edit role goes to the page of the focused window, as a shortcut would.
  for (NativeWindow* window : NativeWindow::All()) {
    if (window->IsFocused() && window->PerformEditRole(item.Role)) return;
  }
  if (handler_) handler_->MenuItemClicked(item.ID);
}

}  // namespace wisp::gtk
