#pragma once
// The web engine's context menu, offered to the application before it is shown.
//
// When a page has context-menu listeners, the backend asks its window before
// showing the engine's menu. The engine's items become ordinary (transient)
// menu items that keep their engine command, what the page runtime last
// reported about the clicked element is merged into the engine's target, and
// the vetoable `ContextMenuEvent` lets listeners inspect, rewrite, replace or
// drop the menu. The answer is the engine's own menu when nothing changed,
// nothing at all when vetoed or cleared, or the rewritten menu, in which the
// engine's surviving items still run through the engine.
//
// UI thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/app/events.h"
#include "core/menu/menu.h"
#include "platform/window_records.h"

namespace wisp {

struct ContextMenuEvent : Preventable {
  std::string LinkURL;
  std::string LinkText;
  std::string ImageURL;
  std::string MediaURL;
  std::string SelectionText;
  bool Editable = false;
  std::string FrameURL;
  // The menu to show; listeners may change its items, replace it or clear it.
  std::shared_ptr<wisp::Menu> Menu;
};

// What the page runtime last reported about a right-clicked element, with the
// pointer position in CSS pixels.
struct PageContextTarget {
  std::string LinkURL;
  std::string LinkText;
  std::string ImageURL;
  std::string MediaURL;
  std::string SelectionText;
  bool Editable = false;
  double X = 0;
  double Y = 0;
};

// Whether the stored target belongs to this engine menu: always for one opened
// with the keyboard; for one opened with the mouse when the stored position,
// scaled by the page zoom, lies within 2 × max(zoom, 1) physical pixels on
// each axis (the runtime and the engine round differently).
bool TargetMatches(const platform::ContextMenu& menu, const PageContextTarget& stored, double zoom);

struct ContextMenuAnswer {
  platform::ContextMenuResponse response;
  // The menu last shown, kept by the window while it is open so that its items
  // and their click functions stay reachable; none when nothing is shown.
  std::shared_ptr<wisp::Menu> shown;
};

// The round trip for a window with context-menu listeners: merges and then
// clears `stored`, converts the engine's menu, fires `fire` and answers.
ContextMenuAnswer AnswerContextMenu(const platform::ContextMenu& menu, std::optional<PageContextTarget>& stored,
                                    double zoom, const std::function<void(ContextMenuEvent&)>& fire);

}  // namespace wisp
