/*
 * Tests channel streaming end to end: a Stream service is bound into a registry, each window is a
 * fresh Bridge on a FakeHost, page messages go in through HandleMessage, and what the page
 * receives is read back from the host's `__wisp.receive(...)` scripts. Some tests drive whole
 * calls; others build a native end directly with NewChannel and feed acknowledgements and closes
 * by hand. They cover the order of values, end and reply, when messages ask for confirmation,
 * senders blocking on a full window, token and id matching, closes before a call, page resets,
 * concurrent senders, and refusing a Channel nested in a record.
 */
#include "core/bridge/channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "base/json.h"
#include "core/bridge/bridge.h"
#include "core/bridge/fake_host.h"
#include "core/bridge/service.h"
#include "testing/watchdog.h"

namespace wisp {
namespace {

// A record with a Channel field; binding a method that takes it must fail, so Take never runs.
struct Holder {
  Channel<int64_t> C;
};
WISP_RECORD(Holder, (C, "c"))

class HoldsInside {
 public:
  void Take(Holder h) {}
};
WISP_SERVICE(HoldsInside, Take)

class Stream {
 public:
  // Sends 1..n; a negative n fails after sending nothing.
  Status Count(Channel<int64_t> ch, int64_t n) {
    // Failing before any Send still lets the page get the end message ahead of the error reply.
    if (n < 0) return Error("no count");
    for (int64_t i = 1; i <= n; ++i) WISP_TRY(ch.Send(i));
    return {};
  }
  // Sends until the channel refuses; gives the refusal and whether the
  // context was cancelled by then.
  Status Forever(const ContextPtr& ctx, Channel<std::string> ch) {
    // Leaves only when Send is refused; recording ctx->Done() then shows whether cancellation came
    // before the refusal, since Close cancels before marking the end closed.
    for (;;) {
      Status s = ch.Send("x");
      if (!s.ok()) {
        cancelled_when_refused = ctx->Done();
        refusal = s.Err().Text();
        ended = true;
        return s;
      }
    }
  }
  // True only when the call's context was already cancelled on entry, as a close recorded before
  // the call makes it.
  bool StartedCancelled(const ContextPtr& ctx, Channel<int64_t> ch) { return ctx->Done(); }
  // `threads` senders share one channel, `each` values apiece.
  Status Many(Channel<int64_t> ch, int64_t threads, int64_t each) {
    // All threads share `ch` by reference; joining before returning means the end message follows
    // every value.
    std::vector<std::thread> senders;
    std::atomic<bool> failed{false};
    for (int64_t t = 0; t < threads; ++t) {
      senders.emplace_back([&, t] {
        for (int64_t i = 0; i < each; ++i)
          if (!ch.Send(t * each + i).ok()) failed = true;
      });
    }
    for (auto& s : senders) s.join();
    if (failed) return Error("a send failed");
    return {};
  }

  std::atomic<bool> ended{false};
  std::atomic<bool> cancelled_when_refused{false};
  std::string refusal;  // written before `ended`
};
WISP_SERVICE(Stream, Count, Forever, StartedCancelled, Many)

// The messages of every script the page got so far, in order.
std::vector<json::Value> PageMessages(testing::FakeHost& host) {
  std::vector<json::Value> out;
  for (const std::string& script : host.Scripts()) {
    // Strips the leading call and the trailing ")" so the remaining JSON array parses.
    constexpr std::string_view kHead = "__wisp.receive(";
    std::string_view text = script;
    EXPECT_EQ(text.substr(0, kHead.size()), kHead);
    text = text.substr(kHead.size(), text.size() - kHead.size() - 1);
    auto parsed = json::Parse(text);
    EXPECT_TRUE(parsed.ok()) << script;
    if (!parsed.ok()) continue;
    for (auto& m : *parsed) out.push_back(m);
  }
  return out;
}

// The messages of every script as one text, separated by commas.
std::string PageText(testing::FakeHost& host) {
  std::string out;
  for (const std::string& script : host.Scripts()) {
    if (!out.empty()) out += ',';
    // 16 is the length of `__wisp.receive([` and 18 adds the closing `])`.
    out += script.substr(16, script.size() - 18);  // inside __wisp.receive([ ... ])
  }
  return out;
}

class ChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(registry_.Bind("", DescribeService(&stream_), false).ok());
    Fresh();
  }
  // A new window with a first page.
  void Fresh() {
    // A new host and bridge give empty scripts and empty channel and early-close tables for each
    // case.
    host_ = std::make_shared<testing::FakeHost>();
    bridge_ = *Bridge::Create(host_, BridgeOptions{1, false, &registry_});
    bridge_->ResetPage(nullptr, nullptr, nullptr);
    bridge_->SetTrusted(true);
  }
  // The page's messages carry the bridge's secret as a prefix.
  void Send(std::string_view json) { bridge_->HandleMessage(bridge_->Secret() + std::string(json)); }
  // Runs UI-thread tasks until `done` holds; false when it never did.
  template <class F>
  bool RunUntil(F done) {
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Alternates draining queued UI tasks with single steps so work posted by other threads is
    // picked up, giving up after 20 seconds.
    while (!done()) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      host_->RunUntilIdle();
      if (!done()) host_->Step();
    }
    return true;
  }
  bool RunUntilReply() {
    return RunUntil([&] { return PageText(*host_).find(R"("t":"reply")") != std::string::npos; });
  }
  // A native end of channel `id` for the current page, as a call would make.
  struct Made {
    std::shared_ptr<ChannelEnd> end;
    ContextPtr ctx;
  };
  Made Make(int64_t id, const std::string& token = "k") {
    // The call context derives from the page context, so a page reset cancels it too.
    auto [ctx, cancel] = Context::WithCancel(bridge_->PageContext());
    return Made{NewChannel(bridge_, bridge_->PageContext(), ctx, cancel, id, token), ctx};
  }

  testing::Watchdog watchdog_{"channel test"};
  Stream stream_;
  ServiceRegistry registry_;
  std::shared_ptr<testing::FakeHost> host_;
  std::shared_ptr<Bridge> bridge_;
};

TEST_F(ChannelTest, ValuesThenTheEndThenTheReply) {
  struct Case {
    const char* call;
    const char* page;
  } cases[] = {
      {R"({"t":"call","id":1,"k":"k","m":"Stream.Count","a":[3,3]})",
       R"({"t":"chan","c":3,"k":"k","p":1},{"t":"chan","c":3,"k":"k","p":2},{"t":"chan","c":3,"k":"k","p":3},)"
       R"({"t":"chan","c":3,"k":"k","end":true},{"t":"reply","id":1,"k":"k","ok":true,"v":null})"},
      // A method that fails still ends its channels first.
      {R"({"t":"call","id":2,"k":"k","m":"Stream.Count","a":[4,-1]})",
       R"({"t":"chan","c":4,"k":"k","end":true},{"t":"reply","id":2,"k":"k","ok":false,"e":"no count"})"},
      {R"({"t":"call","id":3,"k":"k","m":"Stream.Count","a":[0,1]})",
       R"({"t":"reply","id":3,"k":"k","ok":false,"e":"invalid argument 1: not a Channel"})"},
  };
  // Case 1: three 1-byte values stay under kAskEvery, so none asks. Case 2: no values but still an
  // end. Case 3: argument 0 is not a channel, so no channel messages at all.
  for (const Case& c : cases) {
    Fresh();
    Send(c.call);
    ASSERT_TRUE(RunUntilReply()) << c.call;
    EXPECT_EQ(PageText(*host_), c.page);
    EXPECT_EQ(bridge_->ChannelCount(), 0u);
  }
}

TEST_F(ChannelTest, AsksEveryNthMessageAndForLargeOnes) {
  Made m = Make(1);
  // Forty 1-byte values: seq 16 and 32 ask by count. Value 41 holds kAskBytes+2 bytes, reaching
  // kAskBytes since the last ask, so it asks; value 42 adds 1 message and 1 byte, so it does not.
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(m.end->SendJSON("1").ok());
  ASSERT_TRUE(m.end->SendJSON("\"" + std::string(ChannelEnd::kAskBytes, 'a') + "\"").ok());
  ASSERT_TRUE(m.end->SendJSON("2").ok());
  host_->RunUntilIdle();
  std::vector<int64_t> asking;
  auto messages = PageMessages(*host_);
  ASSERT_EQ(messages.size(), 42u);
  for (size_t i = 0; i < messages.size(); ++i)
    if (messages[i].contains("a")) asking.push_back(static_cast<int64_t>(i + 1));
  EXPECT_EQ(asking, (std::vector<int64_t>{16, 32, 41}));
  EXPECT_NE(PageText(*host_).find(R"({"t":"chan","c":1,"k":"k","a":1,"p":1})"), std::string::npos);

  // n=16 answers only the ask at seq 16, whose sent total is 16 one-byte values; the asks at 32
  // and 41 stay.
  Send(R"({"t":"chan-ack","c":1,"k":"k","n":16})");
  EXPECT_EQ(m.end->AsksForTest(), 2u);
  EXPECT_EQ(m.end->TakenForTest(), 16);
  Send(R"({"t":"chan-ack","c":1,"k":"k","n":1000})");  // more than any ask: all are answered
  EXPECT_EQ(m.end->AsksForTest(), 0u);
  // The last ask was value 41, so taken is 40 + kAskBytes + 2; value 42 was never asked about and
  // is not counted.
  EXPECT_EQ(m.end->TakenForTest(), 40 + ChannelEnd::kAskBytes + 2);
}

TEST_F(ChannelTest, ASenderWaitsForTheConfirmationItAskedFor) {
  Made m = Make(1);
  std::atomic<int64_t> sent{0};
  std::thread sender([&] {
    // Value 64 makes seq minus confirmed reach kMaxUnconfirmedMessages, so it asks and the 65th
    // Send waits.
    for (int i = 0; i < ChannelEnd::kMaxUnconfirmedMessages + 1; ++i)
      if (m.end->SendJSON("0").ok()) ++sent;
  });
  ASSERT_TRUE(RunUntil([&] { return sent == ChannelEnd::kMaxUnconfirmedMessages; }));
  host_->RunUntilIdle();
  auto messages = PageMessages(*host_);
  // The message that filled the window asked; nothing more goes out until it is confirmed.
  ASSERT_EQ(messages.size(), static_cast<size_t>(ChannelEnd::kMaxUnconfirmedMessages));
  EXPECT_TRUE(messages.back().contains("a"));
  EXPECT_EQ(sent, ChannelEnd::kMaxUnconfirmedMessages);
  Send(R"({"t":"chan-ack","c":1,"k":"k","n":64})");
  sender.join();
  EXPECT_EQ(sent, ChannelEnd::kMaxUnconfirmedMessages + 1);
}

TEST_F(ChannelTest, AnotherPagesTokenIsIgnored) {
  Made m = Make(2);
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(m.end->SendJSON("0").ok());
  // A wrong token, then a wrong id: FindChannel matches neither, so the one ask at seq 16 remains.
  Send(R"({"t":"chan-ack","c":2,"k":"old","n":16})");
  Send(R"({"t":"chan-ack","c":9,"k":"k","n":16})");
  EXPECT_EQ(m.end->AsksForTest(), 1u);
  // A registered id with another token is ignored outright, not kept as an early close.
  Send(R"({"t":"chan-close","c":2,"k":"old"})");
  EXPECT_FALSE(m.end->Closed());
  EXPECT_FALSE(m.ctx->Done());
  EXPECT_EQ(bridge_->FindChannel(2, "old"), nullptr);
  EXPECT_EQ(bridge_->FindChannel(2, "k"), m.end);

  // Close(kPage) cancels the context, whose watch closes the end again and removes it from the
  // window; neither reason sends an end message.
  Send(R"({"t":"chan-close","c":2,"k":"k"})");
  EXPECT_TRUE(m.end->Closed());
  EXPECT_TRUE(m.ctx->Done());  // the page's close cancels the call
  EXPECT_EQ(bridge_->ChannelCount(), 0u);
  EXPECT_EQ(m.end->SendJSON("0").Err().Text(), ChannelClosedError().Text());
  host_->RunUntilIdle();
  EXPECT_EQ(PageText(*host_).find("end"), std::string::npos);  // the page closed it: no end message
}

TEST_F(ChannelTest, ThePageClosingItsEndCancelsTheCall) {
  Send(R"({"t":"call","id":1,"k":"k","m":"Stream.Forever","a":[5]})");
  // Waiting for the first value makes sure the channel is registered before the close arrives.
  ASSERT_TRUE(RunUntil([&] { return !host_->Scripts().empty(); }));
  Send(R"({"t":"chan-close","c":5,"k":"k"})");
  ASSERT_TRUE(RunUntilReply());
  EXPECT_TRUE(stream_.cancelled_when_refused);
  EXPECT_EQ(stream_.refusal, "wisp: the channel is closed");
  std::string page = PageText(*host_);
  EXPECT_EQ(page.find("end"), std::string::npos);
  EXPECT_NE(page.find(R"({"t":"reply","id":1,"k":"k","ok":false,"e":"wisp: the channel is closed"})"),
            std::string::npos);
}

TEST_F(ChannelTest, ACloseBeforeTheCallMeansItStartsCancelled) {
  struct Case {
    const char* close;
    const char* reply;
  } cases[] = {
      {R"({"t":"chan-close","c":1,"k":"k"})", R"({"t":"reply","id":1,"k":"k","ok":true,"v":true})"},
      {R"({"t":"chan-close","c":1,"k":"old"})", R"({"t":"reply","id":1,"k":"k","ok":true,"v":false})"},
      {R"({"t":"chan-close","c":2,"k":"k"})", R"({"t":"reply","id":1,"k":"k","ok":true,"v":false})"},
  };
  // Each close finds no channel and is kept as early; only the first matches the call's id and
  // token, so only it starts the call cancelled.
  for (const Case& c : cases) {
    Fresh();
    Send(c.close);
    EXPECT_EQ(bridge_->ClosedEarlyCount(), 1u);
    Send(R"({"t":"call","id":1,"k":"k","m":"Stream.StartedCancelled","a":[1]})");
    ASSERT_TRUE(RunUntilReply());
    EXPECT_NE(PageText(*host_).find(c.reply), std::string::npos) << c.close << " gave " << PageText(*host_);
  }
}

TEST_F(ChannelTest, EarlyClosesAreBoundedAndForgottenWithThePage) {
  // Ids go in order and are dropped once the table is full, so ids 1..kMaxClosedEarly are kept;
  // the test needs that limit to lie between 1000 and 1499.
  for (int64_t i = 1; i <= 2000; ++i) bridge_->PageClosedChannel(i, "k");
  EXPECT_EQ(bridge_->ClosedEarlyCount(), Bridge::kMaxClosedEarly);
  Made beyond = Make(1500);  // its close was dropped
  EXPECT_FALSE(beyond.end->Closed());
  Made within = Make(1000);
  EXPECT_TRUE(within.end->Closed());
  EXPECT_TRUE(within.ctx->Done());
  // A new page forgets early closes along with its channels.
  bridge_->ResetPage(nullptr, nullptr, nullptr);
  EXPECT_EQ(bridge_->ClosedEarlyCount(), 0u);
}

TEST_F(ChannelTest, ANewPageClosesChannelsAndFreesABlockedSender) {
  // With no acknowledgements the method blocks on the 65th value until the page reset cancels its
  // context and closes the end.
  Send(R"({"t":"call","id":1,"k":"k","m":"Stream.Forever","a":[1]})");
  // Never confirmed: the method waits with the window full.
  ASSERT_TRUE(RunUntil([&] { return PageMessages(*host_).size() == ChannelEnd::kMaxUnconfirmedMessages; }));
  EXPECT_EQ(bridge_->ChannelCount(), 1u);
  bridge_->ResetPage(nullptr, nullptr, nullptr);
  ASSERT_TRUE(RunUntil([&] { return stream_.ended.load(); }));
  EXPECT_EQ(stream_.refusal, "wisp: the channel is closed");
  EXPECT_TRUE(stream_.cancelled_when_refused);
  EXPECT_EQ(bridge_->ChannelCount(), 0u);
  // Neither the end nor the reply reach the new page.
  for (int i = 0; i < 4; ++i) host_->Step();
  host_->RunUntilIdle();
  EXPECT_EQ(PageMessages(*host_).size(), static_cast<size_t>(ChannelEnd::kMaxUnconfirmedMessages));
  // A channel of a call that arrived for the old page never registers.
  Made stale{NewChannel(bridge_, nullptr, Context::Background(), nullptr, 3, "k"), nullptr};
  EXPECT_TRUE(stale.end->Closed());
  EXPECT_EQ(bridge_->ChannelCount(), 0u);
}

TEST_F(ChannelTest, ManySendersAndTheAcknowledgingPage) {
  constexpr int64_t kThreads = 4, kEach = 300;
  // Channel 7, 4 threads of 300 values each: values t*300+i give 1200 distinct numbers, 0 to 1199.
  Send(R"({"t":"call","id":1,"k":"k","m":"Stream.Many","a":[7,4,300]})");
  // The page: takes values in order, confirms those that ask, on the UI thread.
  std::set<int64_t> values;
  size_t seen = 0;
  int64_t taken = 0;
  bool ended = false, replied = false;
  ASSERT_TRUE(RunUntil([&] {
    auto messages = PageMessages(*host_);
    // Every call reparses all scripts, so `seen` skips messages already taken.
    for (; seen < messages.size(); ++seen) {
      const json::Value& m = messages[seen];
      if (m["t"] == "reply") {
        replied = true;
        EXPECT_TRUE(m["ok"].get<bool>()) << m.dump();
        continue;
      }
      EXPECT_FALSE(ended) << "a value after the end";
      if (m.contains("end")) {
        ended = true;
        continue;
      }
      ++taken;
      values.insert(m["p"].get<int64_t>());
      // Acknowledges the running count of taken values, which matches the sender's numbering
      // because sends on one channel are serialised.
      if (m.contains("a")) Send(R"({"t":"chan-ack","c":7,"k":"k","n":)" + std::to_string(taken) + "}");
    }
    return replied;
  }));
  EXPECT_TRUE(ended);
  EXPECT_EQ(taken, kThreads * kEach);
  // 1200 distinct values prove none were lost or repeated.
  EXPECT_EQ(values.size(), static_cast<size_t>(kThreads * kEach));
}

TEST(ChannelBinding, AChannelInsideAValueIsRefused) {
  HoldsInside h;
  ServiceRegistry reg;
  // Binding checks every parameter type and refuses a record that holds a Channel with a message
  // naming the service, method, parameter and type.
  Status s = reg.Bind("", DescribeService(&h), false);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.Err().Text(), "wisp: HoldsInside.Take: parameter 1: type Holder holds a Channel, which can only be a parameter");
  EXPECT_TRUE(HasChannel(DescribeType<Holder>()));
  EXPECT_FALSE(HasChannel(DescribeType<std::vector<int64_t>>()));
}

}  // namespace
}  // namespace wisp
