#include "gtk/file_drop.h"

#include <utility>

namespace wisp::gtk {

FileDrop::FileDrop(GtkWidget* view) : view_(view) {
  g_signal_connect(view_, "drag-data-received", G_CALLBACK(OnDataReceived), this);
  drop_signal_ = g_signal_lookup("drag-drop", GTK_TYPE_WIDGET);
  drop_hook_ = g_signal_add_emission_hook(drop_signal_, 0, OnDrop, this, nullptr);
}

FileDrop::~FileDrop() {
  g_signal_remove_emission_hook(drop_signal_, drop_hook_);
  g_signal_handlers_disconnect_by_data(view_, this);
}

std::vector<std::string> FileDrop::Take() {
  drop_context_ = nullptr;
  return std::exchange(dropped_, {});
}

std::vector<std::string> FileDrop::PathsOfURIs(const gchar* const* uris) {
  std::vector<std::string> paths;
  for (const gchar* const* uri = uris; uri && *uri; ++uri) {
    gchar* path = g_filename_from_uri(*uri, nullptr, nullptr);  // none for remote URIs
    if (!path) continue;
    paths.emplace_back(path);
    g_free(path);
  }
  return paths;
}

void FileDrop::OnDataReceived(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint,
                              guint, gpointer self) {
  auto* drop = static_cast<FileDrop*>(self);
  // A drag that starts in this program (the page's own, say) carries what a
  // page wrote, never the user's choice of files.
  if (gtk_drag_get_source_widget(context)) return;
  gchar** uris = data ? gtk_selection_data_get_uris(data) : nullptr;
  if (!uris) return;  // another of the drag's targets
  std::vector<std::string> paths = PathsOfURIs(uris);
  g_strfreev(uris);
  drop->offer_context_ = context;
  drop->offered_ = paths;
  // Data asked for at the drop itself belongs to that drop.
  if (context == drop->drop_context_) drop->dropped_ = std::move(paths);
}

gboolean FileDrop::OnDrop(GSignalInvocationHint*, guint n_values, const GValue* values, gpointer self) {
  auto* drop = static_cast<FileDrop*>(self);
  if (n_values < 2 || g_value_get_object(&values[0]) != static_cast<gpointer>(drop->view_)) return TRUE;
  const void* context = g_value_get_object(&values[1]);
  drop->drop_context_ = context;
  drop->dropped_ = context == drop->offer_context_ ? drop->offered_ : std::vector<std::string>();
  return TRUE;  // keep the hook
}

}  // namespace wisp::gtk
