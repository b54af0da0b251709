#include "core/menu/menu.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <unordered_map>

#include "base/result.h"
#include "base/ui_queue.h"
#include "core/app/app.h"
#include "core/app/colour.h"
#include "core/app/locale.h"
#include "core/app/seams.h"

namespace wisp {

namespace {

// The one menu mutex: every menu, every item and the registry.
std::mutex g_mu;
// Item number -> item, held weakly so that items the application dropped are
// reclaimed; swept as it grows.
std::unordered_map<int64_t, std::weak_ptr<MenuItem>> g_registry;
ItemNumbers g_numbers;
std::atomic<MenuWindowHooks*> g_hooks{nullptr};

constexpr size_t kSweepEvery = 256;

// Role labels in the current locale, looked up before the menu mutex is taken:
// the catalog must never be called under it.
struct RoleLabels {
  std::map<std::string, std::string, std::less<>> roles;
  std::string clear_recent;
};
RoleLabels CurrentRoleLabels() {
  RoleLabels labels;
  const std::string app = App().Name();
  for (std::string_view role : KnownRoles()) labels.roles.emplace(std::string(role), RoleLabel(role, app));
  labels.clear_recent = ClearRecentLabel();
  return labels;
}

platform::MenuItemType TypeCode(const std::string& type) {
  if (type == "separator") return platform::MenuItemType::Separator;
  if (type == "submenu") return platform::MenuItemType::Submenu;
  if (type == "checkbox") return platform::MenuItemType::Checkbox;
  if (type == "radio") return platform::MenuItemType::Radio;
  return platform::MenuItemType::Normal;
}

std::optional<platform::Color> ColourOf(const std::string& text) {
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) return std::nullopt;
  auto colour = ParseColor(text);
  if (!colour.ok()) return std::nullopt;
  return *colour;
}

// Item pushes waiting for the UI thread. The loop runs each posted task in a
// main-loop pass of its own, so a burst of setters (a whole menu relabelled,
// say) posting one task per change spends most of its time in the loop. Pushes
// instead gather in one open batch that a single posted task delivers, every
// push kept and in the order made. A push joins the open batch only while
// that batch's task is the last one queued: no push may overtake a task posted
// after an earlier one (a menu install carrying its own snapshot, say).
//
// A push of the item the batch's last push is of replaces that push (the
// snapshot is filled again in place, see LastPushOf): both run
// in the same task, so the earlier state would only ever be seen by the next
// call, and a snapshot is the whole item. Setting a label and then the
// enabled state of one item costs the backend one update; pushes of other
// items keep their places, so the order between items is unchanged.
struct PendingPushes {
  std::vector<std::shared_ptr<const platform::MenuItem>> pushes;
  // The loop's post count just after this batch's task was queued; 0 while it
  // is not known to be the last task queued (no push joins it then).
  uint64_t posted_after = 0;
};
// The batch that setters may still add to; guarded by g_mu.
std::shared_ptr<PendingPushes> g_open_batch;

void CloseBatch() { g_open_batch.reset(); }

// The open batch when pushes may still join it. Under g_mu.
PendingPushes* JoinableBatch() {
  if (g_open_batch && g_open_batch->posted_after != 0 && g_open_batch->posted_after == App().Loop().Posted()) {
    return g_open_batch.get();
  }
  return nullptr;
}

// The open batch's last push when it is of item `id` and nothing but the batch
// holds it, so that it may be filled again in place. Under g_mu.
platform::MenuItem* LastPushOf(int64_t id) {
  PendingPushes* batch = JoinableBatch();
  if (!batch || batch->pushes.empty()) return nullptr;
  auto& last = batch->pushes.back();
  if (last->ID != id || last.use_count() != 1) return nullptr;
  // Every snapshot is made non-const and only handed out as const.
  return const_cast<platform::MenuItem*>(last.get());
}

// Adds `snapshots` to the open batch when it may still take them; otherwise
// returns a new batch holding them, for the caller to post. Under g_mu.
std::shared_ptr<PendingPushes> QueuePushes(std::vector<std::shared_ptr<const platform::MenuItem>>& snapshots) {
  if (snapshots.empty()) return nullptr;
  if (PendingPushes* batch = JoinableBatch()) {
    for (auto& s : snapshots) batch->pushes.push_back(std::move(s));
    return nullptr;
  }
  auto batch = std::make_shared<PendingPushes>();
  batch->pushes = std::move(snapshots);
  g_open_batch = batch;
  return batch;
}

void PostBatch(std::shared_ptr<PendingPushes> batch) {
  if (!batch) return;
  MainLoop& loop = App().Loop();
  const uint64_t before = loop.Posted();
  bool posted = loop.Post([batch] {
    std::vector<std::shared_ptr<const platform::MenuItem>> pushes;
    {
      std::lock_guard lock(g_mu);
      if (g_open_batch == batch) CloseBatch();
      pushes = std::move(batch->pushes);
    }
    for (const auto& s : pushes) App().Backend().UpdateMenuItem(s);
  });
  const uint64_t after = loop.Posted();
  std::lock_guard lock(g_mu);
  if (g_open_batch != batch) return;
  if (posted && after == before + 1) {
    batch->posted_after = after;  // ours was the only task queued meanwhile
  } else {
    CloseBatch();  // stopped loop (pushes dropped as before), or another task came between
  }
}

// Installs the application menu (when there is one) and every window menu. UI thread.
void InstallAll() {
  WISP_DCHECK_ON_UI_THREAD(App().Loop());
  auto menu = App().ApplicationMenu();
  if (menu) App().Backend().SetApplicationMenu(SnapshotMenu(*menu));
  if (auto* hooks = g_hooks.load()) hooks->InstallWindowMenus();
}

class MenuSeamImpl final : public MenuSeam {
 public:
  std::shared_ptr<Menu> DefaultMenu() override {
    if (!DocumentKindDeclared()) return nullptr;
    auto file = std::make_shared<MenuItem>();
    file->Role = "fileMenu";
    auto edit = std::make_shared<MenuItem>();
    edit->Role = "editMenu";
    return NewMenu({file, edit});
  }
  std::shared_ptr<const platform::Menu> Snapshot(const std::shared_ptr<Menu>& menu) override {
    return menu ? SnapshotMenu(*menu) : nullptr;
  }
  void Refresh() override { RefreshInstalledMenus(); }
  void MenuItemClicked(int64_t id) override {
    auto* hooks = g_hooks.load();
    wisp::MenuItemClicked(id, hooks ? hooks->FocusedWindow() : nullptr);
  }
};

MenuSeamImpl g_seam;

}  // namespace

// Everything that runs under the menu mutex.
struct MenuModel {
  static void Register(const MenuItemPtr& item) {
    auto n = g_numbers.Next([](int64_t candidate) {
      auto it = g_registry.find(candidate);
      return it != g_registry.end() && !it->second.expired();
    });
    // Reaching this needs more live items than numbers; stopping beats handing
    // one number to two items, whose clicks would then reach the wrong one.
    if (!n) Fatal("wisp: every menu item number is in use");
    item->uid_ = *n;
    g_registry[*n] = item;
    if (g_registry.size() > kSweepEvery && g_registry.size() % kSweepEvery == 0) {
      std::erase_if(g_registry, [](const auto& entry) { return entry.second.expired(); });
    }
  }

  static std::vector<MenuItemPtr> RoleItems(std::string_view role, const RoleLabels& labels) {
    std::vector<MenuItemPtr> items;
    if (role == "openRecent") {
      // This program keeps no list of recent documents, so the submenu is just
      // its closing item, disabled because the list is empty.
      auto clear = std::make_shared<MenuItem>();
      clear->Label = labels.clear_recent;
      clear->Disabled = true;
      items.push_back(std::move(clear));
      return items;
    }
    for (const auto& child : RoleSubmenu(role)) {
      auto item = std::make_shared<MenuItem>();
      if (child == "separator") {
        item->Type = "separator";
      } else {
        item->Role = child;
      }
      items.push_back(std::move(item));
    }
    return items;
  }

  static void Prepare(const MenuItemPtr& item, const std::shared_ptr<Menu>& parent, const RoleLabels& labels) {
    item->parent_ = parent;
    if (item->uid_ == 0) Register(item);
    if (!item->Role.empty()) {
      const RoleInfo* info = FindRole(item->Role);
      if (item->Label.empty()) {
        auto it = labels.roles.find(item->Role);
        item->Label = it != labels.roles.end() ? it->second : item->Role;
        item->role_label_ = item->Label;
      }
      if (item->Accelerator.empty() && info) item->Accelerator = std::string(info->accelerator);
      if (!item->Submenu && HasRoleSubmenu(item->Role)) item->Submenu = RoleItems(item->Role, labels);
      if (info && info->hidden) item->Hidden = true;
    }
    if (item->Type.empty()) item->Type = item->Submenu ? "submenu" : "normal";
    if (item->Submenu) {
      std::shared_ptr<Menu> sub(new Menu());
      sub->transient_ = parent && parent->transient_;
      for (const auto& child : *item->Submenu) Prepare(child, sub, labels);
      sub->items_ = *item->Submenu;
      item->sub_ = std::move(sub);
    }
  }

  static std::shared_ptr<const platform::MenuItem> Snapshot(const MenuItem& item) {
    auto s = std::make_shared<platform::MenuItem>();
    Fill(*s, item);
    return s;
  }

  // Writes every field of `item`'s snapshot into `s`, so that a snapshot may be
  // filled again in place.
  static void Fill(platform::MenuItem& s, const MenuItem& item) {
    s.ID = item.uid_;
    s.Type = TypeCode(item.Type);
    s.Label = item.Label;
    s.Subtitle = item.Subtitle;
    s.Badge = item.Badge;
    s.BadgeAlign = item.BadgeAlign;
    s.BadgeShape = item.BadgeShape;
    s.BadgeColor = ColourOf(item.BadgeColor);
    s.BadgeTextColor = ColourOf(item.BadgeTextColor);
    s.KeepOpen = item.KeepOpen;
    s.Role = item.Role;
    s.Accelerator = item.Accelerator;
    s.Enabled = !item.Disabled;
    s.Visible = !item.Hidden;
    s.Checked = item.Checked;
    s.ToolTip = item.ToolTip;
    s.Icon = item.Icon;
    s.IconColor.reset();
    // The backend runs an engine item itself only when the application left it alone.
    const bool engine_run = item.native_ != 0 && !item.Click;
    s.Native = engine_run ? item.native_ : 0;
    s.Name = engine_run ? item.ID : std::string();
    s.Submenu = item.sub_ ? SnapshotMenu(*item.sub_, false) : nullptr;
  }

  static std::shared_ptr<const platform::Menu> SnapshotMenu(const Menu& menu, bool rtl) {
    auto s = std::make_shared<platform::Menu>();
    s->RightToLeft = rtl;
    s->Items.reserve(menu.items_.size());
    for (const auto& item : menu.items_) s->Items.push_back(Snapshot(*item));
    return s;
  }

  // The longest run of consecutive radio items of the parent that holds `item`;
  // just the item when its parent is gone or no longer holds it.
  static std::vector<MenuItemPtr> RadioGroup(MenuItem& item) {
    auto parent = item.parent_.lock();
    if (!parent) return {};
    const auto& items = parent->items_;
    auto at = std::find_if(items.begin(), items.end(), [&](const MenuItemPtr& p) { return p.get() == &item; });
    if (at == items.end()) return {};
    auto first = at, last = at + 1;
    while (first != items.begin() && (*(first - 1))->Type == "radio") --first;
    while (last != items.end() && (*last)->Type == "radio") ++last;
    return {first, last};
  }

  // Applies `change` and collects the snapshots to push: the item first, then
  // the rest of its radio group.
  template <class F>
  static void Update(MenuItem& item, F change) {
    std::vector<std::shared_ptr<const platform::MenuItem>> snapshots;
    std::shared_ptr<PendingPushes> opened;
    {
      std::lock_guard lock(g_mu);
      change();
      if (item.uid_ != 0) {
        if (platform::MenuItem* last = LastPushOf(item.uid_)) {
          Fill(*last, item);  // the same push as replacing it, without a new snapshot
        } else {
          snapshots.push_back(Snapshot(item));
        }
        if (item.Type == "radio") {
          for (const auto& member : RadioGroup(item)) {
            if (member.get() != &item) snapshots.push_back(Snapshot(*member));
          }
        }
      }
      opened = QueuePushes(snapshots);
    }
    PostBatch(std::move(opened));
  }

  static void SetChecked(MenuItem& item, bool checked) {
    Update(item, [&] {
      if (checked && item.Type == "radio") {
        for (const auto& member : RadioGroup(item)) member->Checked = false;
      }
      item.Checked = checked;
    });
  }

  static bool RemoveFrom(Menu& menu, const std::vector<std::string>& ids) {
    bool removed = false;
    auto listed = [&](const MenuItemPtr& item) {
      return std::find(ids.begin(), ids.end(), item->ID) != ids.end();
    };
    auto end = std::remove_if(menu.items_.begin(), menu.items_.end(), listed);
    removed = end != menu.items_.end();
    menu.items_.erase(end, menu.items_.end());
    for (const auto& item : menu.items_) {
      if (item->sub_ && RemoveFrom(*item->sub_, ids)) {
        item->Submenu = item->sub_->items_;
        removed = true;
      }
    }
    return removed;
  }

  static MenuItemPtr Find(const Menu& menu, const std::string& id) {
    for (const auto& item : menu.items_) {
      if (item->ID == id) return item;
      if (item->sub_) {
        if (auto found = Find(*item->sub_, id)) return found;
      }
    }
    return nullptr;
  }

  static std::shared_ptr<Menu> Make(std::vector<MenuItemPtr> items, bool transient) {
    // The lifecycle asks this layer for snapshots and click dispatch only once
    // a menu exists.
    App().SetMenuSeam(&g_seam);
    // Role labels follow the shown language; the observer stays for the
    // life of the process, as the menus it relabels may.
    static const Remover relabel_on_locale_change =
        AddLocaleObserver([](const std::string&) { Relabel(); });
    std::shared_ptr<Menu> menu(new Menu());
    menu->transient_ = transient;
    RoleLabels labels = CurrentRoleLabels();
    std::lock_guard lock(g_mu);
    for (const auto& item : items) Prepare(item, menu, labels);
    menu->items_ = std::move(items);
    return menu;
  }

  static MenuItemPtr Lookup(int64_t number) {
    std::lock_guard lock(g_mu);
    auto it = g_registry.find(number);
    return it == g_registry.end() ? nullptr : it->second.lock();
  }

  static void Relabel() {
    RoleLabels labels = CurrentRoleLabels();
    std::vector<std::shared_ptr<const platform::MenuItem>> changed;
    {
      std::lock_guard lock(g_mu);
      // The relabelled items go in a task of their own, after any pushes already waiting.
      CloseBatch();
      for (const auto& [number, weak] : g_registry) {
        auto item = weak.lock();
        if (!item || item->Role.empty() || item->Label != item->role_label_) continue;
        auto it = labels.roles.find(item->Role);
        if (it == labels.roles.end() || it->second == item->Label) continue;
        item->Label = item->role_label_ = it->second;
        changed.push_back(Snapshot(*item));
      }
    }
    if (changed.empty() || !App().IsReady()) return;
    std::sort(changed.begin(), changed.end(), [](const auto& a, const auto& b) { return a->ID < b->ID; });
    (void)App().Loop().Post([changed = std::move(changed)] {
      InstallAll();
      for (const auto& s : changed) App().Backend().UpdateMenuItem(s);
    });
  }
};

// --- MenuItem ---------------------------------------------------------------

void MenuItem::SetLabel(std::string label) {
  MenuModel::Update(*this, [&] { Label = std::move(label); });
}
void MenuItem::SetSubtitle(std::string subtitle) {
  MenuModel::Update(*this, [&] { Subtitle = std::move(subtitle); });
}
void MenuItem::SetBadge(std::string badge) {
  MenuModel::Update(*this, [&] { Badge = std::move(badge); });
}
void MenuItem::SetBadgeAlign(std::string align) {
  MenuModel::Update(*this, [&] { BadgeAlign = std::move(align); });
}
void MenuItem::SetBadgeShape(std::string shape) {
  MenuModel::Update(*this, [&] { BadgeShape = std::move(shape); });
}
void MenuItem::SetBadgeColor(std::string color) {
  MenuModel::Update(*this, [&] { BadgeColor = std::move(color); });
}
void MenuItem::SetBadgeTextColor(std::string color) {
  MenuModel::Update(*this, [&] { BadgeTextColor = std::move(color); });
}
void MenuItem::SetAccelerator(std::string accelerator) {
  MenuModel::Update(*this, [&] { Accelerator = std::move(accelerator); });
}
void MenuItem::SetIcon(std::shared_ptr<const platform::MenuIcon> icon) {
  MenuModel::Update(*this, [&] { Icon = std::move(icon); });
}
void MenuItem::SetEnabled(bool enabled) {
  MenuModel::Update(*this, [&] { Disabled = !enabled; });
}
void MenuItem::SetVisible(bool visible) {
  MenuModel::Update(*this, [&] { Hidden = !visible; });
}
void MenuItem::SetChecked(bool checked) { MenuModel::SetChecked(*this, checked); }

bool MenuItem::IsEnabled() const {
  std::lock_guard lock(g_mu);
  return !Disabled;
}
bool MenuItem::IsVisible() const {
  std::lock_guard lock(g_mu);
  return !Hidden;
}
bool MenuItem::IsChecked() const {
  std::lock_guard lock(g_mu);
  return Checked;
}
std::string MenuItem::CurrentLabel() const {
  std::lock_guard lock(g_mu);
  return Label;
}
int64_t MenuItem::Number() const {
  std::lock_guard lock(g_mu);
  return uid_;
}
std::shared_ptr<Menu> MenuItem::PreparedSubmenu() const {
  std::lock_guard lock(g_mu);
  return sub_;
}
int64_t MenuItem::NativeCommand() const {
  std::lock_guard lock(g_mu);
  return native_;
}

// --- Menu -------------------------------------------------------------------

std::vector<MenuItemPtr> Menu::Items() const {
  std::lock_guard lock(g_mu);
  return items_;
}

void Menu::Append(std::vector<MenuItemPtr> items) {
  RoleLabels labels = CurrentRoleLabels();
  {
    std::lock_guard lock(g_mu);
    auto self = shared_from_this();
    for (const auto& item : items) MenuModel::Prepare(item, self, labels);
    items_.insert(items_.end(), items.begin(), items.end());
  }
  if (!transient_) RefreshInstalledMenus();
}

void Menu::Insert(int64_t index, MenuItemPtr item) {
  RoleLabels labels = CurrentRoleLabels();
  {
    std::lock_guard lock(g_mu);
    MenuModel::Prepare(item, shared_from_this(), labels);
    index = std::clamp<int64_t>(index, 0, int64_t(items_.size()));
    items_.insert(items_.begin() + index, std::move(item));
  }
  if (!transient_) RefreshInstalledMenus();
}

void Menu::Remove(const std::vector<std::string>& ids) {
  {
    std::lock_guard lock(g_mu);
    MenuModel::RemoveFrom(*this, ids);
  }
  if (!transient_) RefreshInstalledMenus();
}

MenuItemPtr Menu::ItemByID(const std::string& id) const {
  std::lock_guard lock(g_mu);
  return MenuModel::Find(*this, id);
}

void Menu::Popup(const std::shared_ptr<Window>& window) { PopupNow(window, std::nullopt, "Menu.Popup"); }

void Menu::PopupAt(const std::shared_ptr<Window>& window, int64_t x, int64_t y) {
  PopupNow(window, platform::Point{x, y}, "Menu.PopupAt");
}

void Menu::PopupNow(const std::shared_ptr<Window>& window, std::optional<platform::Point> at, const char* name) {
  Application& app = App();
  if (app.Loop().IsMainThread() && !app.IsInitialized()) {
    Fatal(std::string("wisp: ") + name +
          " called before App.Run; call it once the application is ready (App.WhenReady)");
  }
  auto snapshot = SnapshotMenu(*this);
  // Keeps the menu (and the click functions of its items) alive while it is open.
  auto self = shared_from_this();
  (void)app.Loop().OnMain([&] {
    auto* hooks = g_hooks.load();
    auto native = window && hooks ? hooks->NativeOf(window) : nullptr;
    app.Backend().PopupMenu(snapshot, native, at);
  });
}

std::shared_ptr<Menu> NewMenu(std::vector<MenuItemPtr> items) { return MenuModel::Make(std::move(items), false); }

std::shared_ptr<Menu> NewTransientMenu(std::vector<MenuItemPtr> items) {
  return MenuModel::Make(std::move(items), true);
}

std::shared_ptr<const platform::Menu> SnapshotMenu(const Menu& menu, bool right_to_left) {
  std::lock_guard lock(g_mu);
  // Whoever takes this snapshot posts it after the pushes already waiting: later
  // changes must not join those and so reach the backend before it.
  CloseBatch();
  return MenuModel::SnapshotMenu(menu, right_to_left);
}

std::shared_ptr<const platform::MenuItem> SnapshotItem(const MenuItem& item) {
  std::lock_guard lock(g_mu);
  CloseBatch();
  return MenuModel::Snapshot(item);
}

void MenuItemClicked(int64_t number, const std::shared_ptr<Window>& window) {
  WISP_DCHECK_ON_UI_THREAD(App().Loop());
  MenuItemPtr item = MenuModel::Lookup(number);
  if (!item) return;
  std::string type, role;
  MenuClick click;
  {
    std::lock_guard lock(g_mu);
    type = item->Type;
    role = item->Role;
  }
  if (type == "radio") {
    item->SetChecked(true);
  } else if (type == "checkbox") {
    item->SetChecked(!item->IsChecked());
  }
  if (const RoleInfo* info = FindRole(role)) {
    if (info->action.kind == RoleActionKind::kQuit) {
      App().Quit();
    } else if (info->action.kind != RoleActionKind::kNone && window) {
      if (auto* hooks = g_hooks.load()) hooks->PerformRole(window, info->action);
    }
  }
  {
    std::lock_guard lock(g_mu);
    click = item->Click;
  }
  if (click) click(*item, window);
}

void RelabelRoleItems() { MenuModel::Relabel(); }

void RefreshInstalledMenus() {
  if (!App().IsReady()) return;
  (void)App().Loop().Post(InstallAll);
}

void SetMenuWindowHooks(MenuWindowHooks* hooks) { g_hooks.store(hooks); }

void SetItemNumberLimitForTesting(int64_t limit) {
  std::lock_guard lock(g_mu);
  int64_t next = 1;
  if (limit == INT64_MAX) {
    for (const auto& entry : g_registry) next = std::max(next, entry.first + 1);
  }
  g_numbers.SetLimit(limit, next);
}

size_t RegistrySizeForTesting() {
  std::lock_guard lock(g_mu);
  return g_registry.size();
}

}  // namespace wisp
