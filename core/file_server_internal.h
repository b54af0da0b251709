#pragma once
// Pieces of the static-file handler shared by its files: lexical path cleaning,
// HTTP dates, conditional requests and byte ranges.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/scheme_http.h"

namespace wisp::internal {

// Go's path.Clean: removes ".", "..", repeated and trailing slashes, lexically.
std::string CleanPath(std::string_view p);

// "Mon, 02 Jan 2006 15:04:05 GMT" and back (also the RFC 850 and asctime forms).
std::string FormatHTTPDate(int64_t unix_seconds);
std::optional<int64_t> ParseHTTPDate(std::string_view text);

struct ByteRange {
  int64_t start = 0;
  int64_t length = 0;
};
// Parses a "Range" value against a content of `size` bytes. Errors: "invalid
// range" and "invalid range: failed to overlap".
Result<std::vector<ByteRange>> ParseRange(std::string_view value, int64_t size);

// Answers 304 (true) when an If-None-Match or If-Modified-Since says the client
// is current.
bool CheckNotModified(ResponseWriter& w, const HttpRequest& r, int64_t mod_time);

// Serves `content` with validators, conditional requests, ranges and a content
// type from the extension of `name` or sniffed from the bytes.
void ServeContent(ResponseWriter& w, const HttpRequest& r, const std::string& name, int64_t mod_time,
                  std::string_view content);

}  // namespace wisp::internal
