/*
 * Tests the zip reader against archives from the package's writer and from a foreign fixture. It
 * covers round trips, byte-for-byte determinism, entry kind detection, refusal of damaged or
 * unsupported archives with "wisp: zip: " errors, overlap detection and archive comments. Build
 * fills a ZipWriter through a callback and finishes it with optional end record settings.
 * EntryOptions and EndOptions let a test write deliberately wrong fields.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "installer/zip/zip_bytes.h"
#include "installer/zip/zip_reader.h"
#include "installer/zip/zip_writer.h"

std::string_view ForeignZip();  // testdata/foreign.zip, written by Python's zipfile

namespace wisp::zip {
namespace {

// A fixed-seed pseudo-random mix of a repeated phrase and single bytes, so it compresses but not
// trivially, and every call with the same size returns the same text.
std::string Mixed(size_t size) {
  std::string s;
  uint32_t x = 12345;
  while (s.size() < size) {
    x = x * 1103515245 + 12345;
    s += (x >> 16) % 3 == 0 ? std::string(1, static_cast<char>(x >> 8)) : "words repeat often ";
  }
  s.resize(size);
  return s;
}

std::string Build(const std::function<void(ZipWriter&)>& fill, const EndOptions& end = {}) {
  ZipWriter w;
  fill(w);
  return WISP_MUST(w.Finish(end));
}

TEST(ZipTest, RoundTrip) {
  const std::string big = Mixed(300000);
  const std::string archive = Build([&](ZipWriter& w) {
    ASSERT_TRUE(w.Add("a.txt", "hello\n").ok());
    ASSERT_TRUE(w.Add("dir/big.bin", big).ok());
    ASSERT_TRUE(w.Add("stored.txt", "kept as is", Method::kStored).ok());
    ASSERT_TRUE(w.Add("名字/牛.txt", "pello\n").ok());
    ASSERT_TRUE(w.Add("empty", "").ok());
    ASSERT_TRUE(w.Add("empty-stored", "", Method::kStored).ok());
  });
  auto reader = ZipReader::Open(archive);
  ASSERT_TRUE(reader.ok()) << reader.Err().Text();
  const struct {
    const char* name;
    std::string content;
    Method method;
  } want[] = {{"a.txt", "hello\n", Method::kDeflate},  {"dir/big.bin", big, Method::kDeflate},
              {"stored.txt", "kept as is", Method::kStored}, {"名字/牛.txt", "pello\n", Method::kDeflate},
              {"empty", "", Method::kDeflate},             {"empty-stored", "", Method::kStored}};
  ASSERT_EQ(reader->Entries().size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    const Entry& e = reader->Entries()[i];
    EXPECT_EQ(e.name, want[i].name);
    EXPECT_EQ(e.method, want[i].method) << e.name;
    EXPECT_TRUE(e.IsRegularFile()) << e.name;
    auto content = reader->Read(e);
    ASSERT_TRUE(content.ok()) << content.Err().Text();
    EXPECT_EQ(*content, want[i].content) << e.name;
  }
  // The Mixed data must shrink below half its size under Deflate.
  EXPECT_LT(reader->Entries()[1].compressed_size, big.size() / 2);
  // The non-ASCII name makes the writer set the UTF-8 name flag.
  EXPECT_TRUE(reader->Entries()[3].flags & kFlagUtf8);
}

TEST(ZipTest, SameInputsGiveSameBytes) {
  auto make = [] { return Build([](ZipWriter& w) { ASSERT_TRUE(w.Add("x", Mixed(5000)).ok()); }); };
  // Two independent builds of the same input must be identical, so the writer's output depends
  // only on what it is given.
  EXPECT_EQ(make(), make());
}

TEST(ZipTest, ReadsAForeignArchiveWithDataDescriptors) {
  auto reader = ZipReader::Open(ForeignZip());
  ASSERT_TRUE(reader.ok()) << reader.Err().Text();
  const auto& entries = reader->Entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_TRUE(entries[0].flags & kFlagDataDescriptor);
  // This entry's local header defers CRC and sizes to a data descriptor, so Open skips comparing
  // them and Read must still check the central values.
  EXPECT_EQ(WISP_MUST(reader->Read(entries[0])), "written through a data descriptor\n");
  std::string lines;
  for (int i = 0; i < 1000; ++i) lines += "line " + std::to_string(i) + "\n";
  EXPECT_EQ(WISP_MUST(reader->Read(entries[1])), lines);
  EXPECT_TRUE(entries[0].IsRegularFile());  // permission bits without a file type
  EXPECT_TRUE(entries[2].IsFolder());
}

TEST(ZipTest, EntryKinds) {
  const struct {
    const char* name;
    std::optional<uint32_t> external;
    uint16_t host;
    bool folder, regular;
  } cases[] = {
      {"file", std::nullopt, kHostUnix, false, true},
      {"dir/", std::nullopt, kHostUnix, true, false},
      {"dosdir", kDosDirectory, kHostMsDos, true, false},
      {"dosfile", 0x20, kHostMsDos, false, true},
      {"unixdir", (kUnixDirectory | 0755) << 16, kHostUnix, true, false},
      {"link", (kUnixSymlink | 0777) << 16, kHostUnix, false, false},
      {"fifo", (0010000 | 0644) << 16, kHostUnix, false, false},
      {"bare-mode", 0644 << 16, kHostUnix, false, true},
  };
  // Each case writes one empty stored entry with the given external attributes and host; nullopt
  // leaves the writer's default attributes.
  for (const auto& c : cases) {
    EntryOptions o;
    o.external_attributes = c.external;
    o.host = c.host;
    const std::string archive = Build([&](ZipWriter& w) { ASSERT_TRUE(w.Add(c.name, "", Method::kStored, o).ok()); });
    auto reader = ZipReader::Open(archive);
    ASSERT_TRUE(reader.ok()) << c.name << ": " << reader.Err().Text();
    EXPECT_EQ(reader->Entries()[0].IsFolder(), c.folder) << c.name;
    EXPECT_EQ(reader->Entries()[0].IsRegularFile(), c.regular) << c.name;
  }
}

// Archives a careful reader must refuse, at Open or at Read, with a clear text.
TEST(ZipTest, RefusesBadArchives) {
  const std::string good = Build([](ZipWriter& w) {
    ASSERT_TRUE(w.Add("one.txt", Mixed(20000)).ok());
    ASSERT_TRUE(w.Add("two.txt", "second").ok());
  });
  // A one-entry archive of 20000 bytes of Mixed with the given options, so each case changes one
  // field.
  auto with = [](EntryOptions o, Method m = Method::kDeflate) {
    return Build([&](ZipWriter& w) { ASSERT_TRUE(w.Add("one.txt", Mixed(20000), m, o).ok()); });
  };
  // XOR with 0x55 changes only the byte at `at` in a copy of good.
  auto flip = [&](size_t at) {
    std::string s = good;
    s[at] = static_cast<char>(s[at] ^ 0x55);
    return s;
  };
  EntryOptions encrypted, wrong_crc, bad_method, local_name, bigger, smaller, stored_sizes, descriptor_crc;
  encrypted.flags = kFlagEncrypted;
  wrong_crc.crc32 = 0xDEADBEEF;
  bad_method.method_number = 12;  // bzip2
  local_name.local_name = "other.txt";
  // The real content is 20000 bytes, so 20001 and 19999 test both directions of the size check in
  // ReadInto.
  bigger.uncompressed_size = 20001;
  smaller.uncompressed_size = 19999;
  stored_sizes.uncompressed_size = 5;
  // With a data descriptor the local CRC is not compared at Open, so the wrong CRC must be caught
  // by Read.
  descriptor_crc.flags = kFlagDataDescriptor;
  descriptor_crc.crc32 = 1;
  EndOptions multi_disk, zip64;
  multi_disk.disk_number = 1;
  zip64.zip64 = true;

  // Offset 60 lies in one.txt's compressed data after its 30-byte local header and 7-byte name;
  // the last offset steps back over the 22-byte end record and two 46-byte central headers with
  // 7-byte names to the first central signature.
  const struct {
    const char* what;
    std::string archive;
    const char* error;
  } cases[] = {
      {"empty input", "", "not a zip archive"},
      {"not a zip", std::string(100, 'x'), "not a zip archive"},
      {"truncated to half", good.substr(0, good.size() / 2), "not a zip archive"},
      {"truncated end record", good.substr(0, good.size() - 3), "not a zip archive"},
      {"data cut out", good.substr(0, 100) + good.substr(400), "corrupt"},
      {"encrypted", with(encrypted), "encrypted entries are not supported"},
      {"multi-disk", Build([](ZipWriter& w) { ASSERT_TRUE(w.Add("a", "b").ok()); }, multi_disk),
       "multi-disk archives are not supported"},
      {"zip64", Build([](ZipWriter& w) { ASSERT_TRUE(w.Add("a", "b").ok()); }, zip64),
       "Zip64 archives are not supported"},
      {"unknown method", with(bad_method), "compression method 12 is not supported"},
      {"local name differs", with(local_name), "local header disagrees"},
      {"wrong crc", with(wrong_crc), "checksum mismatch"},
      {"wrong crc behind a data descriptor", with(descriptor_crc), "checksum mismatch"},
      {"declared size too big", with(bigger), "size mismatch"},
      {"declared size too small", with(smaller), "size mismatch"},
      {"stored sizes differ", with(stored_sizes, Method::kStored), "stored entry with two different sizes"},
      {"compressed byte flipped", flip(60), "one.txt"},
      {"central signature broken", flip(good.size() - 22 - 46 - 7 - 46 - 7), "bad central directory header"},
  };
  // The error comes from Open or else from the first entry whose Read fails; a case that fully
  // succeeds leaves it empty and fails the expectation.
  for (const auto& c : cases) {
    auto reader = ZipReader::Open(c.archive);
    std::string error;
    if (!reader.ok()) {
      error = reader.Err().Text();
    } else {
      for (const Entry& e : reader->Entries()) {
        auto content = reader->Read(e);
        if (!content.ok()) {
          error = content.Err().Text();
          break;
        }
      }
    }
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": got " << (error.empty() ? "success" : error);
    if (!error.empty()) {
      // Every error text, from Open or Read, starts with the package prefix.
      EXPECT_EQ(error.rfind("wisp: zip: ", 0), 0u) << error;
    }
  }
}

TEST(ZipTest, RefusesOverlappingEntries) {
  // Two central headers pointing at one local header.
  std::string archive = Build([](ZipWriter& w) {
    ASSERT_TRUE(w.Add("a", "same").ok());
    ASSERT_TRUE(w.Add("a", "same").ok());
  });
  const size_t end = archive.size() - kEndSize;
  // With a one-letter name and no extra field, the first central header takes 46 + 1 bytes, so
  // this is the start of the second header; 42 bytes into it is its local header offset.
  const size_t second_central = internal::Get32(archive, end + 16) + kCentralHeaderSize + 1;
  // Zeroing it points the second entry at offset 0, the first local header, whose name also
  // matches, so only the overlap check can refuse it.
  for (int i = 0; i < 4; ++i) archive[second_central + 42 + i] = 0;
  auto reader = ZipReader::Open(archive);
  ASSERT_FALSE(reader.ok());
  EXPECT_EQ(reader.Err().Text(), "wisp: zip: corrupt archive: entries overlap");
}

TEST(ZipTest, ArchiveCommentIsAccepted) {
  EndOptions end;
  end.comment = "built by a test";
  // The comment follows the end record, so FindEnd must match the record by its comment length
  // rather than expect it in the last 22 bytes.
  std::string archive = Build([](ZipWriter& w) { ASSERT_TRUE(w.Add("a", "b").ok()); }, end);
  auto reader = ZipReader::Open(archive);
  ASSERT_TRUE(reader.ok()) << reader.Err().Text();
  EXPECT_EQ(WISP_MUST(reader->Read(reader->Entries()[0])), "b");
}

}  // namespace
}  // namespace wisp::zip
