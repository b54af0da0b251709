#include "core/bridge/channel.h"

#include <utility>

#include "base/json.h"
#include "core/bridge/bridge.h"

namespace wisp {
namespace {

std::string HeadOf(int64_t id, const std::string& token, bool ask) {
  std::string head;
  head.reserve(40 + token.size());
  head += R"({"t":"chan","c":)";
  head += std::to_string(id);
  head += R"(,"k":)";
  head += json::Quote(token);
  if (ask) head += R"(,"a":1)";
  head += R"(,"p":)";
  return head;
}

}  // namespace

Error ChannelClosedError() { return Error("wisp: the channel is closed"); }

ChannelEnd::ChannelEnd(std::weak_ptr<Bridge> w, int64_t id, std::string token, ContextPtr ctx, CancelFunc cancel,
                       uint64_t generation)
    : w_(std::move(w)),
      id_(id),
      token_(std::move(token)),
      ctx_(std::move(ctx)),
      cancel_(std::move(cancel)),
      generation_(generation),
      head_(HeadOf(id_, token_, false)),
      ack_head_(HeadOf(id_, token_, true)) {}

std::shared_ptr<ChannelEnd> NewChannel(std::weak_ptr<Bridge> window, const ContextPtr& page_ctx, const ContextPtr& ctx,
                                       CancelFunc cancel, int64_t id, const std::string& token) {
  auto end = std::make_shared<ChannelEnd>(window, id, token, ctx, std::move(cancel), GenerationOf(page_ctx));
  auto bridge = window.lock();
  Bridge::ChannelRegistration registration =
      bridge ? bridge->RegisterChannel(page_ctx, end) : Bridge::ChannelRegistration::kStale;
  bridge.reset();
  if (registration == Bridge::ChannelRegistration::kStale) {
    // Nobody will ever take its values: the call's page is over, or there is
    // no page at all.
    std::lock_guard lock(end->mu_);
    end->closed_ = true;
    return end;
  }

  // The watch is added without `mu_`: on a context that is already done it
  // runs at once, and closing takes `mu_`.
  if (ctx) {
    uint64_t watch = ctx->AddCallback([weak = std::weak_ptr<ChannelEnd>(end)] {
      if (auto e = weak.lock()) e->Close(CloseReason::kContext);
    });
    CancelFunc stop = [ctx, watch] { ctx->RemoveCallback(watch); };
    bool closed;
    {
      std::lock_guard lock(end->mu_);
      closed = end->closed_;
      if (!closed && watch) end->stop_ = stop;
    }
    if (closed && watch) stop();  // closed meanwhile: nothing left to watch for
  }
  if (registration == Bridge::ChannelRegistration::kClosedEarly) end->Close(CloseReason::kPage);
  return end;
}

bool ChannelEnd::Full() const {
  return sent_ - taken_ > kMaxUnconfirmedBytes || seq_ - taken_seq_ >= kMaxUnconfirmedMessages;
}

Status ChannelEnd::SendJSON(std::string value_json) {
  std::unique_lock lock(mu_);
  cond_.wait(lock, [this] { return closed_ || !Full(); });
  if (closed_) return ChannelClosedError();
  ++seq_;
  sent_ += static_cast<int64_t>(value_json.size());
  bool ask = seq_ - asked_ >= kAskEvery || sent_ - asked_sent_ >= kAskBytes || Full();
  OutMessage message;
  message.head = ask ? ack_head_ : head_;
  message.value = std::move(value_json);
  message.generation = generation_;
  if (ask) {
    asked_ = seq_;
    asked_sent_ = sent_;
    asks_.push_back(Ask{seq_, sent_});
  }
  // Queued under `mu_`: concurrent senders reach the page in the order they
  // were numbered, which is the count the page acknowledges with. The
  // outbound queue has a lock of its own, never held while taking `mu_`.
  if (auto bridge = w_.lock()) bridge->Enqueue(false, std::move(message));
  return {};
}

void ChannelEnd::Ack(int64_t n) {
  {
    std::lock_guard lock(mu_);
    while (!asks_.empty() && asks_.front().seq <= n) {
      taken_ = asks_.front().sent;
      taken_seq_ = asks_.front().seq;
      asks_.pop_front();
    }
  }
  cond_.notify_all();
}

void ChannelEnd::Close(CloseReason reason) {
  // The page closing its end cancels the whole call, also when the end was
  // already closed: the method must see it. First, so that a sender the close
  // wakes finds its context already cancelled; outside `mu_`, since the
  // cancellation runs the watch, which closes the end itself.
  if (reason == CloseReason::kPage && cancel_) cancel_();
  bool was_closed;
  CancelFunc stop;
  {
    std::lock_guard lock(mu_);
    was_closed = closed_;
    closed_ = true;
    stop = std::move(stop_);
    stop_ = nullptr;
    if (!was_closed && reason == CloseReason::kNative) {
      OutMessage message;
      message.head = head_.substr(0, head_.size() - 5);  // without ,"p":
      message.head += R"(,"end":true)";
      message.generation = generation_;
      if (auto bridge = w_.lock()) bridge->Enqueue(false, std::move(message));
    }
  }
  cond_.notify_all();
  if (was_closed) return;
  if (stop) stop();
  // The window's lock only after `mu_` is released.
  if (auto bridge = w_.lock()) bridge->RemoveChannel(this);
}

bool ChannelEnd::Closed() const {
  std::lock_guard lock(mu_);
  return closed_;
}

size_t ChannelEnd::AsksForTest() const {
  std::lock_guard lock(mu_);
  return asks_.size();
}

int64_t ChannelEnd::TakenForTest() const {
  std::lock_guard lock(mu_);
  return taken_;
}

// The window's tables. `mu_` of the Bridge is the window's lock of the call
// bookkeeping; it is never taken while an end's own lock is held.

Bridge::ChannelRegistration Bridge::RegisterChannel(const ContextPtr& page_ctx, const std::shared_ptr<ChannelEnd>& end) {
  std::shared_ptr<ChannelEnd> replaced;  // destroyed outside the lock
  std::lock_guard lock(mu_);
  if (page_ctx != page_ctx_ || !page_ctx) return ChannelRegistration::kStale;
  auto& slot = channels_[end->ID()];
  replaced = std::move(slot);
  slot = end;
  auto early = closed_early_.find(end->ID());
  if (early != closed_early_.end() && early->second == end->Token()) {
    closed_early_.erase(early);
    return ChannelRegistration::kClosedEarly;
  }
  return ChannelRegistration::kRegistered;
}

void Bridge::RemoveChannel(const ChannelEnd* end) {
  std::shared_ptr<ChannelEnd> removed;
  std::lock_guard lock(mu_);
  auto it = channels_.find(end->ID());
  if (it != channels_.end() && it->second.get() == end) {
    removed = std::move(it->second);
    channels_.erase(it);
  }
}

std::shared_ptr<ChannelEnd> Bridge::FindChannel(int64_t id, const std::string& token) const {
  std::lock_guard lock(mu_);
  auto it = channels_.find(id);
  if (it == channels_.end() || it->second->Token() != token) return nullptr;
  return it->second;
}

void Bridge::ChannelAcked(int64_t id, const std::string& token, int64_t n) {
  if (auto end = FindChannel(id, token)) end->Ack(n);
}

void Bridge::PageClosedChannel(int64_t id, const std::string& token) {
  std::shared_ptr<ChannelEnd> end;
  {
    std::lock_guard lock(mu_);
    auto it = channels_.find(id);
    if (it != channels_.end()) {
      if (it->second->Token() != token) return;
      end = it->second;
    } else {
      if (closed_early_.size() >= kMaxClosedEarly) return;
      closed_early_[id] = token;
      return;
    }
  }
  end->Close(CloseReason::kPage);
}

size_t Bridge::ChannelCount() const {
  std::lock_guard lock(mu_);
  return channels_.size();
}

size_t Bridge::ClosedEarlyCount() const {
  std::lock_guard lock(mu_);
  return closed_early_.size();
}

}  // namespace wisp
