/*
 * Reads a buffered request body under its lock, handing out consecutive chunks until every byte is
 * consumed.
 */
#include "platform/scheme.h"

#include <algorithm>
#include <cstring>

namespace wisp::platform {

Error EndOfStream() { return Error("EOF", ErrKind::kEOF); }

Result<size_t> BufferBody::Read(std::span<char> out) {
  std::lock_guard lock(mu_);
  // An empty buffer ends the stream on its first read; once drained, a read fails instead of
  // answering zero bytes.
  if (offset_ >= bytes_.size()) return EndOfStream();
  size_t n = std::min(out.size(), bytes_.size() - offset_);
  std::memcpy(out.data(), bytes_.data() + offset_, n);
  offset_ += n;
  return n;
}

size_t BufferBody::Len() const {
  std::lock_guard lock(mu_);
  return bytes_.size() - offset_;
}

}  // namespace wisp::platform
