#pragma once
// The pure half of a web view's context menu on Windows: the engine's menu
// and clicked element, read into plain values by the host, become the
// contract's ContextMenu record; the menu the core answers with becomes the
// menu shown, with the engine's own labels (and mnemonics) put back.
//
// No <windows.h>: built on every platform, tested natively.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/menu.h"
#include "platform/window_records.h"

namespace wisp::windows {

// The engine's item kinds, numbered as the engine numbers them.
enum class EngineItemKind : int { Command = 0, CheckBox = 1, Radio = 2, Separator = 3, Submenu = 4 };
// The engine's kinds of clicked element, numbered as the engine numbers them.
enum class EngineTargetKind : int { Page = 0, Image = 1, SelectedText = 2, Audio = 3, Video = 4 };

// One item of the engine's context menu as the engine describes it.
struct EngineMenuItem {
  std::string label;  // with its mnemonic markers ("&Copy")
  std::string name;   // the engine's command name ("copyLinkLocation")
  std::string shortcut;
  EngineItemKind kind = EngineItemKind::Command;
  bool enabled = true;
  bool checked = false;
  int32_t command_id = 0;
  std::vector<EngineMenuItem> children;  // for submenus
};

// The element the menu was opened on, as the engine describes it; strings the
// engine says it does not have are empty.
struct EngineTarget {
  EngineTargetKind kind = EngineTargetKind::Page;
  bool editable = false;
  bool main_frame = true;
  std::string page_uri, frame_uri, link_uri, link_text, source_uri, selection_text;
};

// An engine item remembered for the time its menu is open: what to hand back
// to the engine when it is chosen, and the label with its mnemonic.
struct EngineEntry {
  int32_t command_id = 0;
  std::string label;
};

struct ContextMenuRequest {
  platform::ContextMenu record;
  // Entry i is the engine item whose record carries Native = i + 1 (0 is an
  // application item), in depth-first order.
  std::vector<EngineEntry> engine;
};

// Builds the record of a mouse-opened menu at (x, y) web-view DIPs. `app_url`
// turns URLs of the application's scheme into the application's own form.
ContextMenuRequest BuildContextMenuRequest(const std::vector<EngineMenuItem>& items, const EngineTarget& target,
                                           double x, double y,
                                           const std::function<std::string(const std::string&)>& app_url);

// The menu to show for the core's answer: items still labelled with an
// engine item's text get the engine's label back (with its mnemonic), engine
// items left without a label are hidden, and separators are tidied.
std::shared_ptr<platform::Menu> ShownContextMenu(const platform::Menu& answer, const std::vector<EngineEntry>& engine);

// The engine command to run for a chosen item carrying `native`; 0 when it is
// not one of the engine's.
int32_t EngineCommandOf(int64_t native, const std::vector<EngineEntry>& engine);

}  // namespace wisp::windows
