// Finding the GTK menu widgets a test drives: the popup menu on screen and a
// menu shell's item by its label. Shared by the menu tests of this backend.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "gtk/menu_look.h"

namespace wisp::gtk::test {

// The popup menu on screen now (a GtkMenu in a mapped popup window), or none.
inline GtkWidget* OpenPopupMenu() {
  GtkWidget* found = nullptr;
  GList* tops = gtk_window_list_toplevels();
  for (GList* l = tops; l && !found; l = l->next) {
    GtkWidget* top = GTK_WIDGET(l->data);
    if (gtk_window_get_window_type(GTK_WINDOW(top)) != GTK_WINDOW_POPUP || !gtk_widget_get_mapped(top)) continue;
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(top));
    if (child && GTK_IS_MENU(child)) found = child;
  }
  g_list_free(tops);
  return found;
}

// The item of `shell` whose label is `label` (with its mnemonic marks), or none;
// items dressed with an icon or a badge are found by their text too.
inline GtkWidget* ItemLabelled(GtkWidget* shell, const std::string& label) {
  GtkWidget* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
  for (GList* l = children; l && !found; l = l->next) {
    GtkLabel* shown = GTK_IS_MENU_ITEM(l->data) ? ItemLabel(GTK_WIDGET(l->data)) : nullptr;
    const char* text = shown ? gtk_label_get_label(shown) : nullptr;
    if (text && label == text) found = GTK_WIDGET(l->data);
  }
  g_list_free(children);
  return found;
}

}  // namespace wisp::gtk::test
