#pragma once
// Channels: a bound method streams many values to the page during one call.
//
// The page makes an end with `wisp.channel()` and passes it as an argument;
// the method receives a Channel<T> in that parameter's place and sends values
// through it. The stream ends when the method returns (every end of the call
// is closed and the end message sent), when the page closes its end (the
// call's context is cancelled, so the method sees it), or when the call's
// context is done for another reason (the page was left, the window closed,
// the page cancelled the call).
//
//   class Feed {
//    public:
//     Status Watch(const ContextPtr& ctx, Channel<Tick> ticks) {
//       while (!ctx->Done()) WISP_TRY(ticks.Send(NextTick()));
//       return {};
//     }
//   };
//   WISP_SERVICE(Feed, Watch)
//
// Flow control. Send waits while the page has not confirmed taking what was
// sent before: more than kMaxUnconfirmedMessages messages or more than
// kMaxUnconfirmedBytes bytes of value JSON. The page confirms only messages
// that ask for it ("a":1), so a message asks when kAskEvery messages or
// kAskBytes bytes were sent since the last one that asked, and always when
// it fills the window: the message that makes Send wait next is the one
// whose confirmation frees it, so a sender can never wait for a confirmation
// nobody asked for. A waiting sender wakes on every confirmation and on the
// close, which the call's context ending brings about: it never waits past
// its call.
//
// A page that confirms what it never took only defeats its own flow control:
// the values still go to it no faster than the method makes them.
//
// Threads: Send from any thread (senders of one channel are serialised, so
// the page numbers values in the order they were numbered here); Ack and the
// page's close arrive on the UI thread through the Bridge.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "base/context.h"
#include "base/result.h"
#include "core/bridge/codec.h"
#include "core/bridge/service.h"

namespace wisp {

class Bridge;

// Why a channel end was closed.
enum class CloseReason {
  kNative = 0,   // the method's side ended the stream: the page gets the end message
  kPage = 1,     // the page closed its end: the call is cancelled
  kContext = 2,  // the call's streaming context is done
};

// The error of sending on a closed channel.
Error ChannelClosedError();

// The native end of one channel argument of one call.
class ChannelEnd : public std::enable_shared_from_this<ChannelEnd> {
 public:
  static constexpr int64_t kAskEvery = 16;
  // A quarter of the byte window: large values are confirmed a few at a
  // time, so a sender refills the window in bursts that travel to the page
  // in one evaluation instead of one value each (every large evaluation
  // costs the engine a fresh shared-memory mapping in both processes).
  static constexpr int64_t kAskBytes = 1024 * 1024;
  static constexpr int64_t kMaxUnconfirmedMessages = 64;
  // Large values are bound by the round trip of a confirmation, not by the
  // engine, while less than a few tens of milliseconds of them are on the
  // way: 4 MiB is that much at the engine's rate, and still a bound on what
  // one channel has outstanding.
  static constexpr int64_t kMaxUnconfirmedBytes = 4 * 1024 * 1024;

  ChannelEnd(std::weak_ptr<Bridge> w, int64_t id, std::string token, ContextPtr ctx, CancelFunc cancel,
             uint64_t generation);

  int64_t ID() const { return id_; }
  const std::string& Token() const { return token_; }

  // Sends one value's JSON (flow control above); ChannelClosedError once the
  // end is closed, also when it closes while the sender waits. Any thread.
  Status SendJSON(std::string value_json);

  // The page confirmed taking `n` messages. Any thread.
  void Ack(int64_t n);
  // Closes the end, once (see CloseReason). Any thread; never with the
  // window's lock held.
  void Close(CloseReason reason);
  bool Closed() const;

  // For tests: outstanding acknowledgement requests and confirmed amounts.
  size_t AsksForTest() const;
  int64_t TakenForTest() const;

 private:
  friend std::shared_ptr<ChannelEnd> NewChannel(std::weak_ptr<Bridge>, const ContextPtr&, const ContextPtr&,
                                                CancelFunc, int64_t, const std::string&);
  bool Full() const;  // mu_ held

  const std::weak_ptr<Bridge> w_;
  const int64_t id_;
  const std::string token_;
  const ContextPtr ctx_;
  const CancelFunc cancel_;
  const uint64_t generation_;  // the page generation of the call: values die with that page
  const std::string head_;     // {"t":"chan","c":id,"k":"token","p":
  const std::string ack_head_; // the same with ,"a":1 before ,"p":

  mutable std::mutex mu_;
  std::condition_variable cond_;
  bool closed_ = false;
  CancelFunc stop_;  // unregisters the watch on ctx_
  int64_t seq_ = 0;
  int64_t sent_ = 0;
  int64_t taken_ = 0;
  int64_t taken_seq_ = 0;  // messages confirmed (the seq of the last confirmed ask)
  int64_t asked_ = 0;
  int64_t asked_sent_ = 0;  // `sent` when the last ask went out
  struct Ask {
    int64_t seq;
    int64_t sent;
  };
  std::deque<Ask> asks_;
};

// Makes the native end of channel `id` for a call of page `token`: registers
// it with the window while `page_ctx` is still the window's page (else it
// starts closed), honours a close the page sent before the call got here, and
// closes it when `ctx` (the call's streaming context) is done. `cancel`
// cancels `ctx`. A null window gives an end that is closed at once.
std::shared_ptr<ChannelEnd> NewChannel(std::weak_ptr<Bridge> window, const ContextPtr& page_ctx,
                                       const ContextPtr& ctx, CancelFunc cancel, int64_t id, const std::string& token);

// The channel parameter of a bound method, carrying values of T to the page.
// Copies share the one end.
template <class T>
class Channel {
 public:
  static constexpr bool kIsChannel = true;
  using ValueType = T;

  Channel() = default;

  // Encodes `value` and sends it (see the flow control above); waits while
  // the page is behind. Fails with the encoder's error, or with
  // ChannelClosedError once the stream is over. Any thread.
  Status Send(const T& value) const {
    if (!end_) return ChannelClosedError();
    auto text = EncodeText(value);
    if (!text.ok()) return std::move(text).TakeError();
    return end_->SendJSON(std::move(text).TakeValue());
  }
  bool Closed() const { return !end_ || end_->Closed(); }
  int64_t Number() const { return end_ ? end_->ID() : 0; }

  // The binder's hook: attaches the native end of channel `n` of this call.
  static Status Open(const CallScope& scope, int64_t n, Channel& out) {
    std::shared_ptr<ChannelEnd> end = NewChannel(scope.bridge, scope.page_ctx, scope.ctx, scope.cancel, n, scope.token);
    if (scope.channels) scope.channels->push_back(end);
    out.end_ = std::move(end);
    return {};
  }

  // For tests and the window's own use.
  const std::shared_ptr<ChannelEnd>& End() const { return end_; }

 private:
  std::shared_ptr<ChannelEnd> end_;
};

// A channel has no JSON form of its own; describing it lets binding refuse a
// channel held inside a value with its usual text.
template <class T>
struct Codec<Channel<T>> {
  static const TypeDesc& Describe() { return internal::ChannelDesc<Channel<T>>::Get(); }
  static Status Decode(const json::Value&, Channel<T>&) { return Error("wisp: a Channel can only be a parameter"); }
  static Status Encode(const Channel<T>&, json::Value&) { return Error("wisp: a Channel can only be a parameter"); }
};

}  // namespace wisp
