#pragma once
// ZipWriter builds a standard zip archive in memory: local headers, file data
// (raw Deflate through zlib, or stored), the central directory and the end
// record. The payload builder uses it for the installer's patch archive, and
// tests use its knobs to craft archives that a careful reader must refuse.
//
// Entries carry a fixed timestamp (1980-01-01 00:00) so that the same inputs
// always give the same bytes. Zip64 is not written: an archive or entry past
// 4 GiB is an error.
//
// Not thread-safe; one writer per thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "installer/zip/zip_crc.h"
#include "installer/zip/zip_format.h"

namespace wisp::zip {

// Per-entry knobs. The defaults make an ordinary regular file; the others
// exist to build damaged or unusual archives on purpose.
struct EntryOptions {
  // Raw external attributes; empty means a regular file with Unix mode 0644.
  std::optional<uint32_t> external_attributes;
  // Host system written in "version made by" (kHostUnix unless set).
  uint16_t host = kHostUnix;
  // Extra general-purpose flag bits (kFlagEncrypted, ...); kFlagUtf8 is added
  // by itself when the name is not plain ASCII.
  uint16_t flags = 0;
  // A CRC-32 to write instead of the true one.
  std::optional<uint32_t> crc32;
  // A name for the local header that differs from the central directory's.
  std::optional<std::string> local_name;
  // The uncompressed size to record instead of the true one.
  std::optional<uint32_t> uncompressed_size;
  // The method number to record instead of `method` (the data is still
  // written as `method` produced it).
  std::optional<uint16_t> method_number;
};

// Knobs of the end record.
struct EndOptions {
  uint16_t disk_number = 0;             // non-zero makes a "multi-disk" archive
  uint16_t central_directory_disk = 0;
  std::string comment;
  // Writes a Zip64 end record and locator and puts the 0xFFFF/0xFFFFFFFF
  // markers in the classic end record.
  bool zip64 = false;
};

class ZipWriter {
 public:
  // `level` is the zlib compression level for Deflate entries (0-9).
  explicit ZipWriter(int level = 9) : level_(level) {}

  // Appends one entry. A name is written as given (use "/" between parts; a
  // name ending in "/" is a folder entry to a reader).
  Status Add(std::string_view name, std::string_view bytes, Method method = Method::kDeflate);
  Status Add(std::string_view name, std::string_view bytes, Method method, const EntryOptions& options);

  // Appends raw bytes between entries, e.g. to simulate a prefix or junk.
  void AddRaw(std::string_view bytes) { out_.append(bytes); }

  // Writes the central directory and the end record and returns the archive.
  // The writer is empty afterwards.
  Result<std::string> Finish(const EndOptions& options = {});
  // Finish, then write the archive to `path` (replacing a file there).
  Status FinishTo(const std::filesystem::path& path, const EndOptions& options = {});

  size_t EntryCount() const { return central_.size(); }

 private:
  struct Central {
    std::string name;
    uint16_t version_made_by;
    uint16_t flags;
    uint16_t method;
    uint32_t crc;
    uint32_t compressed;
    uint32_t uncompressed;
    uint32_t external;
    uint32_t offset;
  };

  int level_;
  std::string out_;
  std::vector<Central> central_;
};

// Raw Deflate of `bytes` at `level` (what a zip entry of method 8 holds).
Result<std::string> DeflateRaw(std::string_view bytes, int level = 9);

}  // namespace wisp::zip
