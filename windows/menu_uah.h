#pragma once
// The structures the system passes with its own menu-bar painting messages
// (kUahDrawMenu, kUahDrawMenuItem, kUahMeasureMenuItem in menus.h). They are
// not in the SDK; their layout has been the same since Windows Vista.
//
// UI thread.

#include "base/system_dlls.h"  // first: <windows.h>, without its clashing macros

namespace wisp::windows {

struct UahMenu {
  HMENU hmenu;
  HDC hdc;
  DWORD flags;
};
struct UahSize {
  DWORD cx, cy;
};
union UahMenuItemMetrics {
  UahSize bar[2];
  UahSize popup[4];
};
struct UahMenuPopupMetrics {
  DWORD widths[4];
  DWORD update_max_widths : 2;
};
struct UahMenuItem {
  int position;
  UahMenuItemMetrics metrics;
  UahMenuPopupMetrics popup;
};
struct UahDrawMenuItem {
  DRAWITEMSTRUCT dis;
  UahMenu menu;
  UahMenuItem item;
};
struct UahMeasureMenuItem {
  MEASUREITEMSTRUCT mis;
  UahMenu menu;
  UahMenuItem item;
};

}  // namespace wisp::windows
