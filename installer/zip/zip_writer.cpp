/*
 * Builds a zip archive in one growing string. Each Add compresses or copies one entry, writes its
 * local header and data at once, and keeps a Central record of the same fields. Finish then writes
 * those records as the central directory after the last entry, and closes with the end record,
 * optionally preceded by a Zip64 end record and locator. Offsets in central_ point into out_, so
 * AddRaw bytes shift the offsets of later entries. Finish empties both out_ and central_, so the
 * writer can start a new archive.
 */
#include "installer/zip/zip_writer.h"

#include <zlib.h>

#include <fstream>
#include <limits>

#include "installer/zip/zip_bytes.h"

namespace wisp::zip {

namespace {

using internal::Put16;
using internal::Put32;
using internal::Put64;

constexpr uint16_t kVersionNeeded = 20;       // 2.0: Deflate and folders
constexpr uint16_t kVersionNeededZip64 = 45;  // 4.5: Zip64 records
constexpr uint16_t kDosTime = 0;              // 00:00:00
constexpr uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;  // 1980-01-01
constexpr uint32_t kDefaultExternal = (kUnixRegular | 0644) << 16;

bool IsAscii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The test is strict less-than because a 32-bit field equal to kZip64Marker32 tells a reader to
// look for a Zip64 value, so that value is refused too.
bool Fits32(uint64_t v) { return v < kZip64Marker32; }

}  // namespace

// Compresses in a loop because zlib counts bytes in uInt, so each call gets at most 2^30 bytes of
// input and of free output. Only the last input chunk is passed with Z_FINISH, and the loop ends
// on Z_STREAM_END.
Result<std::string> DeflateRaw(std::string_view bytes, int level) {
  z_stream z{};
  // Negative window bits: raw Deflate, no zlib header or trailer (what zip stores).
  if (deflateInit2(&z, level, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    return Errorf("wisp: zip: cannot start the compressor");
  }
  std::string out;
  // deflateBound is normally enough for the whole stream, but the loop still grows the buffer when
  // little room is left.
  out.resize(deflateBound(&z, static_cast<uLong>(bytes.size())) + 16);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  size_t in_left = bytes.size();
  size_t out_done = 0;
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    // Example: 3 GiB of input gives two 1 GiB calls with Z_NO_FLUSH. After them in_left equals the
    // chunk, so the third call finishes the stream. An empty input finishes on the first call.
    uInt in_chunk = static_cast<uInt>(std::min<size_t>(in_left, 1u << 30));
    z.avail_in = in_chunk;
    if (out.size() - out_done < 64) out.resize(out.size() * 2 + 64);
    // Re-pointed on each pass because the resize above may move the buffer.
    z.next_out = reinterpret_cast<Bytef*>(out.data() + out_done);
    z.avail_out = static_cast<uInt>(std::min<size_t>(out.size() - out_done, 1u << 30));
    uInt out_before = z.avail_out;
    rc = deflate(&z, in_left == in_chunk ? Z_FINISH : Z_NO_FLUSH);
    // Z_BUF_ERROR only means no progress was possible in this call, so the loop goes on.
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
      deflateEnd(&z);
      return Errorf("wisp: zip: compression failed ({})", rc);
    }
    // Progress is read from how far zlib lowered avail_in and avail_out, since zlib may not use
    // the whole chunk or all the space.
    in_left -= in_chunk - z.avail_in;
    out_done += out_before - z.avail_out;
  }
  deflateEnd(&z);
  out.resize(out_done);
  return out;
}

Status ZipWriter::Add(std::string_view name, std::string_view bytes, Method method) {
  return Add(name, bytes, method, EntryOptions{});
}

Status ZipWriter::Add(std::string_view name, std::string_view bytes, Method method, const EntryOptions& options) {
  if (name.size() > std::numeric_limits<uint16_t>::max()) {
    return Errorf("wisp: zip: entry name too long: {} bytes", name.size());
  }
  std::string data;
  if (method == Method::kDeflate) {
    data = WISP_TRY(DeflateRaw(bytes, level_));
  } else {
    data.assign(bytes);
  }
  // Checked before anything is appended, so a refused entry leaves out_ and central_ as they were.
  // out_.size() is where this entry's local header would start.
  if (!Fits32(bytes.size()) || !Fits32(data.size()) || !Fits32(out_.size())) {
    return Errorf("wisp: zip: entry {} does not fit a zip archive without Zip64", std::string(name));
  }

  Central c;
  c.name.assign(name);
  // The host goes in the high byte and spec version 2.0 in the low byte.
  c.version_made_by = static_cast<uint16_t>(options.host << 8 | kVersionNeeded);
  c.flags = options.flags;
  if (!IsAscii(name)) c.flags |= kFlagUtf8;
  c.method = options.method_number.value_or(static_cast<uint16_t>(method));
  // The CRC covers the uncompressed input, not the stored data.
  c.crc = options.crc32.value_or(Crc32(bytes));
  c.compressed = static_cast<uint32_t>(data.size());
  c.uncompressed = options.uncompressed_size.value_or(static_cast<uint32_t>(bytes.size()));
  c.external = options.external_attributes.value_or(kDefaultExternal);
  // Taken before the header is written, so it is the offset of the local header signature.
  c.offset = static_cast<uint32_t>(out_.size());

  // Only the local header uses this name. The central directory keeps c.name, so the two names can
  // differ on purpose.
  const std::string& local_name = options.local_name ? *options.local_name : c.name;
  Put32(out_, kLocalHeaderSignature);
  Put16(out_, kVersionNeeded);
  Put16(out_, c.flags);
  Put16(out_, c.method);
  Put16(out_, kDosTime);
  Put16(out_, kDosDate);
  Put32(out_, c.crc);
  Put32(out_, c.compressed);
  Put32(out_, c.uncompressed);
  Put16(out_, static_cast<uint16_t>(local_name.size()));
  Put16(out_, 0);  // extra field length
  out_ += local_name;
  out_ += data;
  central_.push_back(std::move(c));
  return {};
}

Result<std::string> ZipWriter::Finish(const EndOptions& options) {
  const uint64_t cd_offset = out_.size();
  for (const Central& c : central_) {
    Put32(out_, kCentralHeaderSignature);
    Put16(out_, c.version_made_by);
    Put16(out_, kVersionNeeded);
    Put16(out_, c.flags);
    Put16(out_, c.method);
    Put16(out_, kDosTime);
    Put16(out_, kDosDate);
    Put32(out_, c.crc);
    Put32(out_, c.compressed);
    Put32(out_, c.uncompressed);
    Put16(out_, static_cast<uint16_t>(c.name.size()));
    Put16(out_, 0);  // extra field length
    Put16(out_, 0);  // comment length
    Put16(out_, 0);  // disk number start
    Put16(out_, 0);  // internal attributes
    Put32(out_, c.external);
    Put32(out_, c.offset);
    out_ += c.name;
  }
  const uint64_t cd_size = out_.size() - cd_offset;
  const uint64_t count = central_.size();
  // A count of kZip64Marker16 or more would read as the Zip64 marker in the 16-bit count fields.
  if (!Fits32(cd_offset) || !Fits32(cd_size) || count >= kZip64Marker16) {
    return Errorf("wisp: zip: archive does not fit without Zip64");
  }
  if (options.comment.size() > std::numeric_limits<uint16_t>::max()) {
    return Errorf("wisp: zip: archive comment too long");
  }

  if (options.zip64) {
    const uint64_t zip64_end_offset = out_.size();
    Put32(out_, kZip64EndSignature);
    // The stored size leaves out the 4-byte signature and this 8-byte size field.
    Put64(out_, kZip64EndSize - 12);  // size of the rest of this record
    Put16(out_, static_cast<uint16_t>(kHostUnix << 8 | kVersionNeededZip64));
    Put16(out_, kVersionNeededZip64);
    Put32(out_, options.disk_number);
    Put32(out_, options.central_directory_disk);
    Put64(out_, count);
    Put64(out_, count);
    Put64(out_, cd_size);
    Put64(out_, cd_offset);
    // The locator follows the Zip64 end record directly and points back to it by its offset.
    Put32(out_, kZip64LocatorSignature);
    Put32(out_, options.central_directory_disk);
    Put64(out_, zip64_end_offset);
    Put32(out_, 1);  // total disks
  }

  Put32(out_, kEndSignature);
  // With zip64 set, every classic field holds a marker, which sends a reader to the locator for
  // the real values.
  Put16(out_, options.zip64 ? kZip64Marker16 : options.disk_number);
  Put16(out_, options.zip64 ? kZip64Marker16 : options.central_directory_disk);
  Put16(out_, options.zip64 ? kZip64Marker16 : static_cast<uint16_t>(count));
  Put16(out_, options.zip64 ? kZip64Marker16 : static_cast<uint16_t>(count));
  Put32(out_, options.zip64 ? kZip64Marker32 : static_cast<uint32_t>(cd_size));
  Put32(out_, options.zip64 ? kZip64Marker32 : static_cast<uint32_t>(cd_offset));
  Put16(out_, static_cast<uint16_t>(options.comment.size()));
  out_ += options.comment;

  // A moved-from string is only valid, not known to be empty, so clear makes the reset explicit.
  std::string archive = std::move(out_);
  out_.clear();
  central_.clear();
  return archive;
}

Status ZipWriter::FinishTo(const std::filesystem::path& path, const EndOptions& options) {
  // Finish has already emptied the writer by the time the file is opened, so a failed write cannot
  // be retried from it.
  std::string archive = WISP_TRY(Finish(options));
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return Errorf("wisp: zip: cannot create {}", path.string());
  f.write(archive.data(), static_cast<std::streamsize>(archive.size()));
  // Closing before the check makes a failed final flush show up as a write error.
  f.close();
  if (!f) return Errorf("wisp: zip: cannot write {}", path.string());
  return {};
}

}  // namespace wisp::zip
