/*
 * Checks that a non-ASCII file name survives PathOf and TextOf, both in memory and through a real
 * file on disk.
 */
#include "base/utf_path.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/scratch_folder.h"

namespace fs = std::filesystem;

namespace wisp {
namespace {

TEST(UtfPath, NonAsciiNameRoundTripsThroughTheFileSystem) {
  const std::string name = "Пелло 汉化 \xf0\x9f\x90\x84.txt";
  EXPECT_EQ(TextOf(PathOf(name)), name);

  testing::ScratchFolder scratch;
  { std::ofstream(PathOf(scratch.text() + "/" + name)) << "x"; }
  std::vector<std::string> listed;
  // Only file names are converted back. The expected one-entry list needs the scratch folder to
  // start empty.
  for (const auto& e : fs::directory_iterator(scratch.path())) listed.push_back(TextOf(e.path().filename()));
  EXPECT_EQ(listed, std::vector<std::string>{name});
}

}  // namespace
}  // namespace wisp
