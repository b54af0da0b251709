/*
 * Tests the path rules with a table of names and the verdict IsCleanRelativePath must give each. A
 * second test checks that the device-name lookup registers no exit handler.
 */
#include "installer/patch_plan.h"

#include <gtest/gtest.h>

#include "testing/exit_handlers.h"

namespace wisp::installer {
namespace {

TEST(PatchPlanTest, CleanRelativePaths) {
  const struct {
    const char* name;
    bool clean;
  } cases[] = {
      {"gui-install.ps1", true},
      {"payload/Assembly-CSharp.dll.delta", true},
      {"signs/zh-CN/SEASIDE_BehindRoad_NOOK.png", true},
      {"字体/说明.txt", true},
      {".hidden", true},
      {"a..b", true},
      {"", false},
      {"/a", false},
      {"a/", false},
      {"a//b", false},
      {".", false},
      {"..", false},
      {"a/./b", false},
      {"a/../b", false},
      {"a\\b", false},
      {"c:", false},
      {"a:b", false},
      {"a*b", false},
      {"a?b", false},
      {"a|b", false},
      {"a<b", false},
      {"a\"b", false},
      {"a\x01" "b", false},
      {"a\x7f", false},
      {"bad\xff" "utf8", false},
      {"CON", false},
      {"dir/nul.txt", false},
      {"Com1.png", false},
      {"lpt9", false},
      {"console", true},
      {"com10", true},
      {"trailing.", false},
      {"trailing ", false},
      {" leading", true},
  };
  // Streaming the name labels a failing case, since many rows share the same verdict.
  for (const auto& c : cases) EXPECT_EQ(IsCleanRelativePath(c.name), c.clean) << c.name;
}

// The lookup runs in a child process, which passes ExitHandlersRegisteredBy's result straight to
// _Exit; _Exit runs no exit handlers itself, and the test requires 0. The threadsafe style re-runs
// the test binary for the child instead of forking a threaded process.
TEST(PatchPlanTest, DeviceNamesAreNeverTornDown) {
  // The install runs on a worker that may still check a path while the process exits.
  if (!wisp::testing::kCountsExitHandlers) GTEST_SKIP() << "cannot count exit handlers here";
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  EXPECT_EXIT(std::_Exit(wisp::testing::ExitHandlersRegisteredBy([] { (void)IsCleanRelativePath("con.txt"); })),
              ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace wisp::installer
