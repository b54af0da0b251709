// Byte ranges and content types of the static-file handler, driven through
// ServeContent and FileServer with a writer that records the reply.
#include <gtest/gtest.h>

#include "core/scheme/content_types.h"
#include "core/scheme/file_server.h"
#include "core/scheme/file_server_internal.h"

// The tree behind TwoRangesOfTheEmbeddedTree; its big.txt must be 1000 bytes long for the
// Content-Range values checked there to hold.
const wisp::FileTree& PagesTestTree();

namespace wisp {
namespace {

// Keeps only the first status: WriteHeader ignores calls once status is nonzero, and Write calls
// WriteHeader(200) first. A body written with no status set therefore records 200, and a status
// set after the first write is dropped.
class RecordingWriter final : public ResponseWriter {
 public:
  wisp::Header& Header() override { return header; }
  void WriteHeader(int s) override {
    if (status == 0) status = s;
  }
  Result<size_t> Write(std::string_view data) override {
    WriteHeader(200);
    body.append(data);
    return data.size();
  }

  // Public so the tests read the recorded header, status and body directly.
  wisp::Header header;
  int status = 0;
  std::string body;
};

// The ParseURL result is dereferenced unchecked, so every URL passed in must parse.
HttpRequest MakeRequest(std::string method, std::string url, Header header = {}) {
  HttpRequest r;
  r.method = std::move(method);
  r.url = *ParseURL(url);
  r.header = std::move(header);
  return r;
}

// 1000 bytes that repeat nowhere near a part boundary, with line breaks and
// bytes outside ASCII among them.
std::string Content() {
  std::string s;
  // Byte i is (7i + i/251) mod 256. For example, i=36 gives 252, i=37 gives 259 mod 256 = 3, and
  // i=251 gives (1757 + 1) mod 256 = 222.
  for (int i = 0; i < 1000; ++i) s += static_cast<char>((i * 7 + i / 251) % 256);
  return s;
}

// Unix seconds used as the content's modification time; the If-Range date cases format this value
// and this value minus one.
constexpr int64_t kModTime = 1700000000;

// Serves `content` as "data.txt" last modified at kModTime, with an ETag of
// `etag` when given.
RecordingWriter ServeData(const HttpRequest& r, const std::string& content, const std::string& etag = "") {
  RecordingWriter w;
  // ServeContent is handed the ETag through the response header, which the If-Range cases rely on.
  if (!etag.empty()) HeaderSet(w.header, "Etag", etag);
  internal::ServeContent(w, r, "data.txt", kModTime, content);
  return w;
}

struct Part {
  std::string content_range, content_type, data;
};

// Splits a multipart/byteranges body at `boundary`; fails the test on any
// deviation from the format.
std::vector<Part> ParseMultipart(const std::string& body, const std::string& boundary) {
  std::vector<Part> parts;
  const std::string delimiter = "--" + boundary;
  size_t pos = 0;
  // EXPECT rather than ASSERT, so a bad opening still lets the parse go on from just past where
  // the delimiter line should end.
  EXPECT_EQ(body.compare(0, delimiter.size() + 2, delimiter + "\r\n"), 0) << "no opening delimiter";
  pos = delimiter.size() + 2;
  while (pos < body.size()) {
    Part part;
    size_t headers_end = body.find("\r\n\r\n", pos);
    if (headers_end == std::string::npos) {
      ADD_FAILURE() << "part without a header end";
      return parts;
    }
    // The slice keeps the last header's CRLF (headers_end + 2), so every line in it ends in CRLF
    // and the loop below finds one per line.
    std::string headers = body.substr(pos, headers_end + 2 - pos);
    for (size_t line_start = 0; line_start < headers.size();) {
      size_t line_end = headers.find("\r\n", line_start);
      std::string line = headers.substr(line_start, line_end - line_start);
      line_start = line_end + 2;
      size_t colon = line.find(": ");
      if (colon == std::string::npos) {
        ADD_FAILURE() << "bad part header " << line;
        continue;
      }
      std::string key = line.substr(0, colon), value = line.substr(colon + 2);
      if (key == "Content-Range") {
        part.content_range = value;
      } else if (key == "Content-Type") {
        part.content_type = value;
      } else {
        ADD_FAILURE() << "unexpected part header " << key;
      }
    }
    size_t data_start = headers_end + 4;
    // The CRLF before each later delimiter belongs to the delimiter, not to the part data,
    // matching how MultipartByteranges joins parts.
    size_t next = body.find("\r\n" + delimiter, data_start);
    if (next == std::string::npos) {
      ADD_FAILURE() << "part without a closing delimiter";
      return parts;
    }
    part.data = body.substr(data_start, next - data_start);
    parts.push_back(std::move(part));
    // Skips the CRLF and the delimiter. What follows is either "--\r\n", which closes the body, or
    // a CRLF that starts the next part's headers.
    pos = next + 2 + delimiter.size();
    if (body.compare(pos, 4, "--\r\n") == 0) {
      EXPECT_EQ(pos + 4, body.size()) << "bytes after the closing delimiter";
      return parts;
    }
    EXPECT_EQ(body.compare(pos, 2, "\r\n"), 0) << "delimiter not followed by a line break";
    pos += 2;
  }
  // Reached when the body ends right after a delimiter line that was never closed.
  ADD_FAILURE() << "no closing delimiter";
  return parts;
}

TEST(FileServerRanges, SeveralRangesAreOneMultipartReply) {
  const std::string content = Content();
  struct Case {
    const char* range;
    // Parts follow the order the ranges were asked in, not byte order. For example, "-5" on 1000
    // bytes is 995-999, and "990-5000" is clipped to 990-999.
    std::vector<std::pair<int64_t, int64_t>> want;  // first, last byte, in the order asked
  } cases[] = {
      {"bytes=0-9,20-29", {{0, 9}, {20, 29}}},
      {"bytes=-5, 100-199", {{995, 999}, {100, 199}}},
      {"bytes=900-,0-0", {{900, 999}, {0, 0}}},
      {"bytes=10-19,30-39,50-59", {{10, 19}, {30, 39}, {50, 59}}},
      {"bytes=990-5000,2-3", {{990, 999}, {2, 3}}},
  };
  // Starts empty, so the first case compares against "". After that, each reply must have drawn a
  // fresh boundary.
  std::string previous_boundary;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    auto w = ServeData(MakeRequest("GET", "wisp://localhost/data.txt", {{"Range", {c.range}}}), content);
    EXPECT_EQ(w.status, 206);
    EXPECT_EQ(HeaderGet(w.header, "Content-Length"), std::to_string(w.body.size()));
    // A multipart reply carries Content-Range only inside its parts.
    EXPECT_EQ(w.header.count("Content-Range"), 0u);
    const std::string type = HeaderGet(w.header, "Content-Type");
    const std::string prefix = "multipart/byteranges; boundary=";
    ASSERT_EQ(type.compare(0, prefix.size(), prefix), 0) << type;
    const std::string boundary = type.substr(prefix.size());
    // RandomBase32(32) gives 32 characters, 5 bits each, the 160 bits noted in
    // MultipartByteranges.
    EXPECT_EQ(boundary.size(), 32u);
    EXPECT_NE(boundary, previous_boundary);
    previous_boundary = boundary;

    auto parts = ParseMultipart(w.body, boundary);
    ASSERT_EQ(parts.size(), c.want.size());
    for (size_t i = 0; i < parts.size(); ++i) {
      auto [first, last] = c.want[i];
      EXPECT_EQ(parts[i].content_range,
                "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/1000");
      EXPECT_EQ(parts[i].content_type, "text/plain; charset=utf-8");
      EXPECT_EQ(parts[i].data, content.substr(static_cast<size_t>(first), static_cast<size_t>(last - first + 1)));
    }
  }
}

TEST(FileServerRanges, WholeContentInstead) {
  const std::string content = Content();
  // 0-0 plus the 199 ranges 2-2 through 398-398: 200 one-byte, non-overlapping ranges totalling
  // 200 bytes. Each part header costs far more than its byte, so the multipart body exceeds 1000
  // bytes and the reply falls back to 200.
  std::string many_small = "bytes=0-0";
  for (int i = 2; i < 400; i += 2) many_small += "," + std::to_string(i) + "-" + std::to_string(i);
  const std::string last_modified = internal::FormatHTTPDate(kModTime);
  struct Case {
    const char* what;
    std::string method, range, if_range, etag;
    int status;
  } cases[] = {
      {"together larger than the file", "GET", "bytes=0-599,400-999", "", "", 200},
      {"the whole file twice", "GET", "bytes=0-,0-", "", "", 200},
      {"overlapping", "GET", "bytes=0-99,50-149", "", "", 200},
      {"overlapping out of order", "GET", "bytes=300-399,0-9,390-420", "", "", 200},
      {"part headers outweigh the file", "GET", many_small, "", "", 200},
      {"If-Range names another ETag", "GET", "bytes=0-9,20-29", "\"v2\"", "\"v1\"", 200},
      {"If-Range names an ETag, none is known", "GET", "bytes=0-9", "\"v1\"", "", 200},
      {"If-Range weak ETag", "GET", "bytes=0-9", "W/\"v1\"", "W/\"v1\"", 200},
      {"If-Range another date", "GET", "bytes=0-9", internal::FormatHTTPDate(kModTime - 1), "", 200},
      {"If-Range not a date", "GET", "bytes=0-9", "yesterday", "", 200},
      {"HEAD", "HEAD", "bytes=0-9", "", "", 200},
      {"POST", "POST", "bytes=0-9,20-29", "", "", 200},
      {"empty set", "GET", "bytes=", "", "", 200},
      {"a unit other than bytes", "GET", "items=0-9", "", "", 200},
      {"no unit", "GET", "0-9", "", "", 200},
      // The counterparts that do get ranges.
      {"If-Range names this ETag", "GET", "bytes=0-9", "\"v1\"", "\"v1\"", 206},
      {"If-Range names this date", "GET", "bytes=0-9,20-29", last_modified, "", 206},
      {"adjacent, not overlapping", "GET", "bytes=0-9,10-19", "", "", 206},
      {"unit in capitals", "GET", "Bytes=0-9", "", "", 206},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Header h = {{"Range", {c.range}}};
    if (!c.if_range.empty()) h["If-Range"] = {c.if_range};
    auto w = ServeData(MakeRequest(c.method, "wisp://localhost/data.txt", h), content, c.etag);
    EXPECT_EQ(w.status, c.status);
    // Only the 200 replies are checked in detail; the 206 counterparts are checked by status
    // alone.
    if (c.status != 200) continue;
    EXPECT_EQ(w.header.count("Content-Range"), 0u);
    EXPECT_EQ(HeaderGet(w.header, "Content-Type"), "text/plain; charset=utf-8");
    EXPECT_EQ(HeaderGet(w.header, "Content-Length"), "1000");
    // HEAD still reports Content-Length 1000 but carries no body.
    EXPECT_EQ(w.body, c.method == "HEAD" ? "" : content);
  }
}

TEST(FileServerRanges, NothingSatisfiable) {
  struct Case {
    const char* range;
    size_t size;
    const char* content_range;  // "" = none
  } cases[] = {
      {"bytes=1000-", 1000, "bytes */1000"},
      {"bytes=5000-6000,2000-", 1000, "bytes */1000"},
      {"bytes=-0", 1000, "bytes */1000"},
      {"bytes=0-", 0, "bytes */0"},
      {"bytes=-5", 0, "bytes */0"},
      {"bytes=9-3", 1000, ""},
      {"bytes=0-9,x", 1000, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    auto w = ServeData(MakeRequest("GET", "wisp://localhost/data.txt", {{"Range", {c.range}}}),
                       Content().substr(0, c.size));
    EXPECT_EQ(w.status, 416);
    EXPECT_EQ(HeaderGet(w.header, "Content-Range"), c.content_range);
  }
}

TEST(FileServerRanges, TwoRangesOfTheEmbeddedTree) {
  auto fs = FileServer(EmbeddedSource(PagesTestTree()));
  RecordingWriter w;
  // The suffix "-3" on the 1000-byte file is bytes 997-999.
  fs(w, MakeRequest("GET", "wisp://localhost/big.txt", {{"Range", {"bytes=1-2,-3"}}}));
  EXPECT_EQ(w.status, 206);
  const std::string type = HeaderGet(w.header, "Content-Type");
  const std::string prefix = "multipart/byteranges; boundary=";
  ASSERT_EQ(type.compare(0, prefix.size(), prefix), 0) << type;
  auto parts = ParseMultipart(w.body, type.substr(prefix.size()));
  const std::string big(*PagesTestTree().Read("big.txt"));
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].content_range, "bytes 1-2/1000");
  EXPECT_EQ(parts[0].data, big.substr(1, 2));
  EXPECT_EQ(parts[1].content_range, "bytes 997-999/1000");
  EXPECT_EQ(parts[1].data, big.substr(997));
  // The part type comes from big.txt's .txt extension.
  EXPECT_EQ(parts[1].content_type, "text/plain; charset=utf-8");
}

TEST(FileServerTypes, ByExtensionElseSniffed) {
  // The constructor with a length keeps the embedded NUL bytes that a C string would cut off.
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  struct Case {
    const char* name;
    std::string content;
    const char* type;
  } cases[] = {
      {"app.MJS", "export {}", "text/javascript; charset=utf-8"},
      {"style.css", "body{}", "text/css; charset=utf-8"},
      {"lib/mod.wasm", std::string("\0asm\1\0\0\0", 8), "application/wasm"},
      {"font.woff2", "wOF2....", "font/woff2"},
      {"picture.wisp-unknown-ext", png, "image/png"},
      {"notes.wisp-unknown-ext", "plain words", "text/plain; charset=utf-8"},
      {"noextension", "<!DOCTYPE html><p>x", "text/html; charset=utf-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingWriter w;
    // Modification time 0; only the type and the body are checked here.
    internal::ServeContent(w, MakeRequest("GET", "wisp://localhost/x"), c.name, 0, c.content);
    EXPECT_EQ(HeaderGet(w.header, "Content-Type"), c.type);
    EXPECT_EQ(w.body, c.content);
  }
}

}  // namespace
}  // namespace wisp
