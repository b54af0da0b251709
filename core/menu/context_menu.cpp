/*
 * Turns the engine's context menu into an application menu, lets listeners change it, and decides
 * what the engine gets back. AnswerContextMenu merges the stored page report into the engine's
 * target when TargetMatches holds, always clears the report, converts the items with
 * MenuFromEngine and fires the event. The menu shown is then snapshotted, stripped of repeated
 * engine commands by KeepFirstCommands, and compared with the engine's list by SameItems. If they
 * are equal, the engine shows its own menu; otherwise the snapshot is tidied and sent.
 */
#include "core/menu/context_menu.h"

#include <cmath>
#include <unordered_set>

#include "base/ui_queue.h"
#include "core/app/app.h"

namespace wisp {
namespace {

// Any code without a case, such as an unknown one, becomes "normal".
std::string TypeOfCode(platform::MenuItemType code) {
  switch (code) {
    case platform::MenuItemType::Separator:
      return "separator";
    case platform::MenuItemType::Checkbox:
      return "checkbox";
    case platform::MenuItemType::Radio:
      return "radio";
    default:
      return "normal";
  }
}


// Fills what the engine left empty from the page's report.
void Fill(std::string& engine, const std::string& page) {
  if (engine.empty()) engine = page;
}

// Drops every later occurrence of an engine command anywhere in the tree, so
// that the engine never gets one command in two places.
void KeepFirstCommands(platform::Menu& menu, std::unordered_set<int64_t>& seen) {
  std::vector<std::shared_ptr<const platform::MenuItem>> kept;
  for (const auto& item : menu.Items) {
    // Items without an engine command (Native 0) are never deduplicated. An item is checked before
    // its submenu, so in Copy#3, More#5[Copy#3] the inner Copy is dropped.
    if (item->Native != 0 && !seen.insert(item->Native).second) continue;
    if (item->Submenu) {
      // Items are shared and const, so the submenu is pruned on a copy and the parent item is
      // cloned to point at it.
      platform::Menu sub = *item->Submenu;
      KeepFirstCommands(sub, seen);
      auto copy = std::make_shared<platform::MenuItem>(*item);
      copy->Submenu = std::make_shared<const platform::Menu>(std::move(sub));
      kept.push_back(std::move(copy));
    } else {
      kept.push_back(item);
    }
  }
  menu.Items = std::move(kept);
}

bool SameItems(const std::vector<std::shared_ptr<const platform::MenuItem>>& shown,
               const std::vector<std::shared_ptr<const platform::MenuItem>>& engine);

bool SameItem(const platform::MenuItem& shown, const platform::MenuItem& engine) {
  // An item without an engine command, or a hidden one, never matches, so adding an item of one's
  // own or hiding one makes the menu differ.
  if (shown.Native == 0 || shown.Native != engine.Native || !shown.Visible) return false;
  if (shown.Label != engine.Label || shown.Enabled != engine.Enabled || shown.Checked != engine.Checked ||
      shown.Accelerator != engine.Accelerator) {
    return false;
  }
  // Either both have a submenu or neither does.
  if (!shown.Submenu || !engine.Submenu) return !shown.Submenu && !engine.Submenu;
  return SameItems(shown.Submenu->Items, engine.Submenu->Items);
}

bool SameItems(const std::vector<std::shared_ptr<const platform::MenuItem>>& shown,
               const std::vector<std::shared_ptr<const platform::MenuItem>>& engine) {
  // Order matters: the same items in a different order count as different.
  if (shown.size() != engine.size()) return false;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (!SameItem(*shown[i], *engine[i])) return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<Menu> MenuFromEngine(const std::vector<std::shared_ptr<const platform::MenuItem>>& items) {
  // The std::function lets the lambda call itself for submenus; it captures itself by reference
  // and lives only for this call.
  std::function<std::vector<MenuItemPtr>(const std::vector<std::shared_ptr<const platform::MenuItem>>&)> convert =
      [&](const auto& list) {
        std::vector<MenuItemPtr> out;
        for (const auto& e : list) {
          auto item = std::make_shared<MenuItem>();
          item->ID = e->Name;
          item->Label = e->Label;
          item->Accelerator = e->Accelerator;
          item->Checked = e->Checked;
          item->Disabled = !e->Enabled;
          item->Hidden = !e->Visible;
          item->Type = TypeOfCode(e->Type);
          if (e->Submenu) {
            // An item with a submenu becomes a submenu whatever its engine type.
            item->Type = "submenu";
            item->Submenu = convert(e->Submenu->Items);
          }
          // Keeps the engine command on the converted item, where NativeCommand returns it.
          item->native_ = e->Native;
          out.push_back(std::move(item));
        }
        return out;
      };
  return NewTransientMenu(convert(items));
}

bool TargetMatches(const platform::ContextMenu& menu, const PageContextTarget& stored, double zoom) {
  if (!menu.Pointer) return true;
  // A zero, negative or NaN zoom counts as 1.
  if (!(zoom > 0)) zoom = 1;  // also catches NaN
  // At zoom 1.5 the stored (100, 50) becomes (150, 75) with a tolerance of 3; below zoom 1 the
  // tolerance stays 2.
  const double tolerance = 2 * std::max(zoom, 1.0);
  return std::abs(stored.X * zoom - menu.X) <= tolerance && std::abs(stored.Y * zoom - menu.Y) <= tolerance;
}

ContextMenuAnswer AnswerContextMenu(const platform::ContextMenu& menu, std::optional<PageContextTarget>& stored,
                                    double zoom, const std::function<void(ContextMenuEvent&)>& fire) {
  WISP_DCHECK_ON_UI_THREAD(App().Loop());
  platform::ContextMenuTarget target = menu.Target;
  // A complete engine target takes nothing from the page, even when the menu was opened from the
  // keyboard.
  if (stored && !menu.Complete && TargetMatches(menu, *stored, zoom)) {
    Fill(target.LinkURL, stored->LinkURL);
    Fill(target.LinkText, stored->LinkText);
    Fill(target.ImageURL, stored->ImageURL);
    Fill(target.MediaURL, stored->MediaURL);
    Fill(target.SelectionText, stored->SelectionText);
    // Editable becomes true if either side says so.
    target.Editable = target.Editable || stored->Editable;
  }
  // The report is cleared whether or not it matched, so it serves at most one menu.
  stored.reset();

  ContextMenuEvent event;
  event.LinkURL = target.LinkURL;
  event.LinkText = target.LinkText;
  event.ImageURL = target.ImageURL;
  event.MediaURL = target.MediaURL;
  event.SelectionText = target.SelectionText;
  event.Editable = target.Editable;
  event.FrameURL = target.FrameURL;
  event.Menu = MenuFromEngine(menu.Items);
  fire(event);

  ContextMenuAnswer answer;
  // Both a veto and a cleared menu answer with Default false and no menu.
  if (event.DefaultPrevented() || !event.Menu) return answer;  // nothing is shown

  answer.shown = event.Menu;
  platform::Menu shown = *SnapshotMenu(*event.Menu);
  std::unordered_set<int64_t> seen;
  KeepFirstCommands(shown, seen);
  // The comparison happens before separators are tidied, so an unchanged engine menu answers
  // Default.
  if (SameItems(shown.Items, menu.Items)) {
    answer.response.Default = true;
    return answer;
  }
  // Only a changed menu is tidied and sent.
  shown.TidySeparators();
  answer.response.Menu = std::make_shared<const platform::Menu>(std::move(shown));
  return answer;
}

}  // namespace wisp
