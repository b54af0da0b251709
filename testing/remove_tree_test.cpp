#include "testing/remove_tree.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/random.h"
#include "core/app/crash_log.h"
#include "core/app/paths.h"
#include "testing/watchdog.h"

namespace fs = std::filesystem;

namespace wisp::testing {
namespace {

fs::path FreshFolder() {
  fs::path root = fs::temp_directory_path() / ("wisp-remove-tree-" + RandomBase32(10).ValueOr("fallback"));
  fs::create_directories(root);
  return root;
}

void Write(const fs::path& file) { std::ofstream(file) << "x"; }

TEST(RemoveTreeTest, RemovesNestedFoldersAndFiles) {
  fs::path root = FreshFolder();
  fs::create_directories(root / "a" / "b" / "c");
  fs::create_directories(root / "empty");
  Write(root / "top.txt");
  Write(root / "a" / "one.txt");
  Write(root / "a" / "b" / "c" / "deep.txt");
  EXPECT_FALSE(RemoveTree(root));
  EXPECT_FALSE(fs::exists(root));
}

TEST(RemoveTreeTest, MissingFolderIsNoError) {
  fs::path root = FreshFolder();
  fs::remove(root);
  EXPECT_FALSE(RemoveTree(root));
  EXPECT_FALSE(RemoveTree(root / "below"));
}

// The crash log is held open with delete sharing, as an application leaves it:
// under Wine such a file is only marked for deletion and stays listed, which
// is where remove_all never ends. The removal must end either way, and its
// answer must match what is left.
TEST(RemoveTreeTest, EndsWhenAFileInsideIsStillOpen) {
  fs::path root = FreshFolder();
  fs::create_directories(root / "logs");
  Write(root / "logs" / "other.txt");
  LogCrashes(TextOf(root / "logs" / "crash.log"));
  ASSERT_TRUE(fs::exists(root / "logs" / "crash.log"));
  std::error_code ec;
  {
    Watchdog guard("RemoveTree of a folder holding an open file");
    ec = RemoveTree(root);
  }
  EXPECT_EQ(!ec, !fs::exists(root)) << ec.message();
  EXPECT_FALSE(fs::exists(root / "logs" / "other.txt"));
  CloseCrashLog();
  EXPECT_FALSE(RemoveTree(root));
  EXPECT_FALSE(fs::exists(root));
}

}  // namespace
}  // namespace wisp::testing
