// Files dragged from another window and dropped on a page: the engine tells
// the page only that files arrived; the window hands their paths out once.
// Real X input (XTest) under the test's own Xvfb server, as a user's drag.

#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "gtk/file_drop.h"
#include "gtk/gtk_backend.h"
#include "platform/base_window.h"
#include "testing/null_handler.h"

// Xlib last: its macros (Status, None, Bool) would rename what the headers above declare.
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace wisp::gtk {
namespace {

TEST(GtkFileDrop, OnlyLocalFilesOfAnOffer) {
  const gchar* uris[] = {"file:///tmp/wisp%20drop/a.txt", "https://example.invalid/b", "file:///c", nullptr};
  EXPECT_EQ(FileDrop::PathsOfURIs(uris), (std::vector<std::string>{"/tmp/wisp drop/a.txt", "/c"}));
  EXPECT_TRUE(FileDrop::PathsOfURIs(nullptr).empty());
}

class Messages final : public platform::BaseWindowHandler {
 public:
  std::vector<std::string> seen;
  void Message(const std::string& text) override { seen.push_back(text); }
};

// A small window whose whole area drags the URI list of one file.
GtkWidget* DragSource(int x, int y, const std::string* uri) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(window), 100, 100);
  gtk_window_move(GTK_WINDOW(window), x, y);
  GtkWidget* box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(window), box);
  static const GtkTargetEntry kTargets[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};
  gtk_drag_source_set(box, GDK_BUTTON1_MASK, kTargets, 1, GDK_ACTION_COPY);
  auto offer = +[](GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer uri) {
    gchar* uris[] = {const_cast<gchar*>(static_cast<const std::string*>(uri)->c_str()), nullptr};
    gtk_selection_data_set_uris(data, uris);
  };
  g_signal_connect(box, "drag-data-get", G_CALLBACK(offer), const_cast<std::string*>(uri));
  gtk_widget_show_all(window);
  return window;
}

// The drag's source is another program, as a file manager would be: this test
// binary again, running only the test below with the URI to offer.
TEST(GtkFileDropSource, OffersOneFileUntilKilled) {
  const char* uri = std::getenv("WISP_TEST_DRAG_URI");
  if (!uri) GTEST_SKIP() << "only the drop test runs this, as its drag source";
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  std::string offered = uri;
  DragSource(0, 0, &offered);
  gtk_main();
}

TEST(GtkFileDrop, DroppedFilesReachTheWindowOnce) {
  // The engine offers the page only files that exist.
  gchar* folder = g_dir_make_tmp("wisp drop XXXXXX", nullptr);
  ASSERT_NE(folder, nullptr);
  const std::string path = std::string(folder) + "/a b.txt";
  g_free(folder);
  ASSERT_TRUE(g_file_set_contents(path.c_str(), "x", 1, nullptr));
  gchar* uri_text = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  const std::string uri = uri_text;
  g_free(uri_text);

  // The source starts while the page loads.
  gchar* self_path = g_file_read_link("/proc/self/exe", nullptr);
  ASSERT_NE(self_path, nullptr);
  gchar* argv[] = {self_path, const_cast<gchar*>("--gtest_filter=GtkFileDropSource.*"), nullptr};
  gchar** envp = g_environ_setenv(g_get_environ(), "WISP_TEST_DRAG_URI", uri.c_str(), TRUE);
  GPid source = 0;
  ASSERT_TRUE(g_spawn_async(nullptr, argv, envp, G_SPAWN_DEFAULT, nullptr, nullptr, &source, nullptr));
  g_strfreev(envp);
  g_free(self_path);

  wisp::testing::NullHandler app_handler;
  auto backend = NewBackend();
  ASSERT_TRUE(backend->Init(&app_handler, platform::AppOptions{"wisp-gtk-test", "regular", "", false}).ok());
  auto messages = std::make_shared<Messages>();
  platform::WindowOptions options;
  options.Title = "drop";
  options.X = 300;
  options.Y = 0;
  options.Width = 320;
  options.Height = 240;
  options.Frameless = true;
  options.Zoom = 1;
  auto made = backend->NewWindow(options, messages);
  ASSERT_TRUE(made.ok());
  auto window = made.Value();
  window->LoadHTML(
      "<!doctype html><body style='margin:0;width:100vw;height:100vh'><script>"
      "const post = t => window.webkit.messageHandlers.wisp.postMessage(t);"
      "addEventListener('dragover', e => e.preventDefault());"
      "addEventListener('drop', e => { e.preventDefault(); post('drop'); });"
      "addEventListener('load', () => post('ready'));"
      "</script>",
      "about:blank");
  window->SetBounds({300, 0, 320, 240});
  window->Show();

  auto step_until = [&](const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < deadline) backend->Step();
    return done();
  };
  // Handles events for `ms` (a Step could sleep past it waiting for more).
  auto settle = [&](int ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
      if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
    }
  };
  ASSERT_TRUE(step_until([&] { return !messages->seen.empty(); }));
  EXPECT_TRUE(window->DroppedFiles().empty()) << "nothing was dropped yet";
  settle(300);  // the source's window is up by now

  Display* x = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  auto move = [&](int px, int py) {
    XTestFakeMotionEvent(x, -1, px, py, CurrentTime);
    XFlush(x);
    settle(30);
  };
  move(50, 50);
  XTestFakeButtonEvent(x, 1, True, CurrentTime);
  XFlush(x);
  settle(50);
  for (int px = 60; px <= 460; px += 40) move(px, 60 + (px - 60) / 10);
  settle(200);
  XTestFakeButtonEvent(x, 1, False, CurrentTime);
  XFlush(x);

  ASSERT_TRUE(step_until([&] { return messages->seen.size() >= 2; })) << "the page saw no drop";
  EXPECT_EQ(messages->seen[1], "drop");
  EXPECT_EQ(window->DroppedFiles(), (std::vector<std::string>{path}));
  EXPECT_TRUE(window->DroppedFiles().empty()) << "a drop's files are handed out once";

  kill(source, SIGTERM);
  g_spawn_close_pid(source);
  window->Close();
  g_remove(path.c_str());
  g_rmdir(path.substr(0, path.rfind('/')).c_str());
}

}  // namespace
}  // namespace wisp::gtk
