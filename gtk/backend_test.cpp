// The GTK backend against a real X server (run under Xvfb by ctest): the loop
// conformance suite, and one window at a time showing pages served through the
// app scheme by a recording handler.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/ascii.h"
#include "gtk/backend_fixture.h"
#include "gtk/gtk_backend.h"
#include "gtk/services.h"
#include "platform/base_window.h"
#include "testing/loop_conformance.h"
#include "testing/null_handler.h"

namespace wisp::gtk {
namespace {

// Runs during static initialization, so the shared loop suite is registered under GtkLoop before
// any test starts. The factory builds a fresh GTK backend on each call, and the stored bool only
// anchors that call.
static const bool kRegistered = wisp::testing::RegisterLoopConformance("GtkLoop", [] { return NewBackend(); });

// The expected tags drop the codeset and the @ modifier and turn the underscore into a hyphen, so
// sr_RS@latin gives sr-RS. C, POSIX and C.UTF-8 give an empty tag.
TEST(GtkServices, TagOfLocale) {
  struct Case {
    const char* locale;
    const char* tag;
  } cases[] = {{"zh_TW.UTF-8", "zh-TW"}, {"zh_CN", "zh-CN"}, {"sr_RS@latin", "sr-RS"},
               {"en", "en"},            {"C", ""},           {"POSIX", ""},
               {"C.UTF-8", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    EXPECT_EQ(TagOfLocale(c.locale), c.tag);
  }
}

TEST(GtkServices, WeekAndClockRules) {
  // glibc counts the first weekday (1-based) from the week's origin date.
  const struct {
    unsigned origin;
    int first;
    int64_t want;
  } weeks[] = {{19971130, 1, 0}, {19971130, 2, 1}, {19971201, 1, 1}, {19971201, 6, 6},
               {19971201, 7, 0}, {19971130, 7, 6}, {20000101, 1, -1}, {19971201, 0, -1}};
  // Each result is a weekday index from 0 to 6. The row with origin 20000101 and the row with a
  // first weekday of 0 expect -1.
  for (const auto& w : weeks) EXPECT_EQ(FirstWeekdayOf(w.origin, w.first), w.want) << w.origin << " " << w.first;
  // Any hour conversion decides the cycle: %H, %T and %OH give 24, while %I, %r and %l give 12. A
  // format with no hour, an empty one or a lone % gives 0. In %%I %H the doubled % is a literal,
  // so only %H counts.
  const std::pair<const char*, int64_t> clocks[] = {
      {"%H:%M:%S", 24}, {"%I:%M:%S %p", 12}, {"%T", 24},   {"%r", 12},       {"%l:%M %p", 12},
      {"%OH:%M", 24},   {"%%I %H", 24},      {"%M:%S", 0}, {"", 0},          {"%", 0},
  };
  for (const auto& [format, want] : clocks) EXPECT_EQ(HourCycleOfFormat(format), want) << format;
}

// The rows show the order of precedence: LC_ALL, then LC_TIME, then LANG. The chosen value comes
// back whole, with codeset and modifier. A C or C.UTF-8 choice gives an empty locale even when a
// lower variable names one.
TEST(GtkServices, RegionNamesTheLocaleOfTimeFormats) {
  const struct {
    const char *all, *time, *lang;
    const char* want;
  } cases[] = {
      {nullptr, "en_US.UTF-8@rg=gbzzzz", "de_DE.UTF-8", "en_US.UTF-8@rg=gbzzzz"},
      {"fr_CA.UTF-8", "en_US.UTF-8", nullptr, "fr_CA.UTF-8"},
      {nullptr, nullptr, "de_DE.UTF-8", "de_DE.UTF-8"},
      {"C", "en_US.UTF-8", nullptr, ""},
      {nullptr, "C.UTF-8", nullptr, ""},
  };
  const char* vars[] = {"LC_ALL", "LC_TIME", "LANG"};
  // The three variables are saved here and restored after the loop, or unset if they were unset
  // before. The loop uses only EXPECT, so no failure can return early and skip the restore.
  std::string saved[3];
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* v = std::getenv(vars[i]);
    had[i] = v != nullptr;
    saved[i] = v ? v : "";
  }
  GtkAppController controller;
  for (const auto& c : cases) {
    const char* values[] = {c.all, c.time, c.lang};
    for (int i = 0; i < 3; ++i) {
      if (values[i]) {
        setenv(vars[i], values[i], 1);
      } else {
        unsetenv(vars[i]);
      }
    }
    platform::Region region = controller.Region();
    EXPECT_EQ(region.Locale, c.want);
    // Only the ranges the rules allow are checked: a weekday from -1 to 6, and a cycle of 0, 12 or
    // 24.
    EXPECT_TRUE(region.FirstWeekday >= -1 && region.FirstWeekday <= 6) << region.FirstWeekday;
    EXPECT_TRUE(region.HourCycle == 0 || region.HourCycle == 12 || region.HourCycle == 24) << region.HourCycle;
  }
  for (int i = 0; i < 3; ++i) {
    if (had[i]) {
      setenv(vars[i], saved[i].c_str(), 1);
    } else {
      unsetenv(vars[i]);
    }
  }
}

// Ignores every report except theme changes, which the theme test counts.
class NullAppHandler final : public wisp::testing::NullHandler {
 public:
  int theme_changes = 0;
  void ThemeChanged() override { ++theme_changes; }
};

// Serves a small site from a map of paths and records what the window reports.
class Recorder final : public platform::BaseWindowHandler {
 public:
  // One path's response. stream_from_worker sends the body from a separate thread when the
  // responder can write a body in parts.
  struct Page {
    int64_t status = 200;
    std::string type = "text/html; charset=utf-8";
    std::string body;
    platform::Header extra;
    bool stream_from_worker = false;
  };

  std::map<std::string, Page> site;
  std::map<std::string, platform::Header> headers;  // of the last request for each path
  std::vector<std::string> messages;
  std::vector<std::string> events;
  int closed = 0;
  bool allow_close = true;
  int should_close_asked = 0;

  void SchemeRequest(platform::SchemeRequest request) override {
    std::string path = request.URL.substr(request.URL.find('/', std::string("wisp://").size()));
    events.push_back("request " + path);
    headers[path] = request.Header;
    auto it = site.find(path);
    // A path not in the site gets a 404 with a plain-text "not found" body.
    Page page = it == site.end() ? Page{404, "text/plain", "not found", {}, false} : it->second;
    platform::Header header = page.extra;
    // Content-Type is set after copying extra, so it replaces any Content-Type given there.
    header["Content-Type"] = {page.type};
    request.Responder->Respond(page.status, header);
    // Only a responder that also implements SchemeBodyWriter can stream from the worker. With any
    // other responder, a streamed page falls back to the single Write below.
    auto* writer = dynamic_cast<platform::SchemeBodyWriter*>(request.Responder.get());
    if (page.stream_from_worker && writer) {
      // As the core's serving task does: body bytes from another thread.
      std::thread([responder = request.Responder, writer, body = page.body] {
        // Writes in 64 KiB pieces and stops at the first failed write. The fetch test's 3 MiB + 17
        // byte body takes 48 full pieces and one piece of 17 bytes.
        for (size_t i = 0; i < body.size(); i += 65536) {
          if (!writer->WriteBody(std::string_view(body).substr(i, 65536)).ok()) break;
        }
        // Finish is queued to the GLib main loop, which the test steps, instead of being called on
        // the worker. The heap copy of the shared_ptr keeps the responder alive until then. The
        // callback deletes it and returns G_SOURCE_REMOVE, so it runs only once.
        g_idle_add_full(G_PRIORITY_DEFAULT, [](gpointer data) -> gboolean {
          auto* r = static_cast<std::shared_ptr<platform::SchemeResponder>*>(data);
          (*r)->Finish();
          delete r;
          return G_SOURCE_REMOVE;
        }, new std::shared_ptr<platform::SchemeResponder>(responder), nullptr);
      }).detach();
      // The worker now owns the response; returning here keeps the Write and Finish below from
      // answering it a second time.
      return;
    }
    request.Responder->Write(page.body);
    request.Responder->Finish();
  }
  void Message(const std::string& text) override { messages.push_back(text); }
  void NavigationCommitted(const std::string& url) override { events.push_back("committed " + url); }
  // Empty titles are dropped, so a title event means the page set one.
  void TitleChanged(const std::string& title) override {
    if (!title.empty()) events.push_back("title " + title);
  }
  void LoadFinished() override { events.push_back("finished"); }
  // Counts each ask, so the tests can tell a vetoed close from a close that never asked.
  bool ShouldClose() override {
    ++should_close_asked;
    return allow_close;
  }
  void Closed() override { ++closed; }
};

class GtkWindowTest : public BackendFixture {
 protected:
  platform::AppHandler& AppHandler() override { return app_handler_; }

  // Every window reports to the fixture's one recorder. A failed NewWindow fails the test and
  // yields null.
  std::shared_ptr<platform::Window> Open(std::vector<platform::UserScript> scripts = {}) {
    platform::WindowOptions options;
    options.Title = "test";
    options.Width = 320;
    options.Height = 240;
    options.Frameless = true;
    options.Closable = options.Movable = options.Minimizable = true;
    options.Focusable = true;
    options.Zoom = 1;
    options.UserScripts = std::move(scripts);
    auto window = backend_->NewWindow(options, recorder_);
    EXPECT_TRUE(window.ok());
    return window.ok() ? window.Value() : nullptr;
  }

  NullAppHandler app_handler_;
  std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
};

// Scripts reach the window's Message callback by posting through the script message handler named
// wisp.
constexpr char kPost[] = "window.webkit.messageHandlers.wisp.postMessage";

// The user script runs before app.js, so the first message reads window.__early as yes, and both
// posts from one script arrive in the order they were made.
TEST_F(GtkWindowTest, ServesThePageRunsScriptsFirstAndDeliversMessagesInOrder) {
  recorder_->site["/"] = {200, "text/html; charset=utf-8",
                          std::string("<!doctype html><title>Hello</title><script src=\"app.js\"></script>"),
                          {}, false};
  recorder_->site["/app.js"] = {200, "text/javascript",
                                std::string(kPost) + "('first ' + window.__early);" + kPost + "('second');",
                                {}, false};
  auto window = Open({{"window.__early = 'yes';", false, false}});
  ASSERT_TRUE(window);
  EXPECT_FALSE(window->IsVisible());  // created hidden
  window->LoadURL("wisp://localhost/");
  ASSERT_TRUE(StepUntil([&] { return recorder_->messages.size() >= 2; }));
  EXPECT_EQ(recorder_->messages, (std::vector<std::string>{"first yes", "second"}));
  ASSERT_TRUE(StepUntil([&] {
    return std::find(recorder_->events.begin(), recorder_->events.end(), "finished") != recorder_->events.end();
  }));
  EXPECT_NE(std::find(recorder_->events.begin(), recorder_->events.end(), "committed wisp://localhost/"),
            recorder_->events.end());
  EXPECT_NE(std::find(recorder_->events.begin(), recorder_->events.end(), "title Hello"), recorder_->events.end());
  window->Close();
}

// A loopback server that answers one request with 204 and keeps its
// Accept-Language header (the app scheme's requests carry none).
class AcceptLanguageServer {
 public:
  // The port is left at 0, so the system picks a free port, which getsockname reads back. On any
  // failure the constructor returns with port_ 0 and starts no thread.
  AcceptLanguageServer() {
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
    // Serves one connection only. It reads until the blank line that ends the headers, or until
    // the peer stops sending.
    thread_ = std::thread([this] {
      int c = accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      std::string request;
      char buffer[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = read(c, buffer, sizeof buffer);
        if (n <= 0) break;
        request.append(buffer, static_cast<size_t>(n));
      }
      // The search runs on a lowered copy so the header name matches in any case, while the value
      // is cut from the original text at the matched offset. The leading CRLF makes the match
      // start a header line.
      std::string lower = AsciiLower(request);
      size_t at = lower.find("\r\naccept-language:");
      if (at != std::string::npos) {
        size_t start = at + std::string("\r\naccept-language:").size();
        header_ = std::string(AsciiTrim(request.substr(start, request.find("\r\n", start) - start)));
      }
      // Access-Control-Allow-Origin lets the page's cross-origin fetch resolve instead of being
      // blocked, and the 204 carries no body.
      std::string answer = "HTTP/1.1 204 No Content\r\nAccess-Control-Allow-Origin: *\r\nContent-Length: 0\r\n\r\n";
      (void)!write(c, answer.data(), answer.size());
      close(c);
    });
  }
  ~AcceptLanguageServer() {
    shutdown(fd_, SHUT_RDWR);  // ends a waiting accept
    if (thread_.joinable()) thread_.join();
    close(fd_);
  }
  std::string URL() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  // The languages of the header, in order, without their weights. After the
  // page saw the answer.
  std::vector<std::string> Languages() {
    // Joining first means header_ is read only after the server thread has finished writing it.
    if (thread_.joinable()) thread_.join();
    std::vector<std::string> out;
    // For a header such as "de, de-AT;q=0.9", the result is de, then de-at. When no comma is left,
    // end becomes the size, start passes it, and the loop ends.
    for (size_t start = 0; start < header_.size();) {
      size_t end = std::min(header_.find(',', start), header_.size());
      std::string item = header_.substr(start, end - start);
      out.push_back(AsciiLower(AsciiTrim(item.substr(0, item.find(';')))));
      start = end + 1;
    }
    return out;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::string header_;
};

// The fetch goes from the wisp page to a loopback http server, so the languages are checked on a
// real network request as well as in navigator.languages.
TEST_F(GtkWindowTest, LanguagesReachThePageAndItsRequests) {
  AcceptLanguageServer server;
  recorder_->site["/"] = {200, "text/html", "<!doctype html><script src=\"t.js\"></script>", {}, false};
  recorder_->site["/t.js"] = {200, "text/javascript",
                              std::string(kPost) + "(navigator.languages.join(','));" + "fetch('" + server.URL() +
                                  "').then(() => " + kPost + "('answered'), e => " + kPost + "('failed ' + e));",
                              {}, false};
  backend_->App().SetLanguages({"de", "de-AT", "en-US"}, false);
  auto window = Open();
  window->LoadURL("wisp://localhost/");
  ASSERT_TRUE(StepUntil([&] { return recorder_->messages.size() >= 2; }));
  // WebKit shows pages the first language only; requests carry them all.
  EXPECT_EQ(AsciiLower(recorder_->messages[0]), "de");
  EXPECT_EQ(recorder_->messages[1], "answered");
  EXPECT_EQ(server.Languages(), (std::vector<std::string>{"de", "de-at", "en-us"}));
  window->Close();
}

// Checks that a non-200 status, an extra header and a small body all reach fetch. Also checks that
// a body written in many pieces from another thread arrives with every byte.
TEST_F(GtkWindowTest, StatusHeadersAndStreamedBodiesReachFetch) {
  // 17 bytes past a multiple of 64 KiB, so the last streamed piece is a partial one.
  std::string big(3 * 1024 * 1024 + 17, 'x');
  recorder_->site["/"] = {200, "text/html", "<!doctype html><script src=\"t.js\"></script>", {}, false};
  recorder_->site["/gone"] = {410, "text/plain", "gone", {{"X-Wisp-Test", {"kept"}}}, false};
  recorder_->site["/big"] = {200, "application/octet-stream", big, {}, true};
  recorder_->site["/t.js"] = {200, "text/javascript",
                              std::string("(async () => {"
                                          "const a = await fetch('/gone');"
                                          "const b = await fetch('/big');"
                                          "const n = (await b.arrayBuffer()).byteLength;") +
                                  kPost + "([a.status, a.headers.get('X-Wisp-Test'), await a.text(), n].join(' '));"
                                  "})();",
                              {}, false};
  auto window = Open();
  window->LoadURL("wisp://localhost/");
  ASSERT_TRUE(StepUntil([&] { return !recorder_->messages.empty(); }));
  EXPECT_EQ(recorder_->messages[0], "410 kept gone " + std::to_string(big.size()));
  window->Close();
}

// The user script sets window.__mark. The top page's script should see a number and the iframe's
// script should see undefined.
TEST_F(GtkWindowTest, UserScriptsReachTheTopFrameOnly) {
  recorder_->site["/"] = {200, "text/html",
                          "<!doctype html><iframe src=\"/frame\"></iframe><script src=\"top.js\"></script>", {}, false};
  recorder_->site["/top.js"] = {200, "text/javascript", std::string(kPost) + "('top ' + typeof window.__mark);", {},
                                false};
  recorder_->site["/frame"] = {200, "text/html", "<!doctype html><script src=\"frame.js\"></script>", {}, false};
  recorder_->site["/frame.js"] = {200, "text/javascript", std::string(kPost) + "('frame ' + typeof window.__mark);",
                                  {}, false};
  auto window = Open({{"window.__mark = 1;", false, false}});
  window->LoadURL("wisp://localhost/");
  ASSERT_TRUE(StepUntil([&] { return recorder_->messages.size() >= 2; }));
  // The iframe's script and the top page's script may post in either order, so the messages are
  // sorted before comparing.
  std::sort(recorder_->messages.begin(), recorder_->messages.end());
  EXPECT_EQ(recorder_->messages, (std::vector<std::string>{"frame undefined", "top number"}));
  window->Close();
}

TEST_F(GtkWindowTest, CallAsyncFunctionAnswersTextOrTheScriptError) {
  recorder_->site["/"] = {200, "text/html", "<!doctype html><p>x</p>", {}, false};
  auto window = Open();
  window->LoadURL("wisp://localhost/");
  // The calls start only once the load has finished, so they run in the loaded page.
  ASSERT_TRUE(StepUntil([&] { return !recorder_->events.empty() && recorder_->events.back() == "finished"; }));

  struct Case {
    const char* body;
    const char* want;  // the text, or the start of the error
    bool error;
  } cases[] = {
      {"await null; return JSON.stringify({a: 1 + 1});", "{\"a\":2}", false},
      {"return 5;", "", false},  // not a text: empty
      {"throw new Error('boom');", "boom", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    bool got = false;
    std::string text;
    std::optional<Error> err;
    // The callback gets either the text or an error. It sets got so that StepUntil stops, and its
    // captured locals stay valid because the loop waits for it.
    window->CallAsyncFunction(c.body, [&](std::string t, std::optional<Error> e) {
      got = true;
      text = std::move(t);
      err = std::move(e);
    });
    ASSERT_TRUE(StepUntil([&] { return got; }));
    if (c.error) {
      ASSERT_TRUE(err.has_value());
      EXPECT_NE(err->Text().find(c.want), std::string::npos) << err->Text();
    } else {
      EXPECT_FALSE(err.has_value());
      EXPECT_EQ(text, c.want);
    }
  }
  window->Close();
}

// Closing through GTK asks ShouldClose each time. A veto leaves the window open and nothing is
// reported; the next, allowed close reports Closed once.
TEST_F(GtkWindowTest, CloseVetoKeepsTheWindowUntilAllowed) {
  recorder_->site["/"] = {200, "text/html", "<!doctype html><p>x</p>", {}, false};
  auto window = Open();
  window->LoadURL("wisp://localhost/");
  window->Show();
  ASSERT_TRUE(StepUntil([&] { return window->IsVisible(); }));
  // Handle is the window's GtkWidget. It is used to close the window as GTK would, bypassing the
  // core.
  auto* gtk_window = GTK_WINDOW(reinterpret_cast<GtkWidget*>(window->Handle()));

  recorder_->allow_close = false;
  gtk_window_close(gtk_window);  // as the window manager's close button does
  ASSERT_TRUE(StepUntil([&] { return recorder_->should_close_asked == 1; }));
  EXPECT_EQ(recorder_->closed, 0);
  EXPECT_TRUE(window->IsVisible());

  recorder_->allow_close = true;
  gtk_window_close(gtk_window);
  ASSERT_TRUE(StepUntil([&] { return recorder_->closed > 0; }));
  // Two asks: the vetoed one and the allowed one.
  EXPECT_EQ(recorder_->should_close_asked, 2);
  EXPECT_EQ(recorder_->closed, 1);
  EXPECT_FALSE(window->IsVisible());  // a closed window answers zero values
  window->Close();                    // and ignores the core's late close
  EXPECT_EQ(recorder_->closed, 1);
}

// The core's Close skips ShouldClose even with a veto set, and reports Closed before it returns. A
// second Close reports nothing.
TEST_F(GtkWindowTest, CloseByTheCoreReportsClosedOnceBeforeReturning) {
  auto window = Open();
  recorder_->allow_close = false;  // Close does not ask
  window->Close();
  EXPECT_EQ(recorder_->closed, 1);
  EXPECT_EQ(recorder_->should_close_asked, 0);
  window->Close();
  EXPECT_EQ(recorder_->closed, 1);
}

// SetSource forces dark or light and reports each change through ThemeChanged. Setting it to
// system should give a positive text scale.
TEST_F(GtkWindowTest, ThemePreferencesFollowTheSourceAndReportChanges) {
  auto& theme = backend_->Theme();
  theme.SetSource("dark");
  EXPECT_TRUE(theme.IsDark());
  EXPECT_GE(app_handler_.theme_changes, 1);
  int seen = app_handler_.theme_changes;
  theme.SetSource("light");
  EXPECT_FALSE(theme.IsDark());
  EXPECT_GT(app_handler_.theme_changes, seen);
  theme.SetSource("system");
  EXPECT_GT(theme.Preferences().TextScale, 0);
}

TEST(GtkShell, OpenExternalReportsARefusal) {
  // No handler is registered for this scheme on a bare test machine.
  auto backend = NewBackend();
  auto status = backend->Shell().OpenExternal("wisp-no-such-scheme://x");
  ASSERT_FALSE(status.ok());
  // rfind with position 0 can only match at the start, so this checks that the error text begins
  // with the message naming the URL.
  EXPECT_EQ(status.Err().Text().rfind("wisp: cannot open \"wisp-no-such-scheme://x\": ", 0), 0u)
      << status.Err().Text();
}

}  // namespace
}  // namespace wisp::gtk
