// Unpacking speed of the installer's own zip path (validation, inflate with
// CRC checks, private file creation) beside Info-ZIP's "unzip -q -o" on the
// same archive, in one run. Prints MB/s of unpacked data, median of 3.
//
//   zip_bench [size-in-MB]      (default 50)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "installer/files.h"
#include "installer/installer.h"
#include "installer/process.h"
#include "installer/test_support.h"
#include "installer/zip/zip_writer.h"

namespace fs = std::filesystem;
using namespace wisp;
using namespace wisp::installer;

namespace {

// Reports success without opening anything: the Installer below needs some LinkOpener, and nothing
// here should start a program.
struct NoOpener : LinkOpener {
  Status OpenExternal(const std::string&) override { return {}; }
};

// Mixed content like the payload's: text that compresses well, and noise
// (pictures, fonts, deltas) that does not.
std::string Content(size_t size, bool compressible, uint32_t seed) {
  std::string s;
  s.reserve(size);
  // Each file's seed gives its own xorshift state, so files differ from one another and a rerun
  // rebuilds the same archive.
  uint32_t x = seed * 2654435761u + 1;
  static const char* kWords[] = {"pello ", "rezozaze ", "cow ", "field ", "\t", "sign ", "1.0.2 ", "\n", "zh-CN "};
  while (s.size() < size) {
    // One xorshift32 step, with shifts 13, 17 and 5.
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    if (compressible) {
      s += kWords[x % 9];
    } else {
      // Noise: the four bytes of the state, low byte first.
      for (int i = 0; i < 4; ++i) s += static_cast<char>(x >> (8 * i));
    }
  }
  // The last word can run past `size`, and this cut makes each file exactly `size` bytes, which
  // the byte count after unpacking relies on.
  s.resize(size);
  return s;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  // With 3 rounds this is the middle value; for an even count it takes the upper of the two middle
  // ones.
  return v[v.size() / 2];
}

template <class F>
double Seconds(F&& f) {
  auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  // A missing argument means 50; text that is not a number gives 0, and so an archive with no
  // entries.
  const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 50;
  const fs::path work = WISP_MUST(MakeTempFolder(UserTempFolder(), "wisp-zip-bench-"));

  // The archive: files from 4 KiB to 2 MiB in a few folders, 60 % compressible.
  zip::ZipWriter writer;
  size_t total = 0;
  // Sizes cycle through 4 KiB, 8 KiB and on up to 2 MiB (4096 << 0..9), and files are added until
  // the decimal megabytes are reached, so the last file can overshoot by up to 2 MiB.
  for (uint32_t i = 0; total < megabytes * 1000000; ++i) {
    const size_t size = size_t{4096} << (i % 10);
    const std::string name = "folder" + std::to_string(i % 7) + "/file" + std::to_string(i) + ".bin";
    // i % 5 < 3 holds for 3 of every 5 files: 60 % compressible text, the rest noise.
    WISP_MUST(writer.Add(name, Content(size, i % 5 < 3, i)));
    total += size;
  }
  const size_t entries = writer.EntryCount();
  const std::string archive = WISP_MUST(writer.Finish());
  const fs::path archive_path = work / "bench.zip";
  {
    std::ofstream f(archive_path, std::ios::binary);
    f.write(archive.data(), static_cast<std::streamsize>(archive.size()));
  }
  std::printf("archive: %zu entries, %.1f MB unpacked, %.1f MB packed\n", entries, total / 1e6, archive.size() / 1e6);

  NoOpener opener;
  Installer installer(work, false, archive, opener, work);
  std::vector<double> ours, unzip;
  for (int round = 0; round < 3; ++round) {
    // A fresh, empty folder for each tool and round, so no run finds files left by another.
    const fs::path a = work / ("ours" + std::to_string(round));
    const fs::path b = work / ("unzip" + std::to_string(round));
    fs::create_directory(a);
    fs::create_directory(b);
    ours.push_back(Seconds([&] { WISP_MUST(InstallerTestPeer::ExtractPatch(installer, a, "pello")); }));
    unzip.push_back(Seconds([&] {
      // The timing includes starting the unzip process.
      auto run = WISP_MUST(RunHidden("unzip", {"-q", "-o", archive_path.string(), "-d", b.string()}));
      if (run.exit_status != 0) Fatal("unzip failed: " + run.output);
    }));
    // Both must have unpacked everything.
    for (const fs::path& dir : {a, b}) {
      size_t bytes = 0, files = 0;
      for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (e.is_regular_file()) bytes += e.file_size(), ++files;
      }
      // Both counts must match what the writer was given; otherwise the speed would be measured on
      // partial work.
      if (bytes != total || files != entries) Fatal("incomplete unpacking in " + dir.string());
    }
    RemoveAllQuietly(a);
    RemoveAllQuietly(b);
  }
  RemoveAllQuietly(work);
  std::printf("%-28s %8.1f MB/s  (median of 3: %.3f s)\n", "wisp zip reader + unpack", total / 1e6 / Median(ours),
              Median(ours));
  std::printf("%-28s %8.1f MB/s  (median of 3: %.3f s)\n", "Info-ZIP unzip -q -o", total / 1e6 / Median(unzip),
              Median(unzip));
  // A value above 1 means the installer's path unpacks faster than unzip.
  std::printf("ratio: %.2fx unzip's speed\n", Median(unzip) / Median(ours));
  return 0;
}
