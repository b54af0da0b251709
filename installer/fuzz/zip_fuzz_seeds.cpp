// Writes a small seed corpus for zip_reader_fuzz into the folder given as the
// only argument: ordinary, stored, empty, variant and deliberately odd archives.

#include <cstdio>
#include <fstream>
#include <string>

#include "installer/zip/zip_writer.h"

using namespace wisp::zip;

// Exits with status 2 unless exactly one folder is given. Each make call writes one seedN.zip,
// numbered 0, 1, 2 and so on in call order.
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  int n = 0;
  auto save = [&](const std::string& bytes) {
    std::ofstream f(dir + "/seed" + std::to_string(n++) + ".zip", std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  };
  // fill adds the entries to a fresh writer; end sets the end record's options, such as its
  // comment.
  auto make = [&](auto fill, EndOptions end = {}) {
    ZipWriter w;
    fill(w);
    save(WISP_MUST(w.Finish(end)));
  };
  make([](ZipWriter& w) { WISP_MUST(w.Add("a.txt", "hello hello hello\n")); });
  make([](ZipWriter& w) {
    WISP_MUST(w.Add("gui-install.ps1", "param()\nexit 0\n"));
    WISP_MUST(w.Add("zh-CN.tsv", "key\tvalue\n"));
    WISP_MUST(w.Add("names/tuffa/zh-CN.tsv", "key\tother\n"));
    WISP_MUST(w.Add("stored.bin", std::string("\x00\x01\x02\x03", 4), Method::kStored));
  });
  make([](ZipWriter&) {});
  make([](ZipWriter& w) { WISP_MUST(w.Add("empty", "")); });
  EntryOptions link;
  // The Unix file type and mode go in the upper 16 bits of the external attributes: here a
  // symbolic link with mode 0777.
  link.external_attributes = (kUnixSymlink | 0777) << 16;
  make([&](ZipWriter& w) { WISP_MUST(w.Add("link", "target", Method::kStored, link)); });
  EntryOptions descriptor;
  // Sets the data-descriptor flag on a 3000-byte deflated entry.
  descriptor.flags = kFlagDataDescriptor;
  make([&](ZipWriter& w) { WISP_MUST(w.Add("d", std::string(3000, 'x'), Method::kDeflate, descriptor)); });
  EndOptions comment;
  comment.comment = "comment";
  make([](ZipWriter& w) { WISP_MUST(w.Add("c/d/e.txt", "e")); }, comment);
  return 0;
}
