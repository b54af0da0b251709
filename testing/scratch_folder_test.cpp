/*
 * Checks that two scratch folders are distinct, empty directories whose names start with their
 * prefix, and that destruction removes nested contents.
 */
#include "testing/scratch_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

namespace fs = std::filesystem;

namespace wisp::testing {
namespace {

TEST(ScratchFolderTest, EachIsANewFolderOfItsOwn) {
  ScratchFolder a, b("wisp-scratch-test-");
  EXPECT_TRUE(fs::is_directory(a.path()));
  EXPECT_TRUE(fs::is_directory(b.path()));
  EXPECT_NE(a.path(), b.path());
  EXPECT_TRUE(fs::is_empty(a.path()));
  // rfind from position 0 answers 0 only when the name begins with the prefix.
  EXPECT_EQ(b.path().filename().string().rfind("wisp-scratch-test-", 0), 0u);
}

TEST(ScratchFolderTest, RemovedWithWhatItHolds) {
  fs::path kept;
  {
    ScratchFolder scratch;
    kept = scratch.path();
    fs::create_directories(scratch / "a/b");
    std::ofstream(scratch / "a/b/file.txt") << "x";
    EXPECT_TRUE(fs::exists(scratch / "a/b/file.txt"));
  }
  // kept outlives the object, so the folder's absence is checked after the destructor ran.
  EXPECT_FALSE(fs::exists(kept));
}

}  // namespace
}  // namespace wisp::testing
