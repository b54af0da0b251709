#pragma once
// The files dropped on a web view from outside. The engine never shows a page
// the paths of dropped files, so the page's "drop" message only says that a
// drop happened; the paths come from GTK's own drag-and-drop data, caught here
// on their way into the engine.
//
// The engine asks for the drag's data while the drag moves over the view; a
// drop on the view turns the latest offer into the dropped files, which `Take`
// hands out once. Drags that start inside this program are not files from
// outside and never count. UI thread only.

#include <string>
#include <vector>

#include <gtk/gtk.h>

namespace wisp::gtk {

class FileDrop {
 public:
  explicit FileDrop(GtkWidget* view);
  ~FileDrop();
  FileDrop(const FileDrop&) = delete;
  FileDrop& operator=(const FileDrop&) = delete;

  // The local files of the last drop, once; empty when nothing was dropped
  // since the last call.
  std::vector<std::string> Take();

  // The local paths of a "text/uri-list" offer; other URIs are left out.
  static std::vector<std::string> PathsOfURIs(const gchar* const* uris);

 private:
  static void OnDataReceived(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint, guint,
                             gpointer self);
  // An emission hook rather than a handler: the engine's own handler may stop
  // the signal before a handler of ours would run.
  static gboolean OnDrop(GSignalInvocationHint*, guint n_values, const GValue* values, gpointer self);

  GtkWidget* view_;
  guint drop_signal_ = 0;
  gulong drop_hook_ = 0;
  const void* offer_context_ = nullptr;  // identity only: the drag the offer belongs to
  std::vector<std::string> offered_;
  const void* drop_context_ = nullptr;
  std::vector<std::string> dropped_;
};

}  // namespace wisp::gtk
