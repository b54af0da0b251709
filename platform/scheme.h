#pragma once
// App-scheme requests: what a backend hands the core when the web engine asks
// for a URL of the app scheme (or of a scheme listed in `WindowOptions.Schemes`).
//
// The core answers through the request's responder: `Respond` once, `Write` zero
// or more times, `Finish` once, all on the UI thread and in that order; it never
// calls `Fail`. A responder that also offers `SchemeBodyWriter` gets its body
// bytes through `WriteBody` from the serving task instead, off the UI thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.h"
#include "base/result.h"

namespace wisp::platform {

// The scheme every app page is served from ("wisp://localhost/..."): the
// backend registers it with the web engine, the core serves it.
inline constexpr std::string_view kAppScheme = "wisp";

// Header name to its values.
using Header = std::map<std::string, std::vector<std::string>>;

// A readable, closable byte stream. Read copies up to `out.size()` bytes and
// answers how many; at the end of the stream it fails with an ErrKind::kEOF error.
class BodyReader {
 public:
  virtual ~BodyReader() = default;
  virtual Result<size_t> Read(std::span<char> out) = 0;
  virtual Status Close() = 0;
};

// A request body over a byte buffer: reading consumes it; closing does nothing.
class BufferBody final : public BodyReader {
 public:
  explicit BufferBody(std::string bytes) : bytes_(std::move(bytes)) {}
  Result<size_t> Read(std::span<char> out) override;
  Status Close() override { return {}; }
  // The unread byte count.
  size_t Len() const;

 private:
  mutable std::mutex mu_;
  std::string bytes_;
  size_t offset_ = 0;
};

// The end-of-stream error of BodyReader.
Error EndOfStream();

class SchemeResponder {
 public:
  virtual ~SchemeResponder() = default;
  virtual void Fail(const Error& err) = 0;
  virtual void Finish() = 0;
  virtual void Respond(int64_t status, const Header& header) = 0;
  virtual void Write(std::string_view data) = 0;
};

// Optional capability of a responder: body bytes written from the serving task
// itself; may block until the engine has taken them. The core stops writing
// after the first error.
class SchemeBodyWriter {
 public:
  virtual ~SchemeBodyWriter() = default;
  virtual Status WriteBody(std::string_view data) = 0;
};

struct SchemeRequest {
  ContextPtr Context;  // cancelled when the engine abandons the request
  std::string Method;
  std::string URL;  // always in app-scheme form
  platform::Header Header;
  std::shared_ptr<BodyReader> Body;  // or none
  std::shared_ptr<SchemeResponder> Responder;
};

}  // namespace wisp::platform
