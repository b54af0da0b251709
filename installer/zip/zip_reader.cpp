/*
 * Parses a zip archive held in memory into a list of checked entries, and inflates entries on
 * request. Open finds the end record and refuses Zip64, multi-disk and encrypted forms. It then
 * walks every central directory header, cross-checks each against its local header, and last
 * checks that no two entries share bytes. ReadInto relies on the offsets and sizes Open validated,
 * and itself checks inflated size, stream end and CRC-32; Read wraps it to return a fresh string.
 */
#include "installer/zip/zip_reader.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#include "base/quote.h"
#include "installer/zip/zip_bytes.h"
#include "installer/zip/zip_crc.h"

namespace wisp::zip {

namespace {

using internal::Get16;
using internal::Get32;

// Deflate cannot expand data by more than this factor (a maximal run costs
// about one bit per 258 bytes); a larger declared size is a lie.
constexpr uint64_t kMaxDeflateRatio = 1032;
// An end record's comment length is 16 bits, which bounds how far back FindEnd must scan.
constexpr size_t kMaxCommentSize = 0xFFFF;

Error Corrupt(std::string_view what) { return Errorf("wisp: zip: corrupt archive: {}", what); }

// The name is quoted, so control or odd characters in an entry name show plainly in the message.
Error EntryError(const std::string& name, std::string_view what) {
  return Errorf("wisp: zip: entry {}: {}", GoQuote(name), what);
}

// Finds the end record: scanning back from the end, the last signature whose
// comment length reaches exactly the end of the archive.
Result<size_t> FindEnd(std::string_view a) {
  if (a.size() < kEndSize) return Errorf("wisp: zip: not a zip archive (too short)");
  // Lowest possible start of the end record; for example, a 70000-byte archive gives 70000 - 22 -
  // 65535 = 4443, and a 100-byte one gives 0.
  size_t lowest = a.size() > kEndSize + kMaxCommentSize ? a.size() - kEndSize - kMaxCommentSize : 0;
  // Starts at the last position where a full 22-byte record fits and moves backwards, so the match
  // nearest the end wins; a signature whose comment length does not end the archive exactly is
  // skipped.
  for (size_t at = a.size() - kEndSize + 1; at-- > lowest;) {
    if (Get32(a, at) == kEndSignature && at + kEndSize + Get16(a, at + 20) == a.size()) return at;
  }
  return Errorf("wisp: zip: not a zip archive (no end of central directory record)");
}

}  // namespace

bool Entry::IsFolder() const {
  if (!name.empty() && name.back() == '/') return true;
  if (external_attributes & kDosDirectory) return true;
  return Host() == kHostUnix && ((external_attributes >> 16) & kUnixTypeMask) == kUnixDirectory;
}

bool Entry::IsRegularFile() const {
  if (IsFolder()) return false;
  if (Host() != kHostUnix) return true;
  uint32_t type = (external_attributes >> 16) & kUnixTypeMask;
  // Some writers record permission bits without a type; that is a file too.
  return type == 0 || type == kUnixRegular;
}

Result<ZipReader> ZipReader::Open(std::string_view a) {
  const size_t end = WISP_TRY(FindEnd(a));
  // A Zip64 locator sits immediately before the end record.
  if (end >= kZip64LocatorSize && Get32(a, end - kZip64LocatorSize) == kZip64LocatorSignature) {
    return Errorf("wisp: zip: Zip64 archives are not supported");
  }
  const uint16_t disk = Get16(a, end + 4);
  const uint16_t cd_disk = Get16(a, end + 6);
  const uint16_t count_here = Get16(a, end + 8);
  const uint16_t count = Get16(a, end + 10);
  const uint32_t cd_size = Get32(a, end + 12);
  const uint32_t cd_offset = Get32(a, end + 16);
  if (count == kZip64Marker16 || count_here == kZip64Marker16 || cd_size == kZip64Marker32 ||
      cd_offset == kZip64Marker32) {
    return Errorf("wisp: zip: Zip64 archives are not supported");
  }
  // count_here differing from count means the entries are spread over several disks.
  if (disk != 0 || cd_disk != 0 || count_here != count) {
    return Errorf("wisp: zip: multi-disk archives are not supported");
  }
  // Summed in 64 bits, so a large offset plus size cannot wrap past the check.
  if (uint64_t{cd_offset} + cd_size > end) return Corrupt("central directory outside the archive");

  ZipReader reader(a);
  reader.entries_.reserve(count);
  size_t at = cd_offset;
  const size_t cd_end = size_t{cd_offset} + cd_size;
  for (uint16_t i = 0; i < count; ++i) {
    // Checked before any field is read, so the fixed-size reads below stay inside the directory.
    if (at + kCentralHeaderSize > cd_end || Get32(a, at) != kCentralHeaderSignature) {
      return Corrupt("bad central directory header");
    }
    Entry e;
    e.version_made_by = Get16(a, at + 4);
    e.flags = Get16(a, at + 8);
    const uint16_t method = Get16(a, at + 10);
    e.crc32 = Get32(a, at + 16);
    e.compressed_size = Get32(a, at + 20);
    e.uncompressed_size = Get32(a, at + 24);
    const size_t name_len = Get16(a, at + 28);
    const size_t extra_len = Get16(a, at + 30);
    const size_t comment_len = Get16(a, at + 32);
    const uint16_t start_disk = Get16(a, at + 34);
    e.external_attributes = Get32(a, at + 38);
    e.local_header_offset = Get32(a, at + 42);
    const size_t next = at + kCentralHeaderSize + name_len + extra_len + comment_len;
    // The name, extra field and comment lengths together must fit in what remains of the
    // directory.
    if (next > cd_end) return Corrupt("central directory header overruns the directory");
    e.name.assign(a.substr(at + kCentralHeaderSize, name_len));
    at = next;

    // The masked-header bit is tested only here, on the central flags; the local flags are tested
    // for the two encryption bits.
    if (e.flags & (kFlagEncrypted | kFlagStrongEncryption | kFlagMaskedHeader)) {
      return EntryError(e.name, "encrypted entries are not supported");
    }
    if (start_disk != 0) return Errorf("wisp: zip: multi-disk archives are not supported");
    if (e.compressed_size == kZip64Marker32 || e.uncompressed_size == kZip64Marker32 ||
        e.local_header_offset == kZip64Marker32) {
      return Errorf("wisp: zip: Zip64 archives are not supported");
    }
    if (method != static_cast<uint16_t>(Method::kStored) && method != static_cast<uint16_t>(Method::kDeflate)) {
      return EntryError(e.name, Format("compression method {} is not supported", method));
    }
    e.method = static_cast<Method>(method);
    if (e.method == Method::kStored && e.compressed_size != e.uncompressed_size) {
      return EntryError(e.name, "stored entry with two different sizes");
    }
    // For example, 10 compressed bytes allow at most 10 * 1032 + 16 = 10336 declared bytes; the 16
    // gives slack for very short streams.
    if (e.method == Method::kDeflate && e.uncompressed_size > e.compressed_size * kMaxDeflateRatio + 16) {
      return EntryError(e.name, "declared size impossible for its compressed data");
    }

    // The local header must agree with the central directory.
    const uint64_t lh = e.local_header_offset;
    // A local header must lie wholly before the central directory; lh is 64-bit, so the sum cannot
    // wrap.
    if (lh + kLocalHeaderSize > cd_offset || Get32(a, lh) != kLocalHeaderSignature) {
      return EntryError(e.name, "bad local header");
    }
    const uint16_t local_flags = Get16(a, lh + 6);
    const size_t local_name_len = Get16(a, lh + 26);
    const size_t local_extra_len = Get16(a, lh + 28);
    if ((local_flags & (kFlagEncrypted | kFlagStrongEncryption)) || Get16(a, lh + 8) != method) {
      return EntryError(e.name, "local header disagrees with the central directory");
    }
    // With a data descriptor, the local CRC and size fields may be left empty, so they are
    // compared only without one; the CRC is still checked against the central value at read time.
    if (!(local_flags & kFlagDataDescriptor) &&
        (Get32(a, lh + 14) != e.crc32 || Get32(a, lh + 18) != e.compressed_size ||
         Get32(a, lh + 22) != e.uncompressed_size)) {
      return EntryError(e.name, "local header disagrees with the central directory");
    }
    e.data_offset = lh + kLocalHeaderSize + local_name_len + local_extra_len;
    if (e.data_offset > cd_offset || a.substr(lh + kLocalHeaderSize, local_name_len) != e.name) {
      return EntryError(e.name, "local header disagrees with the central directory");
    }
    // Compressed data must end before the central directory, which also keeps ReadInto inside the
    // archive.
    if (e.data_offset + e.compressed_size > cd_offset) return EntryError(e.name, "data runs past its end (truncated)");
    reader.entries_.push_back(std::move(e));
  }
  // The headers must consume exactly the declared directory size, no more and no less.
  if (at != cd_end) return Corrupt("central directory size does not match its entries");

  // No two entries may share bytes (overlapping entries are a known way to
  // make a small archive inflate to an enormous one).
  std::vector<std::pair<uint64_t, uint64_t>> spans;
  spans.reserve(reader.entries_.size());
  // Each span runs from the local header to the end of its data; once sorted by start, any overlap
  // shows between neighbours, e.g. [0,50) then [40,90) fails because 40 < 50.
  for (const Entry& e : reader.entries_) spans.emplace_back(e.local_header_offset, e.data_offset + e.compressed_size);
  std::sort(spans.begin(), spans.end());
  for (size_t i = 1; i < spans.size(); ++i) {
    if (spans[i].first < spans[i - 1].second) return Corrupt("entries overlap");
  }
  return reader;
}

Result<std::string> ZipReader::Read(const Entry& entry) const {
  std::string out;
  WISP_TRY(ReadInto(entry, out));
  return out;
}

Status ZipReader::ReadInto(const Entry& e, std::string& out) const {
  std::string_view data = archive_.substr(e.data_offset, e.compressed_size);
  if (data.size() != e.compressed_size) return EntryError(e.name, "data runs past its end (truncated)");
  // Caps the declared size at half the size_t range before it is used to size the output.
  if (e.uncompressed_size > std::numeric_limits<size_t>::max() / 2) return EntryError(e.name, "too large");
  if (e.method == Method::kStored) {
    out.assign(data);
  } else {
    // Inflates straight into an output sized to the declared length; any difference is caught
    // below.
    out.resize(e.uncompressed_size);
    z_stream z{};
    // Negative window bits select raw Deflate with no zlib header or trailer, as zip stores it.
    if (inflateInit2(&z, -15) != Z_OK) return Errorf("wisp: zip: cannot start the decompressor");
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());  // below 4 GiB: no Zip64
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    // One extra byte of room tells "too much data" from "exactly enough".
    char spare = 0;
    int rc = inflate(&z, Z_FINISH);
    size_t produced = out.size() - z.avail_out;
    // Output is full but input remains, so one more byte of room shows whether the stream holds
    // more than declared. For example, with 19999 declared for 20000 real bytes, the first call
    // fills 19999, the spare byte is written, produced becomes 20000 and the size check fails.
    if (rc == Z_BUF_ERROR && z.avail_out == 0 && z.avail_in > 0) {
      z.next_out = reinterpret_cast<Bytef*>(&spare);
      z.avail_out = 1;
      rc = inflate(&z, Z_FINISH);
      if (z.avail_out == 0) ++produced;
    }
    // Taken before inflateEnd releases the stream.
    const uInt left = z.avail_in;
    inflateEnd(&z);
    // The size check runs before the return-code check. For example, with 20001 declared for 20000
    // real bytes, the stream ends, produced is 20000, and this reports size mismatch.
    if (produced != out.size()) return EntryError(e.name, "size mismatch");
    if (rc != Z_STREAM_END) {
      return EntryError(e.name, rc == Z_DATA_ERROR ? "invalid compressed data" : "compressed data ends early");
    }
    // Input left after the stream's end means the entry's compressed size covers extra bytes.
    if (left != 0) return EntryError(e.name, "trailing bytes after the compressed data");
  }
  // Checked for stored and inflated content alike, against the CRC from the central directory.
  if (Crc32(out) != e.crc32) return EntryError(e.name, "checksum mismatch");
  return {};
}

}  // namespace wisp::zip
