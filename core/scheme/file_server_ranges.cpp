// Answering a request for byte ranges: one range as it is, several as one
// multipart/byteranges body, and requests that would cost more than the whole
// content with the whole content.
#include <algorithm>

#include "base/random.h"
#include "core/scheme/file_server_internal.h"

namespace wisp::internal {
namespace {

std::string ContentRange(const ByteRange& r, int64_t size) {
  return "bytes " + std::to_string(r.start) + "-" + std::to_string(r.start + r.length - 1) + "/" +
         std::to_string(size);
}

}  // namespace

bool ExcessiveRanges(const std::vector<ByteRange>& ranges, int64_t size) {
  int64_t total = 0;
  for (const auto& r : ranges) {
    total += r.length;
    if (total > size) return true;
  }
  std::vector<ByteRange> sorted = ranges;
  std::sort(sorted.begin(), sorted.end(), [](const ByteRange& a, const ByteRange& b) { return a.start < b.start; });
  for (size_t i = 1; i < sorted.size(); ++i)
    if (sorted[i].start < sorted[i - 1].start + sorted[i - 1].length) return true;
  return false;
}

Result<Byteranges> MultipartByteranges(std::string_view content, const std::vector<ByteRange>& ranges,
                                       std::string_view type) {
  // 160 random bits: the boundary cannot occur in the parts by chance, and a
  // file cannot be made to contain it in advance.
  auto boundary = RandomBase32(32);
  if (!boundary.ok()) return boundary.Err();
  const int64_t size = static_cast<int64_t>(content.size());
  Byteranges out;
  out.content_type = "multipart/byteranges; boundary=" + *boundary;
  for (size_t i = 0; i < ranges.size(); ++i) {
    const ByteRange& r = ranges[i];
    if (i) out.body += "\r\n";
    out.body += "--" + *boundary + "\r\nContent-Range: " + ContentRange(r, size) + "\r\n";
    if (!type.empty()) out.body += "Content-Type: " + std::string(type) + "\r\n";
    out.body += "\r\n";
    out.body += content.substr(static_cast<size_t>(r.start), static_cast<size_t>(r.length));
  }
  out.body += "\r\n--" + *boundary + "--\r\n";
  return out;
}

int ApplyRanges(Header& h, std::string_view content, const std::vector<ByteRange>& ranges, std::string_view& body,
                std::string& storage) {
  const int64_t size = static_cast<int64_t>(content.size());
  if (ranges.size() == 1) {
    const ByteRange& r = ranges.front();
    body = content.substr(static_cast<size_t>(r.start), static_cast<size_t>(r.length));
    HeaderSet(h, "Content-Range", ContentRange(r, size));
    return 206;
  }
  // Ranges that add up to more than the content, or that ask for the same bytes
  // twice, are how a small request is made to cost a large reply.
  if (ranges.empty() || ExcessiveRanges(ranges, size)) return 200;
  auto parts = MultipartByteranges(content, ranges, HeaderGet(h, "Content-Type"));
  // Many small ranges: their part headers would outweigh the whole content.
  if (!parts.ok() || parts->body.size() > content.size()) return 200;
  storage = std::move(parts->body);
  body = storage;
  HeaderSet(h, "Content-Type", std::move(parts->content_type));
  return 206;
}

}  // namespace wisp::internal
