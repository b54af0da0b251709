#include "core/bridge/bridge.h"

#include <utility>

#include "base/json.h"
#include "base/random.h"
#include "core/bridge/channel.h"
#include "core/bridge/codec.h"
#include "core/bridge/service.h"

namespace wisp {
namespace {

const char kCallerKey = 0;
const char kPageKey = 0;
const char kWindowCommandsKey = 0;
const char kGenerationKey = 0;

// Calls skip the general decoding: they are most of the traffic.
constexpr std::string_view kCallPrefix = R"({"t":"call",)";
static_assert(kCallPrefix.size() == 12);

// The fields a page message may carry; each kind uses a few.
struct PageMessage {
  std::string t;
  double x = 0, y = 0;
  int64_t c = 0;
  std::string k;
  int64_t id = 0;
  int64_t n = 0;
  std::string v;
  double w = 0, h = 0, sw = 0, sh = 0;
  std::string l, lt, i, m, s;
  bool e = false;
};
WISP_RECORD(PageMessage, (t, "t"), (x, "x"), (y, "y"), (c, "c"), (k, "k"), (id, "id"), (n, "n"), (v, "v"), (w, "w"),
            (h, "h"), (sw, "sw"), (sh, "sh"), (l, "l"), (lt, "lt"), (i, "i"), (m, "m"), (s, "s"), (e, "e"))

// The kind of a page message, read from its first member without parsing:
// the runtime always writes "t" first, in compact form. Empty when the text
// does not start that way.
std::string_view KindOf(std::string_view text) {
  constexpr std::string_view kHead = R"({"t":")";
  if (text.substr(0, kHead.size()) != kHead) return {};
  std::string_view rest = text.substr(kHead.size());
  size_t end = rest.find('"');
  if (end == std::string_view::npos || end > 16) return {};
  return rest.substr(0, end);
}

// Compares without an early exit, so the time taken tells nothing of how much
// of a guessed secret was right.
bool SameSecret(std::string_view got, std::string_view secret) {
  if (got.size() != secret.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < secret.size(); ++i) diff |= static_cast<unsigned char>(got[i] ^ secret[i]);
  return diff == 0;
}

// The queue to check the UI thread against: the host's, while there is one.
[[maybe_unused]] UIQueue* QueueOf(const std::weak_ptr<BridgeHost>& weak) {
  auto host = weak.lock();
  return host ? &host->Queue() : nullptr;
}

}  // namespace

const void* CallerKey() { return &kCallerKey; }
const void* PageKey() { return &kPageKey; }
const void* WindowCommandsKey() { return &kWindowCommandsKey; }

size_t PageMessageLimit(std::string_view kind) {
  static constexpr std::string_view kSmall[] = {"cancel",   "chan-ack", "chan-close", "dom-ready",   "drag",
                                                "dblclick", "escape",   "drop",       "theme-color", "content-size"};
  if (kind == "context-menu") return Bridge::kContextMenuMessageLimit;
  for (std::string_view k : kSmall)
    if (kind == k) return Bridge::kSmallMessageLimit;
  return 0;
}

OutMessage EncodeEvent(std::string_view name, std::string payload_json) {
  OutMessage m;
  m.head.reserve(24 + name.size());
  m.head += R"({"t":"event","n":)";
  m.head += json::Quote(name);
  m.head += R"(,"p":)";
  m.value = std::move(payload_json);
  return m;
}

OutMessage EncodeReply(int64_t id, std::string_view token, Result<std::string> value_json) {
  OutMessage m;
  m.head.reserve(64 + token.size());
  m.head += R"({"t":"reply","id":)";
  m.head += std::to_string(id);
  m.head += R"(,"k":)";
  m.head += json::Quote(token);
  if (value_json.ok()) {
    m.head += R"(,"ok":true,"v":)";
    m.value = std::move(value_json).TakeValue();  // a result may be large: moved, never copied
  } else {
    m.head += R"(,"ok":false,"e":)";
    m.value = json::Quote(value_json.Err().Text());
  }
  return m;
}

Result<std::shared_ptr<Bridge>> Bridge::Create(std::weak_ptr<BridgeHost> host, BridgeOptions options) {
  std::string secret = WISP_TRY(RandomBase32(kSecretLength));
  return std::shared_ptr<Bridge>(new Bridge(std::move(host), options, std::move(secret)));
}

Bridge::Bridge(std::weak_ptr<BridgeHost> host, BridgeOptions options, std::string secret)
    : host_(std::move(host)),
      options_(options),
      registry_(options.registry ? *options.registry : Services()),
      secret_(std::move(secret)),
      eval_timeout_ns_(options.eval_timeout.count()) {}

void Bridge::SetEvalTimeout(std::chrono::nanoseconds timeout) { eval_timeout_ns_ = timeout.count(); }

std::chrono::nanoseconds Bridge::EvalTimeout() const { return std::chrono::nanoseconds(eval_timeout_ns_.load()); }

uint64_t Bridge::PageGeneration() const {
  std::lock_guard lock(out_mu_);
  return generation_;
}

void Bridge::SetTrusted(bool trusted) {
  std::lock_guard lock(mu_);
  trusted_ = trusted;
}

bool Bridge::Trusted() const {
  std::lock_guard lock(mu_);
  return trusted_;
}

ContextPtr Bridge::PageContext() const {
  std::lock_guard lock(mu_);
  return page_ctx_;
}

void Bridge::ResetPage(std::shared_ptr<void> caller, std::shared_ptr<void> page, std::shared_ptr<void> window_commands) {
  WISP_DCHECK_ON_UI_THREAD(QueueOf(host_));
  uint64_t generation;
  {
    // What is still queued was meant for the page that is over. The
    // generation made with the window has no page yet: events sent before
    // the first page arrives wait for it.
    std::lock_guard lock(out_mu_);
    bool first_page = generation_ <= 1;
    generation = ++generation_;
    outbox_.clear();
    if (first_page) {
      for (auto& m : held_) m.generation = generation;
    } else {
      held_.clear();
    }
    dom_ready_ = false;
  }
  ContextPtr ctx = Context::WithValue(Context::Background(), CallerKey(), std::move(caller));
  ctx = Context::WithValue(ctx, PageKey(), std::move(page));
  ctx = Context::WithValue(ctx, WindowCommandsKey(), std::move(window_commands));
  ctx = Context::WithValue(ctx, &kGenerationKey, std::make_shared<uint64_t>(generation));
  auto [page_ctx, cancel] = Context::WithCancel(ctx);
  CancelFunc previous;
  std::unordered_map<int64_t, std::shared_ptr<ChannelEnd>> channels;
  {
    std::lock_guard lock(mu_);
    previous = std::move(page_cancel_);
    page_ctx_ = page_ctx;
    page_cancel_ = cancel;
    cancels_.clear();
    ran_.clear();
    canceled_early_.clear();
    channels.swap(channels_);
    closed_early_.clear();
  }
  // Outside the lock: cancelling runs the calls' own callbacks (whose
  // replies now find their generation over), and with them the watches that
  // close the old page's channel ends and wake their senders.
  if (previous) previous();
}

uint64_t GenerationOf(const ContextPtr& page_ctx) {
  if (!page_ctx) return 0;
  auto generation = page_ctx->ValueAs<uint64_t>(&kGenerationKey);
  return generation ? *generation : 0;
}

void Bridge::HandleMessage(std::string_view text) {
  WISP_DCHECK_ON_UI_THREAD(QueueOf(host_));
  if (options_.untrusted && text.size() > kUntrustedMessageLimit) return;
  if (secret_.empty() || text.size() < secret_.size() || !SameSecret(text.substr(0, secret_.size()), secret_)) return;
  std::string_view rest = text.substr(secret_.size());

  if (rest.size() > kCallPrefix.size() && rest.substr(0, kCallPrefix.size()) == kCallPrefix) {
    ContextPtr page_ctx;
    bool trusted;
    {
      std::lock_guard lock(mu_);
      page_ctx = page_ctx_;
      trusted = trusted_;
    }
    if (options_.untrusted) {
      // Refused at once, on this thread: no worker for a page that may not call.
      HandleCall(page_ctx, rest, trusted);
      return;
    }
    SpawnCall(std::move(page_ctx), std::string(rest), trusted);
    return;
  }
  HandlePageMessage(rest);
}

void Bridge::HandlePageMessage(std::string_view json_text) {
  // Measured before anything is parsed (see the limits in bridge.h).
  size_t limit = PageMessageLimit(KindOf(json_text));
  if (limit == 0 || json_text.size() > limit) return;
  auto parsed = json::Parse(json_text);
  if (!parsed.ok()) return;
  PageMessage msg;
  if (!parsed->is_object() || !Decode(*parsed, msg).ok()) return;
  auto host = host_.lock();
  if (!host) return;

  const std::string& t = msg.t;
  if (t == "cancel") {
    CancelCall(msg.id, msg.k);
  } else if (t == "dom-ready") {
    DOMReadyReceived();
  } else if (t == "drag") {
    if (!options_.untrusted) host->StartDrag();
  } else if (t == "dblclick") {
    if (!options_.untrusted) host->TitleBarDoubleClicked();
  } else if (t == "escape") {
    host->EscapePressed();
  } else if (t == "context-menu") {
    host->ContextMenu(ContextMenuTarget{msg.x, msg.y, msg.e, msg.s, msg.l, msg.lt, msg.i, msg.m});
  } else if (t == "drop") {
    host->FilesDropped(msg.x, msg.y);
  } else if (t == "theme-color") {
    host->ThemeColor(msg.v);
  } else if (t == "content-size") {
    host->ContentSize(msg.w, msg.h, msg.sw, msg.sh);
  } else if (t == "chan-ack") {
    ChannelAcked(msg.c, msg.k, msg.n);
  } else if (t == "chan-close") {
    PageClosedChannel(msg.c, msg.k);
  }
  // Any other kind (including a call that missed the fast path) is ignored.
}

void Bridge::DOMReadyReceived() {
  auto host = host_.lock();
  if (!host) return;
  {
    std::lock_guard lock(out_mu_);
    dom_ready_ = true;
    while (!held_.empty()) {
      outbox_.push_back(std::move(held_.front()));
      held_.pop_front();
    }
  }
  host->SendReadyEvents(*this);
  Flush();
  bool first = !ready_shown_;
  ready_shown_ = true;
  host->DOMReady(first);
}

void Bridge::SendEvent(std::string_view name, std::string payload_json, bool hold) {
  Enqueue(hold, EncodeEvent(name, std::move(payload_json)));
}

void Bridge::Enqueue(bool hold, OutMessage message) {
  auto host = host_.lock();
  if (!host || host->ShowsContent()) return;
  bool post = false;
  {
    std::lock_guard lock(out_mu_);
    if (message.generation == 0) message.generation = generation_;
    if (message.generation != generation_) return;  // its page is gone
    if (!hold || dom_ready_) {
      outbox_.push_back(std::move(message));
      if (!flushing_) {
        flushing_ = true;
        post = true;
      }
    } else {
      if (held_.size() >= kMaxHeld) held_.pop_front();
      held_.push_back(std::move(message));
    }
  }
  if (post) {
    std::weak_ptr<Bridge> weak = weak_from_this();
    bool accepted = host->Queue().Post([weak] {
      if (auto self = weak.lock()) self->Flush();
    });
    if (!accepted) {
      // The queue is shut: nothing will flush, and nothing may be sent any more.
      std::lock_guard lock(out_mu_);
      outbox_.clear();
      flushing_ = false;
    }
  }
}

void Bridge::Flush() {
  WISP_DCHECK_ON_UI_THREAD(QueueOf(host_));
  std::vector<OutMessage> batch;
  {
    std::lock_guard lock(out_mu_);
    batch.swap(outbox_);
    flushing_ = false;
  }
  auto host = host_.lock();
  if (batch.empty() || !host || !host->HasWebView()) return;
  size_t size = 20;
  for (const auto& m : batch) size += m.head.size() + m.value.size() + m.tail.size() + 1;
  std::string script;
  script.reserve(size);
  script += "__wisp.receive([";
  for (size_t i = 0; i < batch.size(); ++i) {
    if (i) script += ',';
    script += batch[i].head;
    script += batch[i].value;
    script += batch[i].tail;
  }
  script += "])";
  host->EvalScript(script);
}

}  // namespace wisp
