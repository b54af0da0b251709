/*
 * Runs the helper program through RunHidden to check that arguments arrive byte for byte, that
 * alternating standard output and standard error lines come back in write order, and that a
 * missing program is an error rather than an exit status.
 */
#include "installer/process.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace wisp::installer {
namespace {

namespace fs = std::filesystem;

// The helper is expected beside the running test binary.
fs::path Helper() {
#ifdef _WIN32
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  return fs::path(self).parent_path() / L"process_test_helper.exe";
#else
  return fs::read_symlink("/proc/self/exe").parent_path() / "process_test_helper";
#endif
}

TEST(ProcessTest, ArgumentsArriveUnchangedAndOutputIsInterleaved) {
  // The first argument is the helper's exit status and is not echoed; the rest cover an empty
  // string, quotes, trailing backslashes and non-ASCII text.
  const std::vector<std::string> args = {
      "3", "plain", "with space", "", "say \"hi\"", "trailing\\", "C:\\Games\\Pello Rezozaze\\", "佩洛 游戏"};
  auto run = RunHidden(Helper(), args);
  ASSERT_TRUE(run.ok()) << run.Err().Text();
  EXPECT_EQ(run->exit_status, 3u);
  EXPECT_EQ(run->output,
            "[plain]\n[with space]\n[]\n[say \"hi\"]\n[trailing\\]\n[C:\\Games\\Pello Rezozaze\\]\n[佩洛 游戏]\n");
}

TEST(ProcessTest, ExitStatusZeroAndMissingProgram) {
  auto ok = RunHidden(Helper(), {"0"});
  ASSERT_TRUE(ok.ok()) << ok.Err().Text();
  EXPECT_EQ(ok->exit_status, 0u);
  EXPECT_EQ(ok->output, "");

  auto missing = RunHidden(Helper().parent_path() / "no-such-program.exe", {});
  ASSERT_FALSE(missing.ok());
  // rfind at position 0 tests for a prefix.
  EXPECT_EQ(missing.Err().Text().rfind("wisp: exec: ", 0), 0u) << missing.Err().Text();
}

}  // namespace
}  // namespace wisp::installer
