#pragma once
// The HTTP handler contract that app-scheme handlers are written against: a
// request with its URL already in app-scheme form, and a response writer that
// takes a status, a header map with canonical keys, and body bytes.
//
// Handlers run on the request's own task (never the UI thread) and may block.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/context.h"
#include "base/result.h"
#include "base/url.h"
#include "platform/scheme.h"

namespace wisp {

using Header = platform::Header;

// "content-type" -> "Content-Type": first letter and letters after "-" upper case.
std::string CanonicalHeaderKey(std::string_view key);
// The first value of `key`, or "".
std::string HeaderGet(const Header& header, std::string_view key);
void HeaderSet(Header& header, std::string_view key, std::string value);
void HeaderAdd(Header& header, std::string_view key, std::string value);
void HeaderDel(Header& header, std::string_view key);

// The standard reason phrase of `status` ("Not Found"), or "".
std::string StatusText(int status);

// The WHATWG MIME sniffing algorithm over at most the first 512 bytes; plain text
// (and an empty body) is "text/plain; charset=utf-8", unknown binary data
// "application/octet-stream".
std::string DetectContentType(std::string_view data);

struct HttpRequest {
  std::string method;
  wisp::URL url;
  std::string request_uri;  // path and query
  Header header;
  std::shared_ptr<platform::BodyReader> body;  // never null: an empty body when none
  int64_t content_length = 0;                  // -1: read to the end
  std::string remote_addr;                     // "wisp:<window id>"
  ContextPtr context;
};

class ResponseWriter {
 public:
  virtual ~ResponseWriter() = default;
  // The live header map; changes after the header was sent have no effect.
  virtual wisp::Header& Header() = 0;
  // Only the first call (or the implicit 200 of the first Write) counts.
  virtual void WriteHeader(int status) = 0;
  virtual Result<size_t> Write(std::string_view data) = 0;
  // Sends what is buffered; for handlers that stream.
  virtual void Flush() {}
};

using HttpHandler = std::function<void(ResponseWriter&, const HttpRequest&)>;

// Writes `body` as a plain-text error page with `status` ("404 page not found").
void HttpError(ResponseWriter& w, std::string_view body, int status);

}  // namespace wisp
