/*
 * Tests the header helpers shared by the scheme request and response code: how header names are
 * spelled, how repeated names are grouped, how headers become response text, which responses count
 * as downloads, how Content-Length is parsed and which reason phrase goes with a status.
 */
#include "windows/scheme_headers.h"

#include <gtest/gtest.h>

namespace wisp::windows {
namespace {

// Each hyphen-separated part gets an upper-case first letter and a lower-case rest, so
// "x-wisp-TOKEN" becomes "X-Wisp-Token"; leading and doubled hyphens stay where they are, and the
// empty name stays empty.
TEST(SchemeHeaders, CanonicalNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"content-type", "Content-Type"},
      {"CONTENT-LENGTH", "Content-Length"},
      {"x-wisp-TOKEN", "X-Wisp-Token"},
      {"accept", "Accept"},
      {"sec-ch-ua-mobile", "Sec-Ch-Ua-Mobile"},
      {"-x", "-X"},
      {"a--b", "A--B"},
      {"", ""},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(CanonicalHeaderName(in), want) << in;
}

// "accept" and "ACCEPT" land under the one key "Accept", and their values keep the order in which
// they were added.
TEST(SchemeHeaders, RepeatedNamesCollectInOrder) {
  platform::Header header;
  AddHeader(header, "accept", "text/html");
  AddHeader(header, "Range", "bytes=0-");
  AddHeader(header, "ACCEPT", "*/*");
  EXPECT_EQ(header, (platform::Header{{"Accept", {"text/html", "*/*"}}, {"Range", {"bytes=0-"}}}));
}

// Each value gives its own "Name: value\r\n" line, so Set-Cookie appears twice, while a name with
// no values writes nothing at all.
TEST(SchemeHeaders, HeaderTextFollowsTheMap) {
  platform::Header header{{"Content-Type", {"text/css"}}, {"Set-Cookie", {"a=1", "b=2"}}, {"Empty", {}}};
  EXPECT_EQ(HeaderText(header), "Content-Type: text/css\r\nSet-Cookie: a=1\r\nSet-Cookie: b=2\r\n");
  EXPECT_EQ(HeaderText({}), "");
}

// Only document loads with a status from 200 to 299 count: an attachment disposition, matched
// regardless of case and leading spaces, or the exact type application/octet-stream. A lower-case
// header key still matches, because a handler's map is not always canonical.
TEST(SchemeHeaders, DownloadDecision) {
  struct Case {
    bool document;
    int64_t status;
    platform::Header header;
    bool want;
  };
  const Case cases[] = {
      {true, 200, {{"Content-Disposition", {"attachment; filename=\"a.zip\""}}}, true},
      {true, 200, {{"Content-Disposition", {"  ATTACHMENT"}}}, true},
      {true, 200, {{"content-disposition", {"attachment"}}}, true},  // a handler's own spelling
      {true, 299, {{"Content-Type", {"application/octet-stream"}}}, true},
      {true, 200, {{"Content-Disposition", {"inline"}}}, false},
      {true, 200, {{"Content-Type", {"text/html"}}}, false},
      {true, 200, {{"Content-Type", {"Application/Octet-Stream"}}}, false},  // compared as given
      {true, 300, {{"Content-Disposition", {"attachment"}}}, false},
      {false, 200, {{"Content-Disposition", {"attachment"}}}, false},
      {false, 200, {{"Content-Type", {"application/octet-stream"}}}, false},
      {true, 200, {}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsDownloadResponse(c.document, c.status, c.header), c.want)
        << c.document << " " << c.status << " " << HeaderText(c.header);
  }
}

// Only plain decimal digits that fit in int64 are accepted, so INT64_MAX parses and one more than
// it gives -1, as do a sign, a space, a suffix, hex, an empty value or a missing header.
TEST(SchemeHeaders, ContentLength) {
  const std::pair<const char*, int64_t> cases[] = {
      {"0", 0},
      {"10485760", 10485760},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", -1},
      {"-5", -1},
      {"+5", -1},
      {" 5", -1},
      {"5 bytes", -1},
      {"0x10", -1},
      {"", -1},
  };
  for (const auto& [text, want] : cases) {
    EXPECT_EQ(ContentLengthOf({{"Content-Length", {text}}}), want) << text;
  }
  EXPECT_EQ(ContentLengthOf({}), -1);
}

// Codes without a known phrase, such as 299 or 0, get the empty string.
TEST(SchemeHeaders, ReasonPhrases) {
  const std::pair<int64_t, const char*> cases[] = {
      {200, "OK"}, {204, "No Content"}, {206, "Partial Content"}, {304, "Not Modified"},
      {404, "Not Found"}, {416, "Requested Range Not Satisfiable"}, {502, "Bad Gateway"},
      {299, ""}, {0, ""},
  };
  for (const auto& [status, want] : cases) EXPECT_EQ(ReasonPhrase(status), want) << status;
}

}  // namespace
}  // namespace wisp::windows
