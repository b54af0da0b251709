/*
 * Table test of PowerState: each case writes kBefore to the file, runs one event with a saver
 * returning the case's value, then compares the file with the expected contents, and checks that
 * the folder was asked only for suspend and resume.
 */
#include "core/app/power_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/random.h"
#include "core/app/app_files.h"
#include "core/app/paths.h"
#include "testing/remove_tree.h"

namespace fs = std::filesystem;

namespace wisp {
namespace {

TEST(PowerState, KeepsTheRestorationStateOnlyWhereTheProcessMayEnd) {
  const std::string kBefore = "earlier state";
  struct Case {
    const char* kind;
    std::optional<std::string> saved;  // what the saver returns
    bool device;
    bool dev;
    // none means the file must be gone; kBefore means the event left it untouched.
    std::optional<std::string> want;  // the file afterwards; none when absent
  } cases[] = {
      {"suspend", "bytes", true, false, "bytes"},
      {"suspend", "bytes", false, true, "bytes"},
      {"suspend", "bytes", false, false, kBefore},
      {"suspend", std::nullopt, true, false, std::nullopt},
      {"resume", "bytes", true, false, std::nullopt},
      {"resume", "bytes", true, true, kBefore},
      {"resume", "bytes", false, false, kBefore},
      {"lock-screen", "bytes", true, false, kBefore},
  };
  // The random suffix keeps concurrent runs apart; "fallback" is used if no random text could be
  // made.
  fs::path folder = fs::temp_directory_path() / ("wisp-power-test-" + RandomBase32(10).ValueOr("fallback"));
  fs::create_directories(folder);
  std::string file = TextOf(folder / "restoration.state");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " device=" + std::to_string(c.device) + " dev=" + std::to_string(c.dev));
    ASSERT_TRUE(WriteAppFile(file, kBefore).ok());
    PowerState state;
    state.SetSaver([&] { return c.saved; });
    int asked = 0;
    state.PowerEvent(
        c.kind,
        [&]() -> Result<std::string> {
          ++asked;
          return TextOf(folder);
        },
        c.device, c.dev);
    // lock-screen returns before the folder is asked; suspend and resume ask exactly once.
    EXPECT_EQ(asked, std::string(c.kind) == "lock-screen" ? 0 : 1) << "the folder is asked only when needed";
    auto now = ReadAppFile(file);
    EXPECT_EQ(now.ok() ? std::optional<std::string>(*now) : std::nullopt, c.want);
#if !defined(_WIN32)
    if (c.want == "bytes") {
      // A file written from the saver gets mode 0600.
      EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms(0600));
    }
#endif
  }
  testing::RemoveScratchFolder(folder);
}

}  // namespace
}  // namespace wisp
