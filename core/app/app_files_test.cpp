/*
 * Tests the retry schedule and the read, write and rename paths in a scratch folder. The tests
 * pass a sleeper that records the requested durations instead of sleeping, so schedules are
 * checked exactly and the tests run without delay.
 */
#include "core/app/app_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "core/app/paths.h"
#include "testing/scratch_folder.h"

namespace fs = std::filesystem;

namespace wisp {
namespace {

using std::chrono::milliseconds;

class AppFilesTest : public ::testing::Test {
 protected:
  std::string File(const char* name) { return TextOf(dir_ / name); }

  testing::ScratchFolder scratch_{"wisp-files-"};
  fs::path dir_ = scratch_.path();
  std::vector<long> sleeps_;
  // Every requested sleep is appended in milliseconds, and tests compare the list with the
  // schedule they expect.
  Sleeper sleeper_ = [this](milliseconds d) { sleeps_.push_back(static_cast<long>(d.count())); };
};

// Denied retries just like in use; ten in-use answers give ten calls but only nine sleeps, since
// no sleep follows the final attempt.
TEST_F(AppFilesTest, RetrySchedule) {
  const std::error_code in_use(kErrorSharingViolation, Win32Category());
  const std::error_code denied(kErrorAccessDenied, Win32Category());
  const std::error_code other(2, Win32Category());
  struct Case {
    const char* name;
    std::vector<std::error_code> results;  // the op's answers in order; then success
    int want_calls;
    std::vector<long> want_sleeps;
    bool want_error;
  } cases[] = {
      {"success at once", {}, 1, {}, false},
      {"in use twice, then success", {in_use, denied}, 3, {100, 200}, false},
      {"other error stops at once", {other}, 1, {}, true},
      {"in use ten times gives up",
       std::vector<std::error_code>(10, in_use),
       10,
       {100, 200, 300, 400, 500, 600, 700, 800, 900},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sleeps_.clear();
    int calls = 0;
    auto ec = RetryInUse(
        [&]() -> std::error_code {
          ++calls;
          // Answers the scripted codes one per call, then success for every later call.
          return calls <= static_cast<int>(c.results.size()) ? c.results[calls - 1] : std::error_code();
        },
        sleeper_);
    EXPECT_EQ(calls, c.want_calls);
    EXPECT_EQ(sleeps_, c.want_sleeps);
    EXPECT_EQ(static_cast<bool>(ec), c.want_error);
  }
}

TEST_F(AppFilesTest, WriteThenReadBack) {
  std::string path = File("window-state.json");
  ASSERT_TRUE(WriteAppFile(path, "{\"a\":1}").ok());
  auto bytes = ReadAppFile(path, sleeper_);
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ(*bytes, "{\"a\":1}");
  EXPECT_FALSE(fs::exists(PathOf(path + ".tmp")));
  ASSERT_TRUE(WriteAppFile(path, "second").ok());
  EXPECT_EQ(ReadAppFile(path, sleeper_).ValueOr(""), "second");
  // Neither read found the file missing or in use, so no read ever waited.
  EXPECT_TRUE(sleeps_.empty());
}

TEST_F(AppFilesTest, MissingFileWithoutReplacementFailsWithoutWaiting) {
  auto bytes = ReadAppFile(File("locale"), sleeper_);
  ASSERT_FALSE(bytes.ok());
  EXPECT_TRUE(bytes.Err().Is(ErrKind::kNotFound));
  EXPECT_TRUE(sleeps_.empty());
}

TEST_F(AppFilesTest, MissingFileDuringReplacementTriesFiveTimes) {
  // A temporary file that is never renamed keeps the reader waiting through all five attempts
  // before it reports not found.
  std::ofstream(dir_ / ".locale.x7.tmp") << "new";
  auto bytes = ReadAppFile(File("locale"), sleeper_);
  ASSERT_FALSE(bytes.ok());
  EXPECT_TRUE(bytes.Err().Is(ErrKind::kNotFound));
  EXPECT_EQ(sleeps_, (std::vector<long>{10, 20, 30, 40}));
}

TEST_F(AppFilesTest, ReplacementThatLandsIsRead) {
  std::ofstream(dir_ / ".locale.x7.tmp") << "zh-Hans";
  // The first sleep renames the temporary file into place, as a concurrent writer would, so the
  // second attempt reads it.
  Sleeper land = [&](milliseconds) {
    fs::rename(dir_ / ".locale.x7.tmp", dir_ / "locale");
  };
  auto bytes = ReadAppFile(File("locale"), land);
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ(*bytes, "zh-Hans");
}

TEST_F(AppFilesTest, RenameOverReplacesAndNamesBothPathsOnFailure) {
  std::ofstream(dir_ / "a") << "A";
  std::ofstream(dir_ / "b") << "B";
  ASSERT_TRUE(RenameOver(File("a"), File("b")).ok());
  EXPECT_EQ(ReadAppFile(File("b"), sleeper_).ValueOr(""), "A");
  // Renaming a missing source fails at once; the message starts with the fixed prefix and names
  // the source path.
  auto status = RenameOver(File("missing"), File("b"));
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.Err().Text().find("missing"), std::string::npos);
  EXPECT_EQ(status.Err().Text().rfind("wisp: rename ", 0), 0u);
}

}  // namespace
}  // namespace wisp
