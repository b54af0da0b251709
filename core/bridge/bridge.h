#pragma once
// Bridge: one window's end of the page conversation.
//
// It owns the window's message secret, checks and routes every page message
// (calls leave at once for a worker thread of their own), keeps the calls that
// the page may cancel, and batches everything bound for the page into one
// `__wisp.receive([...])` evaluation per UI-thread task. Events wait until the
// page reports "dom-ready"; replies never wait. It also evaluates page script
// with a result.
//
// The window reaches it through a BridgeHost it implements: the UI-thread queue
// (a UIQueue), the web view, and the window's reactions to page messages. The
// bridge holds the host weakly, so a call that outlives its window finds
// nothing to answer.
//
// Threads: HandleMessage, Flush and ResetPage on the UI thread (where the web
// view delivers messages); SendEvent, SetTrusted and Eval from any thread.
// This header does not bring in the JSON layer.
//
// Size limits on page messages. Every message is checked before any of it is
// parsed, on the UI thread, so a page cannot hold that thread with one large
// message. Counted after the secret:
//   "context-menu"                       16 KiB (the runtime shortens or leaves
//                                        out the texts so a real one fits)
//   every other kind but "call"          256 bytes
//   any unlisted kind                    dropped unread
//   "call"                               no size check here: calls leave the UI
//                                        thread at once, and their arguments
//                                        are checked by the method's own decoding
// A window opened as untrusted drops any message, calls included, over 4096 bytes.
//
// Page generations. Each ResetPage starts a new generation; replies and
// events belong to the generation they were made for (a reply to that of the
// page that made the call) and are dropped once it is over, so nothing meant
// for one page ever reaches the next one, however late it comes.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/context.h"
#include "base/result.h"
#include "base/task.h"
#include "base/ui_queue.h"

namespace wisp {

class ServiceRegistry;
class Bridge;
class ChannelEnd;

// Keys of the values every call context carries: the calling window, its page,
// and the window commands of the internal "wisp:window" service.
const void* CallerKey();
const void* PageKey();
const void* WindowCommandsKey();

// What a right click was on, as the page tells it.
struct ContextMenuTarget {
  double x = 0, y = 0;
  bool editable = false;
  std::string selection, link, link_text, image, media;
};

class BridgeHost {
 public:
  virtual ~BridgeHost() = default;

  // The UI-thread queue: flushes are posted to it, evaluations hop onto it and
  // wait with it. Outlives the host. Any thread.
  virtual UIQueue& Queue() = 0;
  // The window still has its native window (and web view).
  virtual bool HasWebView() const = 0;
  // The window shows native content instead of a page: nothing is ever sent.
  virtual bool ShowsContent() const { return false; }
  // Evaluates script in the page, without a result. UI thread.
  virtual void EvalScript(const std::string& script) = 0;

  // Reactions to page messages. UI thread.
  virtual void StartDrag() {}
  virtual void TitleBarDoubleClicked() {}
  virtual void EscapePressed() {}
  virtual void ContextMenu(const ContextMenuTarget& target) {}
  virtual void FilesDropped(double x, double y) {}
  virtual void ThemeColor(const std::string& value) {}
  virtual void ContentSize(double w, double h, double sw, double sh) {}
  // At "dom-ready", after the held events moved out: send the title-bar, locale
  // and (when inactive) window-active events through `bridge`.
  virtual void SendReadyEvents(Bridge& bridge) {}
  // After the flush of "dom-ready"; `first` only the first time for this window.
  virtual void DOMReady(bool first) {}

  // Evaluation with a result (see Bridge::Eval).
  virtual bool LoopStopped() const { return false; }
  // Calls an async function body in the page; `done` gets its JSON text or the
  // engine's error, on the UI thread.
  virtual void CallAsyncFunction(const std::string& body, std::function<void(Result<std::string>)> done) = 0;
  // Runs `fn` when the window closes; the returned function unregisters it.
  virtual std::function<void()> OnClosed(std::function<void()> fn) = 0;
};

// One message bound for the page: the JSON text up to the value, the value's
// own JSON (made once, never copied again), and the closing text.
struct OutMessage {
  std::string head;
  std::string value;
  std::string_view tail = "}";
  // The page generation it is for; 0: the current one when it is queued.
  uint64_t generation = 0;
};

OutMessage EncodeEvent(std::string_view name, std::string payload_json);
// `value_json` is the JSON of the result; on failure the error's text is sent.
OutMessage EncodeReply(int64_t id, std::string_view token, Result<std::string> value_json);

struct BridgeOptions {
  int64_t window_id = 0;
  bool untrusted = false;  // pages opened as untrusted: no calls, no drags, small messages only
  ServiceRegistry* registry = nullptr;  // the process-wide one when null
  // How long Eval waits for the page before it gives up.
  std::chrono::nanoseconds eval_timeout = std::chrono::seconds(5);
};

// The most a page message of `kind` may measure after the secret; 0 for a
// kind the page never sends (see the limits above). Calls are not listed.
size_t PageMessageLimit(std::string_view kind);
// The page generation a page context was made for; 0 for none.
uint64_t GenerationOf(const ContextPtr& page_ctx);

class Bridge : public std::enable_shared_from_this<Bridge> {
 public:
  static constexpr size_t kMaxHeld = 1024;
  static constexpr size_t kMaxCancels = 1024;
  static constexpr size_t kMaxClosedEarly = 1024;
  static constexpr size_t kUntrustedMessageLimit = 4096;
  static constexpr size_t kContextMenuMessageLimit = 16 * 1024;
  static constexpr size_t kSmallMessageLimit = 256;
  static constexpr size_t kSecretLength = 26;

  // Makes the window's secret; fails only when the system's random source does.
  static Result<std::shared_ptr<Bridge>> Create(std::weak_ptr<BridgeHost> host, BridgeOptions options);

  const std::string& Secret() const { return secret_; }
  int64_t WindowID() const { return options_.window_id; }
  bool Untrusted() const { return options_.untrusted; }

  // Whether the current page's origin may call native methods (decided on
  // every navigation). Any thread.
  void SetTrusted(bool trusted);
  bool Trusted() const;

  // A new page: a fresh page context carrying `caller`, `page` and the window
  // commands, the previous one cancelled, the call tables emptied, and
  // "dom-ready" awaited again.
  void ResetPage(std::shared_ptr<void> caller, std::shared_ptr<void> page, std::shared_ptr<void> window_commands);
  ContextPtr PageContext() const;
  // The current page generation (see above); it starts at 1 with the first
  // ResetPage.
  uint64_t PageGeneration() const;

  // One text message from the page. UI thread.
  void HandleMessage(std::string_view text);

  // Queues an event (held until "dom-ready" when `hold`). Any thread.
  void SendEvent(std::string_view name, std::string payload_json, bool hold = true);
  void Enqueue(bool hold, OutMessage message);
  // Sends everything queued as one script. UI thread.
  void Flush();

  // Evaluates `script` in the page and gives the JSON of its value. Any thread
  // but must not block the UI thread's own task that would deliver the answer.
  // A page that does not answer within the evaluation timeout (a page can
  // break its own promises) fails it with "wisp: the page did not answer
  // within ...".
  Result<std::string> Eval(const ContextPtr& ctx, std::string script);
  void SetEvalTimeout(std::chrono::nanoseconds timeout);
  std::chrono::nanoseconds EvalTimeout() const;

  // Call bookkeeping for cancellation (exposed for the window and for tests).
  void AddCancel(int64_t id, const std::string& token, CancelFunc cancel);
  void RemoveCancel(int64_t id, const std::string& token);
  void CancelCall(int64_t id, const std::string& token);
  size_t EarlyCancelCount() const;

  // Channel ends of the current page's calls (see channel.h), keyed by the
  // page's channel number. Any thread.
  enum class ChannelRegistration {
    kRegistered,   // in the table
    kClosedEarly,  // in the table, and the page had already closed it
    kStale,        // the call's page is over: not registered
  };
  // Registers `end` while `page_ctx` is still the current page context.
  ChannelRegistration RegisterChannel(const ContextPtr& page_ctx, const std::shared_ptr<ChannelEnd>& end);
  // Removes `end` if it is still the one registered under its number.
  void RemoveChannel(const ChannelEnd* end);
  // The registered end of channel `id` when `token` is its page's; else null.
  std::shared_ptr<ChannelEnd> FindChannel(int64_t id, const std::string& token) const;
  // "chan-ack" and "chan-close" from the page: acknowledgements for unknown
  // numbers or another page's token are ignored; a close before its channel
  // registers is remembered (at most kMaxClosedEarly) and honoured then.
  void ChannelAcked(int64_t id, const std::string& token, int64_t n);
  void PageClosedChannel(int64_t id, const std::string& token);
  size_t ChannelCount() const;
  size_t ClosedEarlyCount() const;

  // Decodes one call message (the secret already removed), runs it and queues
  // the reply for the generation `page_ctx` belongs to (the current one when
  // it is null). Runs on the thread it is called on.
  void HandleCall(const ContextPtr& page_ctx, std::string_view message, bool trusted);

 private:
  Bridge(std::weak_ptr<BridgeHost> host, BridgeOptions options, std::string secret);
  void SpawnCall(ContextPtr page_ctx, std::string message, bool trusted);
  void HandlePageMessage(std::string_view json_text);
  void DOMReadyReceived();

  const std::weak_ptr<BridgeHost> host_;
  const BridgeOptions options_;
  ServiceRegistry& registry_;
  const std::string secret_;
  std::atomic<int64_t> eval_timeout_ns_;

  mutable std::mutex mu_;  // the window lock of the call bookkeeping; also guards trusted_
  bool trusted_ = false;
  ContextPtr page_ctx_;
  CancelFunc page_cancel_;
  struct CancelEntry {
    std::string token;
    CancelFunc cancel;  // empty: the call has finished
  };
  std::unordered_map<int64_t, CancelEntry> cancels_;
  std::deque<int64_t> ran_;
  std::unordered_map<int64_t, std::string> canceled_early_;
  std::unordered_map<int64_t, std::shared_ptr<ChannelEnd>> channels_;
  std::unordered_map<int64_t, std::string> closed_early_;

  mutable std::mutex out_mu_;
  std::vector<OutMessage> outbox_;
  bool flushing_ = false;
  std::deque<OutMessage> held_;
  bool dom_ready_ = false;
  uint64_t generation_ = 0;
  bool ready_shown_ = false;  // UI thread
};

}  // namespace wisp
