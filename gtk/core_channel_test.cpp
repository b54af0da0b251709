// Channels on the GTK backend, end to end under Xvfb: a real page passes
// `wisp.channel()` to a bound method and iterates over what the method sends,
// more values than the page may leave unconfirmed, so the real page's
// confirmations are what keeps the stream going; and a page that leaves its
// loop early closes the channel, which the method sees as cancellation.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "base/random.h"
#include "core/app/app.h"
#include "core/app/paths.h"
#include "core/bridge/channel.h"
#include "core/window/window.h"
#include "gtk/gtk_backend.h"
#include "testing/remove_tree.h"
#include "testing/watchdog.h"

namespace wisp {
namespace {

class Feed {
 public:
  Status Count(Channel<int64_t> ch, int64_t n) {
    for (int64_t i = 1; i <= n; ++i) WISP_TRY(ch.Send(i));
    return {};
  }
  // Sends until the page closes its end.
  Status UntilClosed(const ContextPtr& ctx, Channel<int64_t> ch) {
    for (int64_t i = 1;; ++i) {
      Status s = ch.Send(i);
      if (!s.ok()) {
        cancelled = ctx->Done();
        return s;
      }
    }
  }
  std::atomic<bool> cancelled{false};
};
WISP_SERVICE(Feed, Count, UntilClosed)

constexpr int64_t kValues = 3 * ChannelEnd::kMaxUnconfirmedMessages + 7;

TEST(GtkCoreChannel, APageIteratesAndClosesEarly) {
  testing::Watchdog watchdog("channels on GTK", std::chrono::seconds(120));
  auto folder = std::filesystem::temp_directory_path() / ("wisp-gtk-channel-" + RandomBase32(10).ValueOr("x"));
  std::filesystem::create_directories(folder / "logs");
  auto app = std::make_unique<Application>([] { return gtk::NewBackend(); });
  app->SetName("WispChannelTest");
  app->SetPath("logs", TextOf(folder / "logs"));
  app->SetPath("userData", TextOf(folder));
  app->SetForceStopDelay(std::chrono::milliseconds(0));
  app->SetCrashLogEnabled(false);
  SetAppForTesting(app.get());
  static Feed feed;
  Bind(&feed);

  const std::string iterate =
      "(async()=>{const ch=wisp.channel();const call=wisp.call('Feed.Count',ch," + std::to_string(kValues) +
      ");const got=[];for await(const v of ch)got.push(v);await call;return got.join(',')})()";
  const std::string leave_early =
      "(async()=>{const ch=wisp.channel();const call=wisp.call('Feed.UntilClosed',ch);let n=0;"
      "for await(const v of ch){if(++n===5)break}"
      "try{await call;return 'resolved'}catch(e){return e.name+': '+e.message+' after '+n+', '+ch.closed}})()";
  Result<std::string> iterated = Error("not run");
  Result<std::string> left = Error("not run");
  app->WhenReady([&] {
    WindowOptions o;
    o.Title = "channels";
    std::shared_ptr<Window> window = NewWindow(o);
    window->Page()->SetEvalTimeout(std::chrono::seconds(60));  // a loaded machine is slow, not hung
    auto started = std::make_shared<bool>(false);
    window->Page()->OnDOMReady([&, window, started] {
      if (*started) return;
      *started = true;
      // EvalJSON waits for the page: off the UI thread.
      std::thread([&, window] {
        iterated = window->Page()->EvalJSON(iterate);
        left = window->Page()->EvalJSON(leave_early);
        App().Loop().Post([] { App().Quit(); });
      }).detach();
    });
    window->Page()->LoadHTML("<!doctype html><title>channels</title><p>channels</p>", "");
  });
  ASSERT_TRUE(app->Run().ok());

  std::string want = "\"1";
  for (int64_t i = 2; i <= kValues; ++i) want += "," + std::to_string(i);
  want += "\"";
  ASSERT_TRUE(iterated.ok()) << iterated.Err().Text();
  EXPECT_EQ(iterated.Value(), want);
  ASSERT_TRUE(left.ok()) << left.Err().Text();
  EXPECT_EQ(left.Value(), "\"CallError: wisp: the channel is closed after 5, true\"");
  EXPECT_TRUE(feed.cancelled);

  SetAppForTesting(nullptr);
  app.reset();
  testing::RemoveScratchFolder(folder);
}

}  // namespace
}  // namespace wisp
