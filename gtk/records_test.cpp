// What the GTK backend tells the core, against a real engine (under Xvfb):
// navigation records (which frame, who started it), scheme responses that
// break off or outlive their window, windows made for the page, downloads.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <webkit2/webkit2.h>

#include "base/random.h"
#include "gtk/backend_fixture.h"
#include "gtk/gtk_backend.h"
#include "platform/base_window.h"
#include "testing/null_handler.h"
#include "testing/remove_tree.h"

namespace wisp::gtk {
namespace {

// "wisp://localhost/a?b" → "/a?b".
std::string PathIn(const std::string& url) {
  auto scheme_end = url.find("://");
  if (scheme_end == std::string::npos) return url;
  auto slash = url.find('/', scheme_end + 3);
  return slash == std::string::npos ? "/" : url.substr(slash);
}

// The task is moved to the heap, run once from the default main context when it is idle, and
// deleted by the destroy notify after the source is removed. This lets a worker thread hand a call
// back to the UI thread.
void OnUI(std::function<void()> task) {
  g_idle_add_full(G_PRIORITY_DEFAULT, [](gpointer data) -> gboolean {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
  }, new std::function<void()>(std::move(task)), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// A window's handler: serves a small site on any scheme (or lets a test answer
// a path itself) and records what the window reports.
class Host final : public platform::BaseWindowHandler {
 public:
  // Maps a path, query included, to the body served for it. An entry in answer for the same path
  // takes precedence.
  std::map<std::string, std::string> site;
  std::map<std::string, std::function<void(platform::SchemeRequest&)>> answer;
  // Records have the form "main unasked reload /" or "sub /frame". Events have the form "committed
  // /next", "finished", "asked x" or "done x".
  std::vector<std::string> navigations, events, messages;
  bool allow_asked = true;  // the answer to main-frame navigations that are not Unasked
  // Unset means NewWindow returns nullptr.
  std::function<std::shared_ptr<platform::Window>(const platform::NewWindowRequest&)> open;
  // Gives the destination path for a suggested name. Unset yields the empty string, which the
  // download test also returns for refused.txt, a file that must never report done.
  std::function<std::string(const std::string& suggested)> download_to;

  bool Saw(const std::string& event) const { return std::find(events.begin(), events.end(), event) != events.end(); }

  // A path missing from both maps still gets a full answer: 404, an empty body and Finish. The
  // Content-Type is text/javascript only when the path ends in ".js".
  void SchemeRequest(platform::SchemeRequest request) override {
    std::string path = PathIn(request.URL);
    if (auto it = answer.find(path); it != answer.end()) return it->second(request);
    auto it = site.find(path);
    std::string type = path.ends_with(".js") ? "text/javascript" : "text/html; charset=utf-8";
    request.Responder->Respond(it == site.end() ? 404 : 200, {{"Content-Type", {type}}});
    request.Responder->Write(it == site.end() ? "" : it->second);
    request.Responder->Finish();
  }
  // Sub-frame navigations and unasked main-frame ones are always allowed. Only asked main-frame
  // navigations depend on allow_asked.
  bool WillNavigate(const platform::Navigation& n) override {
    navigations.push_back(n.IsMainFrame ? std::string("main ") + (n.Unasked ? "unasked " : "") +
                                              (n.Reload ? "reload " : "") + PathIn(n.URL)
                                        : "sub " + PathIn(n.URL));
    return !n.IsMainFrame || n.Unasked || allow_asked;
  }
  void Message(const std::string& text) override { messages.push_back(text); }
  void NavigationCommitted(const std::string& url) override { events.push_back("committed " + PathIn(url)); }
  void LoadFinished() override { events.push_back("finished"); }
  std::shared_ptr<platform::Window> NewWindow(const platform::NewWindowRequest& request) override {
    return open ? open(request) : nullptr;
  }
  std::string DownloadStarted(const std::string&, const std::string& suggested) override {
    events.push_back("asked " + suggested);
    return download_to ? download_to(suggested) : "";
  }
  void SchemeDownload(const std::string& url) override { events.push_back("scheme download " + PathIn(url)); }
  // Only the error text before " (" is kept, so a failed download records, for example, "done
  // cut.bin wisp: download interrupted".
  void DownloadFinished(const std::string&, const std::string& path, std::optional<Error> err) override {
    events.push_back("done " + std::filesystem::path(path).filename().string() +
                     (err ? " " + err->Text().substr(0, err->Text().find(" (")) : ""));
  }
};

class GtkRecordsTest : public BackendFixture {
 protected:
  platform::AppHandler& AppHandler() override { return app_handler_; }

  // Every window gets the same small, closable, focusable options at zoom 1. A failed creation
  // fails the test through EXPECT and returns nullptr.
  std::shared_ptr<platform::Window> Open(std::shared_ptr<Host> host) {
    platform::WindowOptions options;
    options.Title = "test";
    options.Width = 320;
    options.Height = 240;
    options.Closable = options.Focusable = true;
    options.Zoom = 1;
    auto window = backend_->NewWindow(options, std::move(host));
    EXPECT_TRUE(window.ok());
    return window.ok() ? window.Value() : nullptr;
  }

  wisp::testing::NullHandler app_handler_;
};

constexpr char kPost[] = "window.webkit.messageHandlers.wisp.postMessage";

TEST_F(GtkRecordsTest, NavigationRecordsTellTheFrameAndWhoStartedIt) {
  auto host = std::make_shared<Host>();
  host->site = {{"/", "<!doctype html><iframe src=\"/frame\"></iframe>"},
                {"/frame", "<!doctype html><p>frame</p>"},
                {"/frame2", "<!doctype html><p>frame 2</p>"},
                {"/next", "<!doctype html><p>next</p>"}};
  // As an untrusted window nobody listens to: whatever must be asked is refused.
  host->allow_asked = false;
  auto window = Open(host);
  // Waits first for the event and then for loading to stop, so the next step does not start while
  // the engine is still busy.
  auto settle = [&](const std::string& event) {
    return StepUntil([&] { return host->Saw(event); }) && StepUntil([&] { return !window->IsLoading(); });
  };

  // An empty until means no event ends the step. The step then waits until as many records arrived
  // as it expects.
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* until;  // an event that ends the step
    std::vector<std::string> records;
  } steps[] = {
      {"the application's first load, and its frame", [&] { window->LoadURL("wisp://localhost/"); }, "finished",
       {"main unasked /", "sub /frame"}},
      {"a frame navigated by the page", [&] { window->Eval("frames[0].location.href = '/frame2';"); },
       "", {"sub /frame2"}},
      {"the page leaving is asked, and refused", [&] { window->Eval("location.href = '/next';"); }, "",
       {"main /next"}},
      {"a reload by the page", [&] { window->Eval("location.reload();"); }, "finished",
       {"main unasked reload /", "sub /frame"}},
      {"the page leaving, allowed", [&] {
         host->allow_asked = true;
         window->Eval("location.href = '/next';");
       }, "committed /next", {"main /next"}},
      // History puts the frame back where the page had sent it.
      {"back, by the application", [&] { window->GoBack(); }, "committed /", {"main unasked /", "sub /frame2"}},
      {"forward, by the page", [&] { window->Eval("history.forward();"); }, "committed /next",
       {"main unasked /next"}},
  };
  for (auto& step : steps) {
    SCOPED_TRACE(step.what);
    host->navigations.clear();
    host->events.clear();
    step.act();
    // until is never null, so dereferencing tests whether it is the empty string.
    if (*step.until) {
      ASSERT_TRUE(settle(step.until));
    } else {
      // Used for the steps that never commit, such as the refused "main /next" and the sub-frame
      // change. Waiting only for a commit would time out there.
      ASSERT_TRUE(StepUntil([&] { return host->navigations.size() >= step.records.size(); }));
      ASSERT_TRUE(StepUntil([&] { return !window->IsLoading(); }));
    }
    EXPECT_EQ(host->navigations, step.records);
  }
  // After back and forward the main frame is on /next again, as the last step left it.
  EXPECT_EQ(PathIn(window->URL()), "/next");
  window->Close();
}

TEST_F(GtkRecordsTest, ABodyThatBreaksOffFailsTheFetch) {
  auto host = std::make_shared<Host>();
  host->site["/"] = "<!doctype html><script src=\"/t.js\"></script>";
  // The script fetches the three paths in order and posts one message. Each entry is either the
  // body length or "failed", so "/whole 5" means the five bytes of "whole".
  host->site["/t.js"] = std::string(
                            "(async () => { const out = [];"
                            "for (const p of ['/whole', '/cut', '/cut-streamed']) {"
                            "  try { out.push(p + ' ' + (await (await fetch(p)).text()).length); }"
                            "  catch (e) { out.push(p + ' failed'); } }") +
                        kPost + "(out.join(', ')); })();";
  host->answer["/whole"] = [](platform::SchemeRequest& r) {
    r.Responder->Respond(200, {{"Content-Type", {"text/plain"}}});
    r.Responder->Write("whole");
    r.Responder->Finish();
  };
  host->answer["/cut"] = [](platform::SchemeRequest& r) {
    r.Responder->Respond(200, {{"Content-Type", {"text/plain"}}});
    r.Responder->Write("partial");
    // Fail comes after Respond and Write, so the status was already sent. The body is cut and
    // text() rejects, instead of resolving to "partial".
    r.Responder->Fail(Error("wisp: the handler failed"));
  };
  host->answer["/cut-streamed"] = [](platform::SchemeRequest& r) {
    r.Responder->Respond(200, {{"Content-Type", {"text/plain"}}});
    // WriteBody blocks, so it runs on a thread of its own. The captured shared_ptr keeps the
    // responder alive after the handler returns. Fail is then sent back to the UI thread through
    // OnUI.
    std::thread([responder = r.Responder] {
      (void)dynamic_cast<platform::SchemeBodyWriter&>(*responder).WriteBody("partial");
      OnUI([responder] { responder->Fail(Error("wisp: the handler failed")); });
    }).detach();
  };
  auto window = Open(host);
  window->LoadURL("wisp://localhost/");
  ASSERT_TRUE(StepUntil([&] { return !host->messages.empty(); }));
  EXPECT_EQ(host->messages[0], "/whole 5, /cut failed, /cut-streamed failed");
  window->Close();
}

TEST_F(GtkRecordsTest, ClosingTheWindowEndsItsPendingResponses) {
  auto host = std::make_shared<Host>();
  // Both fetches are started and neither is ever finished. One stops after part of its body, the
  // other before any answer.
  host->site["/"] = "<!doctype html><script>fetch('/stalled'); fetch('/unanswered');</script>";
  std::vector<platform::SchemeRequest> held;
  host->answer["/stalled"] = [&](platform::SchemeRequest& r) {
    r.Responder->Respond(200, {{"Content-Type", {"text/plain"}}});
    r.Responder->Write("started");
    // The copy keeps the request's Responder and Context alive beyond the handler and beyond the
    // window's Close.
    held.push_back(r);
  };
  host->answer["/unanswered"] = [&](platform::SchemeRequest& r) { held.push_back(r); };
  auto window = Open(host);
  window->LoadURL("wisp://localhost/");
  // Both requests must be held before Close, or Close would have nothing pending to end.
  ASSERT_TRUE(StepUntil([&] { return held.size() == 2; }));
  window->Close();
  for (auto& r : held) {
    SCOPED_TRACE(r.URL);
    // Closing the window must cancel each held request's context.
    EXPECT_TRUE(StepUntil([&] { return r.Context->Done(); }));
    auto* writer = dynamic_cast<platform::SchemeBodyWriter*>(r.Responder.get());
    ASSERT_NE(writer, nullptr);
    // The body socket was closed or given up, so a late write from the serving side fails instead
    // of blocking.
    EXPECT_FALSE(writer->WriteBody("more").ok());
  }
}

TEST_F(GtkRecordsTest, AWindowMadeForThePageShowsThePageItAskedFor) {
  auto host = std::make_shared<Host>();
  auto popup_host = std::make_shared<Host>();
  // window.open from the page is what must reach the host's open callback.
  host->site["/"] = "<!doctype html><script>window.open('/popup');</script>";
  popup_host->site["/popup"] = "<!doctype html><p>popup</p>";
  std::shared_ptr<platform::Window> popup;
  std::vector<std::string> asked;
  host->open = [&](const platform::NewWindowRequest& request) {
    asked.push_back(PathIn(request.URL));
    popup = Open(popup_host);  // as the core does: a window of its own, no URL
    return popup;
  };
  auto window = Open(host);
  // The page may open windows without a click here: the test has no user.
  webkit_settings_set_javascript_can_open_windows_automatically(
      webkit_web_view_get_settings(WEBKIT_WEB_VIEW(reinterpret_cast<void*>(window->WebViewHandle()))), TRUE);
  window->LoadURL("wisp://localhost/");
  // The popup window has no URL of its own. Seeing /popup committed in it shows the backend loaded
  // the requested page into the returned window.
  ASSERT_TRUE(StepUntil([&] { return popup_host->Saw("committed /popup"); }));
  EXPECT_EQ(asked, std::vector<std::string>{"/popup"});  // asked once
  popup->Close();
  window->Close();
}

// A loopback server whose answer breaks off after 10 bytes of the body.
class CutServer {
 public:
  // Port zero lets the kernel choose a free port, which getsockname reads back. If any step fails,
  // port_ stays 0 and no thread runs.
  CutServer() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(fd_, 1) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      return;
    }
    port_ = ntohs(addr.sin_port);
    // Accepts a single connection and reads until the end of the request headers. It sends headers
    // and one chunk of size "a", that is 10 bytes, and never sends the terminating zero-length
    // chunk.
    thread_ = std::thread([fd = fd_] {
      int c = accept(fd, nullptr, nullptr);
      if (c < 0) return;
      std::string request;
      char buffer[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = read(c, buffer, sizeof buffer);
        if (n <= 0) break;
        request.append(buffer, static_cast<size_t>(n));
      }
      std::string answer =
          "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
          "Content-Disposition: attachment; filename=\"cut.bin\"\r\nTransfer-Encoding: chunked\r\n\r\n"
          "a\r\n0123456789\r\n";
      (void)!write(c, answer.data(), answer.size());
      std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the first bytes reach the file
      linger reset{1, 0};  // the connection is reset, not ended
      setsockopt(c, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
      close(c);
    });
  }
  // Shutting down the listening socket makes a pending accept return an error, so the join does
  // not hang when no client connected.
  ~CutServer() {
    shutdown(fd_, SHUT_RDWR);  // ends a waiting accept
    if (thread_.joinable()) thread_.join();
    close(fd_);
  }
  std::string URL() const { return "http://127.0.0.1:" + std::to_string(port_) + "/cut.bin"; }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

// Reads the whole file as binary, so the comparisons below see the exact bytes written.
std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(GtkRecordsTest, DownloadsGoThroughTheHandlerAndLandOnlyWhole) {
  // The random suffix keeps runs apart, with "x" as the fallback when randomness fails.
  auto folder = std::filesystem::temp_directory_path() / ("wisp-gtk-downloads-" + RandomBase32(10).ValueOr("x"));
  std::filesystem::create_directories(folder);
  // Both targets already hold "old". A download that lands replaces it, while a refused or
  // interrupted one must leave it.
  for (const char* name : {"kept.txt", "cut.bin"}) std::ofstream(folder / name) << "old";

  auto host = std::make_shared<Host>();
  host->site["/"] =
      "<!doctype html><a id=r download=refused.txt href=\"data:application/octet-stream,no\">r</a>"
      "<a id=k download=kept.txt href=\"data:application/octet-stream,new\">k</a>"
      "<a id=s download href=\"/file.txt\">s</a>";
  host->download_to = [&](const std::string& suggested) {
    return suggested == "refused.txt" ? std::string() : (folder / suggested).string();
  };
  auto window = Open(host);
  window->LoadURL("wisp://localhost/");
  ASSERT_TRUE(StepUntil([&] { return host->Saw("finished"); }));

  // Refused first: by the time the second one is done, the first has long ended.
  window->Eval("document.getElementById('r').click();");
  // Only the question is awaited here: a refusal produces no done event to wait for.
  ASSERT_TRUE(StepUntil([&] { return host->Saw("asked refused.txt"); }));
  window->Eval("document.getElementById('k').click();");
  ASSERT_TRUE(StepUntil([&] { return host->Saw("done kept.txt"); }));
  // Checked after kept.txt is done, which by then comes long after the refused download ended.
  EXPECT_FALSE(host->Saw("done refused.txt"));
  EXPECT_EQ(Read(folder / "kept.txt"), "new");

  // The engine cannot save from the app scheme: the core is handed the URL.
  window->Eval("document.getElementById('s').click();");
  // The third link points at the app's own scheme, so the backend reports the URL instead of
  // starting a download.
  ASSERT_TRUE(StepUntil([&] { return host->Saw("scheme download /file.txt"); }));

  CutServer server;
  // The download is started directly from the engine, against the loopback server, with no link on
  // the page.
  webkit_web_view_download_uri(WEBKIT_WEB_VIEW(reinterpret_cast<void*>(window->WebViewHandle())),
                               server.URL().c_str());
  // Printing the events on failure shows what the download reported instead.
  ASSERT_TRUE(StepUntil([&] { return host->Saw("done cut.bin wisp: download interrupted"); }))
      << ::testing::PrintToString(host->events);
  EXPECT_EQ(Read(folder / "cut.bin"), "old");  // an interrupted download replaces nothing

  std::vector<std::string> left;
  // Any partial or temporary file left by the interrupted download would show up in this listing.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"cut.bin", "kept.txt"}));  // no partial files behind
  window->Close();
  // The window is closed first, so no download is still writing into the folder.
  wisp::testing::RemoveScratchFolder(folder);
}

}  // namespace
}  // namespace wisp::gtk
