/*
 * Converts the engine's context menu into the contract's record and back again.
 * BuildContextMenuRequest walks the engine items depth first, gives each one a 1-based Native
 * number, and remembers its command and original label in the request's engine list.
 * ShownContextMenu copies the core's answer and restores engine labels through those numbers, and
 * EngineCommandOf maps a chosen item's number back to its engine command. Both therefore need the
 * engine list from the same request.
 */
#include "windows/context_menu_rules.h"

#include "windows/menu_table.h"

namespace wisp::windows {

namespace {

std::shared_ptr<const platform::Menu> ConvertItems(const std::vector<EngineMenuItem>& items,
                                                   std::vector<EngineEntry>& engine);

std::shared_ptr<const platform::MenuItem> ConvertItem(const EngineMenuItem& e, std::vector<EngineEntry>& engine) {
  auto out = std::make_shared<platform::MenuItem>();
  // Native is the list size just after the push, so it is 1-based and 0 stays free for application
  // items. Pushing before the children are converted numbers a submenu before its children:
  // submenu 5, its child 6, the next sibling 7.
  engine.push_back({e.command_id, e.label});
  out->Native = static_cast<int64_t>(engine.size());
  out->Name = ContextItemName(e.name);
  out->Label = StripMnemonics(e.label);
  out->Accelerator = e.shortcut;
  out->Enabled = e.enabled;
  switch (e.kind) {
    case EngineItemKind::Separator:
      out->Type = platform::MenuItemType::Separator;
      break;
    case EngineItemKind::CheckBox:
      out->Type = platform::MenuItemType::Checkbox;
      out->Checked = e.checked;
      break;
    case EngineItemKind::Radio:
      out->Type = platform::MenuItemType::Radio;
      out->Checked = e.checked;
      break;
    case EngineItemKind::Submenu:
      out->Type = platform::MenuItemType::Submenu;
      out->Submenu = ConvertItems(e.children, engine);
      break;
    case EngineItemKind::Command:
      break;
  }
  return out;
}

std::shared_ptr<const platform::Menu> ConvertItems(const std::vector<EngineMenuItem>& items,
                                                   std::vector<EngineEntry>& engine) {
  auto menu = std::make_shared<platform::Menu>();
  for (const auto& e : items) menu->Items.push_back(ConvertItem(e, engine));
  return menu;
}

const EngineEntry* EntryOf(int64_t native, const std::vector<EngineEntry>& engine) {
  // Any number outside 1..size finds no entry, including an application item's 0 and a number from
  // a longer menu.
  if (native <= 0 || static_cast<size_t>(native) > engine.size()) return nullptr;
  return &engine[static_cast<size_t>(native - 1)];
}

std::shared_ptr<platform::Menu> Restore(const platform::Menu& answer, const std::vector<EngineEntry>& engine) {
  // Each menu and item is copied before it is changed, so the caller's answer is never modified,
  // even though its items may be shared with the request's record.
  auto out = std::make_shared<platform::Menu>(answer);
  for (auto& slot : out->Items) {
    auto item = std::make_shared<platform::MenuItem>(*slot);
    if (const EngineEntry* own = EntryOf(item->Native, engine)) {
      if (item->Label.empty() && item->Type != platform::MenuItemType::Separator) {
        item->Visible = false;
      } else if (item->Label == StripMnemonics(own->label)) {
        item->Label = own->label;
      }
    }
    if (item->Submenu) item->Submenu = Restore(*item->Submenu, engine);
    slot = std::move(item);
  }
  return out;
}

}  // namespace

ContextMenuRequest BuildContextMenuRequest(const std::vector<EngineMenuItem>& items, const EngineTarget& target,
                                           double x, double y,
                                           const std::function<std::string(const std::string&)>& app_url) {
  ContextMenuRequest out;
  auto& r = out.record;
  r.Pointer = true;
  r.X = x;
  r.Y = y;
  // Empty URLs pass through unchanged, and so does every URL when no converter is given.
  auto url = [&](const std::string& u) { return u.empty() || !app_url ? u : app_url(u); };
  auto& t = r.Target;
  t.LinkURL = url(target.link_uri);
  t.LinkText = target.link_text;
  if (target.kind == EngineTargetKind::Image) t.ImageURL = url(target.source_uri);
  if (target.kind == EngineTargetKind::Audio || target.kind == EngineTargetKind::Video) {
    t.MediaURL = url(target.source_uri);
  }
  t.SelectionText = target.selection_text;
  t.Editable = target.editable;
  // A subframe's menu describes its own document, which the page runtime of
  // the main page cannot complete.
  if (!target.main_frame && !target.frame_uri.empty() && target.frame_uri != target.page_uri) {
    t.FrameURL = url(target.frame_uri);
    r.Complete = true;
  }
  r.Items = ConvertItems(items, out.engine)->Items;
  return out;
}

std::shared_ptr<platform::Menu> ShownContextMenu(const platform::Menu& answer, const std::vector<EngineEntry>& engine) {
  auto out = Restore(answer, engine);
  out->TidySeparators();
  return out;
}

int32_t EngineCommandOf(int64_t native, const std::vector<EngineEntry>& engine) {
  const EngineEntry* own = EntryOf(native, engine);
  return own ? own->command_id : 0;
}

}  // namespace wisp::windows
