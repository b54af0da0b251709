// Native menus built from the core's snapshots: menu bars and popups, their
// live updates, and choosing an item.

#include "gtk/menu.h"

#include <set>

#include "gtk/menu_look.h"

namespace wisp::gtk {

namespace {

std::set<MenuTree*>& LiveTrees() {
  static auto* trees = new std::set<MenuTree*>();
  return *trees;
}

// Text GTK must show as it stands: every underscore doubled.
std::string Literal(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '_') out += '_';
    out += c;
  }
  return out;
}

}  // namespace

std::string MnemonicLabel(const platform::MenuItem& item) {
  std::string out;
  const std::string& label = item.Label;
  out.reserve(label.size() + 8);
  for (size_t i = 0; i < label.size(); ++i) {
    char c = label[i];
    if (c == '&') {
      if (i + 1 < label.size() && label[i + 1] == '&') {
        out += '&';
        ++i;
      } else if (i + 1 < label.size()) {
        out += '_';  // the next character is the mnemonic
      }
      // A trailing lone "&" marks nothing and is dropped, as Windows does.
      continue;
    }
    if (c == '_') out += '_';
    out += c;
  }
  if (!item.Subtitle.empty()) out += " — " + Literal(item.Subtitle);
  if (!item.Badge.empty()) out += "  " + Literal(item.Badge);
  return out;
}

std::string EditingCommandOfRole(const std::string& role) {
  // WebKit's editor command names; "pasteAndMatchStyle" pastes plain text,
  // which is what matching the surrounding style means in a page.
  static const std::map<std::string, std::string> kCommands = {
      {"undo", "Undo"},
      {"redo", "Redo"},
      {"cut", "Cut"},
      {"copy", "Copy"},
      {"paste", "Paste"},
      {"pasteAndMatchStyle", "PasteAsPlainText"},
      {"delete", "Delete"},
      {"selectAll", "SelectAll"},
      {"bold", "Bold"},
      {"italic", "Italic"},
      {"underline", "Underline"},
      {"strikethrough", "Strikethrough"},
      {"alignLeft", "JustifyLeft"},
      {"alignCenter", "JustifyCenter"},
      {"alignRight", "JustifyRight"},
  };
  auto it = kCommands.find(role);
  return it == kCommands.end() ? std::string() : it->second;
}

// ---- Building -------------------------------------------------------------

MenuTree::MenuTree(GtkAccelGroup* accels, Chosen chosen) : accels_(accels), chosen_(std::move(chosen)) {
  if (accels_) g_object_ref(accels_);
  LiveTrees().insert(this);
}

MenuTree::~MenuTree() {
  LiveTrees().erase(this);
  for (auto& entry : entries_) {
    g_signal_handlers_disconnect_by_data(entry.widget, &entry);
    Unbind(entry);
  }
  if (root_) {
    gtk_widget_destroy(root_);
    g_object_unref(root_);
  }
  if (accels_) g_object_unref(accels_);
}

std::unique_ptr<MenuTree> MenuTree::Bar(const platform::Menu& menu, GtkAccelGroup* accels, Chosen chosen) {
  std::unique_ptr<MenuTree> tree(new MenuTree(accels, std::move(chosen)));
  tree->root_ = gtk_menu_bar_new();
  g_object_ref_sink(tree->root_);
  tree->Fill(GTK_MENU_SHELL(tree->root_), menu);
  return tree;
}

std::unique_ptr<MenuTree> MenuTree::Popup(const platform::Menu& menu, Chosen chosen) {
  std::unique_ptr<MenuTree> tree(new MenuTree(nullptr, std::move(chosen)));
  tree->root_ = gtk_menu_new();
  g_object_ref_sink(tree->root_);
  if (menu.RightToLeft) gtk_widget_set_direction(tree->root_, GTK_TEXT_DIR_RTL);
  tree->Fill(GTK_MENU_SHELL(tree->root_), menu);
  return tree;
}

void MenuTree::Fill(GtkMenuShell* shell, const platform::Menu& menu) {
  // Which items of this level are radio items drawn as such, and whether the
  // level needs a check column, follow from the snapshot alone. A menu (not a
  // bar) with an icon anywhere gives every item the icon's place.
  const bool icon_column = GTK_IS_MENU(shell) && HasIconColumn(menu);
  for (const auto& item : menu.Items) {
    if (!item) continue;
    GtkWidget* widget = MakeItem(*item);
    gtk_menu_shell_append(shell, widget);
    DecorateItem(widget, *item, icon_column);
    // Hidden items are built too (an update may show them) but not shown.
    gtk_widget_set_visible(widget, item->Visible);
  }
}

void MenuTree::DecorateItem(GtkWidget* widget, const platform::MenuItem& item, bool icon_column) {
  if (item.Type == platform::MenuItemType::Separator) return;
  if (icon_column || NeedsDressing(item)) DressItem(widget, item, icon_column);
  if (item.KeepOpen) SetKeepOpen(widget, true);
}

GtkWidget* MenuTree::MakeItem(const platform::MenuItem& item) {
  GtkWidget* widget = nullptr;
  const std::string label = MnemonicLabel(item);
  bool check = item.Type == platform::MenuItemType::Checkbox || item.Type == platform::MenuItemType::Radio;
  if (check) {
    widget = gtk_check_menu_item_new_with_mnemonic(label.c_str());
    gtk_check_menu_item_set_draw_as_radio(GTK_CHECK_MENU_ITEM(widget), item.Type == platform::MenuItemType::Radio);
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), item.Checked);
  } else if (item.Type == platform::MenuItemType::Separator) {
    widget = gtk_separator_menu_item_new();
  } else {
    widget = gtk_menu_item_new_with_mnemonic(label.c_str());
  }
  gtk_widget_set_sensitive(widget, item.Enabled);
  if (!item.ToolTip.empty()) gtk_widget_set_tooltip_text(widget, item.ToolTip.c_str());

  Entry* entry = &entries_.emplace_back();
  entry->tree = this;
  entry->widget = widget;
  entry->item = std::make_shared<const platform::MenuItem>(item);
  if (item.Type == platform::MenuItemType::Separator) {
    // Kept only so that an update can show or hide it.
    entry->separator = true;
  } else if (item.Submenu) {
    // An item with a submenu opens it; choosing it is not a click.
    entry->opens_submenu = true;
    GtkWidget* sub = gtk_menu_new();
    if (accels_) gtk_menu_set_accel_group(GTK_MENU(sub), accels_);
    Fill(GTK_MENU_SHELL(sub), *item.Submenu);
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), sub);
  } else {
    g_signal_connect(widget, "activate", G_CALLBACK(OnActivate), entry);
    Bind(*entry);
  }
  auto [first, fresh] = by_id_.emplace(item.ID, entry);
  if (!fresh) {
    entry->same_id = first->second->same_id;
    first->second->same_id = entry;
  }
  return widget;
}

// ---- Shortcuts ------------------------------------------------------------

void MenuTree::Bind(Entry& entry) {
  entry.key = KeyOfAccelerator(entry.item->Accelerator);
  if (!entry.key) return;
  if (accels_) {
    gtk_widget_add_accelerator(entry.widget, "activate", accels_, entry.key->key, entry.key->mods, GTK_ACCEL_VISIBLE);
  } else if (GtkLabel* label = ItemLabel(entry.widget); label && GTK_IS_ACCEL_LABEL(label)) {
    // A popup binds no keys but shows the shortcut all the same.
    gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), entry.key->key, entry.key->mods);
  }
}

void MenuTree::Unbind(Entry& entry) {
  if (!entry.key) return;
  if (accels_) {
    gtk_widget_remove_accelerator(entry.widget, accels_, entry.key->key, entry.key->mods);
  } else if (GtkLabel* label = ItemLabel(entry.widget); label && GTK_IS_ACCEL_LABEL(label)) {
    gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), 0, static_cast<GdkModifierType>(0));
  }
  entry.key.reset();
}

// ---- Choosing and updating ------------------------------------------------

void MenuTree::SetActiveQuietly(Entry& entry, bool active) {
  if (!GTK_IS_CHECK_MENU_ITEM(entry.widget)) return;
  // Setting the state activates the item in GTK 3: not a click.
  g_signal_handlers_block_by_func(entry.widget, reinterpret_cast<gpointer>(OnActivate), &entry);
  gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(entry.widget), active);
  g_signal_handlers_unblock_by_func(entry.widget, reinterpret_cast<gpointer>(OnActivate), &entry);
}

void MenuTree::OnActivate(GtkMenuItem*, gpointer data) {
  auto* entry = static_cast<Entry*>(data);
  // GTK has flipped a check item already; the core decides its state and
  // sends it back as an update.
  SetActiveQuietly(*entry, entry->item->Checked);
  // The handler may replace the menu and so destroy this tree: keep what it needs.
  auto item = entry->item;
  Chosen chosen = entry->tree->chosen_;
  if (chosen) chosen(*item);
}

bool MenuTree::Update(const std::shared_ptr<const platform::MenuItem>& snapshot) {
  const platform::MenuItem& item = *snapshot;
  auto found = by_id_.find(item.ID);
  if (found == by_id_.end()) return false;
  for (Entry* e = found->second; e; e = e->same_id) {
    Entry& entry = *e;
    auto old = std::move(entry.item);
    // A submenu is built once, with its own entries, and its own updates come
    // item by item: the snapshot's submenu is not looked at here.
    entry.item = snapshot;
    if (entry.separator) {
      if (item.Visible != old->Visible) gtk_widget_set_visible(entry.widget, item.Visible);
      continue;
    }
    // Only what changed: each GTK setter queues work of its own (a relayout, a
    // tooltip query), and an update usually changes one thing.
    if (LookChanged(item, *old)) RestyleItem(entry.widget, item);
    if (item.KeepOpen != old->KeepOpen) SetKeepOpen(entry.widget, item.KeepOpen);
    if (item.Enabled != old->Enabled) gtk_widget_set_sensitive(entry.widget, item.Enabled);
    if (item.Visible != old->Visible) gtk_widget_set_visible(entry.widget, item.Visible);
    if (item.ToolTip != old->ToolTip) {
      gtk_widget_set_tooltip_text(entry.widget, item.ToolTip.empty() ? nullptr : item.ToolTip.c_str());
    }
    if (item.Checked != old->Checked) SetActiveQuietly(entry, item.Checked);
    if (!entry.opens_submenu && old->Accelerator != item.Accelerator) {
      Unbind(entry);
      Bind(entry);
    }
  }
  return true;
}

void MenuTree::UpdateAll(const std::shared_ptr<const platform::MenuItem>& item) {
  // An update only sets widget state: no tree is built or dropped meanwhile.
  for (MenuTree* tree : LiveTrees()) tree->Update(item);
}

GtkWidget* MenuTree::ItemWidget(int64_t id) const {
  auto it = by_id_.find(id);
  return it == by_id_.end() ? nullptr : it->second->widget;
}

}  // namespace wisp::gtk
