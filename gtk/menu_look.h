#pragma once
// What a GTK menu item shows beyond its plain label: an icon column, a badge
// drawn as a coloured pill, and items that keep their menu open when chosen.
//
// A plain item is GTK's own: a GtkMenuItem whose child is a GtkAccelLabel. An
// item with an icon or a badge, or one in a menu that has an icon column, is
// "dressed": its child becomes a horizontal box of [icon slot] [the same
// accel label, expanding] [badge pill]. The label keeps its mnemonic and
// shortcut settings through the change, so dressing can happen at any time
// (an update that gives an item its first icon).
//
// Icons are decoded once per `MenuIcon` (its `Native` cache holds the decoded
// image and its scaled sizes) and drawn 16 px square at the widget's scale. A
// template icon is a mask: it takes `IconColor` when given, else the text
// colour the theme gives the item right now (so it turns with the highlight
// and dims with the item); a colour icon of a disabled item is drawn at 40 %
// opacity. Only PNG bytes are read, and images larger than 1024 px on a side
// are refused.
//
// `KeepOpen` items are chosen by mouse, Enter, space or mnemonic without the
// menu closing: GTK takes a menu down before it activates an item, so the
// menu's own handlers are intercepted and the item is activated in place.
//
// UI thread only.

#include <gtk/gtk.h>

#include <string>

#include "platform/menu.h"

namespace wisp::gtk {

// Icons are this many pixels square (device-independent).
inline constexpr int kMenuIconSize = 16;

// The label that shows a menu item's text, plain or dressed; none for an item
// without one (a separator).
GtkLabel* ItemLabel(GtkWidget* menu_item);

// Whether `item` needs a dressed widget of its own: it has an icon or a badge.
bool NeedsDressing(const platform::MenuItem& item);

// Whether the menu level of `items` has an icon column: some item that is not
// a separator has an icon. Hidden items count, since an update may show them.
bool HasIconColumn(const platform::Menu& menu);

// The label text of a dressed item: the badge is a pill of its own.
std::string DressedLabel(const platform::MenuItem& item);

// Dresses `menu_item` (made with a mnemonic label) and shows `item`'s icon and
// badge. `icon_slot` keeps the icon's place even without an icon.
void DressItem(GtkWidget* menu_item, const platform::MenuItem& item, bool icon_slot);

// Whether the label, icon or badge of `now` differ from `before`.
bool LookChanged(const platform::MenuItem& now, const platform::MenuItem& before);

// Applies `item`'s label, icon and badge to a built item, dressing it (and
// giving its menu an icon column) when it gains an icon or a badge. Not for
// separators.
void RestyleItem(GtkWidget* menu_item, const platform::MenuItem& item);

// The icon as a pixbuf `pixels` square (aspect kept, centred), decoded once per
// icon; a new reference, or none when the bytes are not a usable PNG.
GdkPixbuf* MenuIconPixbuf(const platform::MenuIcon& icon, int pixels);

// Marks whether choosing `menu_item` leaves its menu open; call it once the
// item is in its menu. Turning it on prepares the menu for it.
void SetKeepOpen(GtkWidget* menu_item, bool keep_open);

}  // namespace wisp::gtk
