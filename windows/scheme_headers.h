#pragma once
// HTTP header helpers of app-scheme serving on WebView2: request header names
// as the core expects them, the header text a web resource response takes, and
// the few response headers that decide how a response is answered.
//
// Any thread; pure.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/scheme.h"

namespace wisp::windows {

// "content-type" -> "Content-Type": the first letter and every letter after a
// "-" upper case, the others lower case. A name holding a character that is not
// a header token character is returned unchanged, as Go's net/http does.
std::string CanonicalHeaderName(std::string_view name);

// Adds a request header under its canonical name; a repeated name collects its
// values in one list, in arrival order.
void AddHeader(platform::Header& header, std::string_view name, std::string_view value);

// The first value of `name` (compared without case), or "".
std::string HeaderValue(const platform::Header& header, std::string_view name);

// Every value as name + ": " + value + CR LF, in the map's order.
std::string HeaderText(const platform::Header& header);

// A document response with a status below 300 that the page cannot show: a
// "Content-Disposition" of "attachment" or an "application/octet-stream" body.
bool IsDownloadResponse(bool document, int64_t status, const platform::Header& header);

// The declared body length from "Content-Length"; -1 when missing, malformed or
// negative.
int64_t ContentLengthOf(const platform::Header& header);

// The standard reason phrase of `status` ("OK", "Not Found"); "" when there is
// none.
std::string_view ReasonPhrase(int64_t status);

}  // namespace wisp::windows
