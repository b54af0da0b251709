#pragma once
// ZipReader reads a zip archive held in memory (the installer's payload is
// embedded in the executable's read-only data).
//
// Hand-written because no library offers a zip container reader that serves
// both the Linux and the mingw build without dragging in a large dependency;
// zlib does the inflating.
//
// Open() checks the whole container before it returns: the end record, every
// central directory header and every local header, and that entry data lie
// inside the archive without overlapping. Read() inflates one entry and checks
// its size and CRC-32, so damaged data is an error, never silent garbage.
// Refused with an error: encrypted entries, multi-disk archives, Zip64
// archives, and compression methods other than Stored and Deflate.
//
// A reader borrows the archive bytes; they must outlive it. Read() is const
// and may be called from several threads at once.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "installer/zip/zip_format.h"

namespace wisp::zip {

struct Entry {
  std::string name;
  uint16_t version_made_by = 0;
  uint16_t flags = 0;
  Method method = Method::kStored;
  uint32_t crc32 = 0;
  uint64_t compressed_size = 0;
  uint64_t uncompressed_size = 0;
  uint32_t external_attributes = 0;
  uint64_t local_header_offset = 0;
  uint64_t data_offset = 0;  // first byte of the (compressed) data

  // The host system recorded in "version made by".
  uint16_t Host() const { return version_made_by >> 8; }
  // True for an entry that describes a folder: a name ending in "/", the
  // MS-DOS directory attribute, or a Unix folder mode.
  bool IsFolder() const;
  // True when the entry is a plain file: not a folder, and, when made on Unix
  // with a file type recorded, of the regular-file type (not a link, device,
  // pipe or socket).
  bool IsRegularFile() const;
};

class ZipReader {
 public:
  // Parses and checks the container. `archive` must outlive the reader.
  static Result<ZipReader> Open(std::string_view archive);

  const std::vector<Entry>& Entries() const { return entries_; }

  // The entry's content, inflated and checked against its size and CRC-32.
  Result<std::string> Read(const Entry& entry) const;
  // The same into `out` (resized), reusing its storage.
  Status ReadInto(const Entry& entry, std::string& out) const;

 private:
  explicit ZipReader(std::string_view archive) : archive_(archive) {}

  std::string_view archive_;
  std::vector<Entry> entries_;
};

}  // namespace wisp::zip
