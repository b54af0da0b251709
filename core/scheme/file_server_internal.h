#pragma once
// Pieces of the static-file handler shared by its files: lexical path cleaning,
// HTTP dates, conditional requests and byte ranges
// (file_server_content.cpp, file_server_ranges.cpp).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/scheme/scheme_http.h"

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

// Whether serving `ranges` part by part would let a small request cost a large
// reply: together they are larger than the content, or two of them overlap.
bool ExcessiveRanges(const std::vector<ByteRange>& ranges, int64_t size);

struct Byteranges {
  std::string content_type;  // "multipart/byteranges; boundary=..."
  std::string body;
};
// The multipart/byteranges reply of `ranges` of `content`, each part typed
// `type`, under a random boundary. Fails when no random boundary can be drawn.
Result<Byteranges> MultipartByteranges(std::string_view content, const std::vector<ByteRange>& ranges,
                                       std::string_view type);

// Points `body` at what `ranges` of `content` ask for and sets the headers that
// go with it; returns 206, or 200 when the whole content is the better answer
// (`body` then stays the whole). `storage` holds a multipart body.
int ApplyRanges(Header& h, std::string_view content, const std::vector<ByteRange>& ranges, std::string_view& body,
                std::string& storage);

// Answers 304 (true) when an If-None-Match or If-Modified-Since says the client
// is current.
bool CheckNotModified(ResponseWriter& w, const HttpRequest& r, int64_t mod_time);

// Serves `content` with validators, conditional requests, ranges and a content
// type from the extension of `name` or sniffed from the bytes.
void ServeContent(ResponseWriter& w, const HttpRequest& r, const std::string& name, int64_t mod_time,
                  std::string_view content);

}  // namespace wisp::internal
