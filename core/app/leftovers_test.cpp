/*
 * Checks that only entries named with the executable's own leftover prefix count and get removed,
 * leftover folders included with their contents. Also checks that the relaunch hand-over file
 * holds each argument followed by a NUL.
 */
#include "core/app/leftovers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/app/app_files.h"
#include "core/app/paths.h"
#include "core/app/relaunch.h"
#include "testing/scratch_folder.h"

namespace fs = std::filesystem;

namespace wisp {
namespace {

TEST(Leftovers, OnlyTheProgramsOwn) {
  // The rejected cases are the bare prefix with nothing after it, another name's leftovers, a name
  // without the leading dot, and the executable's name without ".old-".
  struct Case {
    const char* entry;
    bool want;
  } cases[] = {
      {".Pello-Installer.exe.old-1", true},
      {".Pello-Installer.exe.old-20261215", true},
      {".Pello-Installer.exe.old-", false},
      {".mods.old-1", false},
      {".PelloRezozaze.exe.old-1", false},
      {"Pello-Installer.exe.old-1", false},
      {".Pello-Installer.exe", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(IsUpdateLeftover(c.entry, "Pello-Installer.exe"), c.want);
  }
}

TEST(Leftovers, CleanUpKeepsThePlayersFolders) {
  testing::ScratchFolder scratch("wisp-leftovers-");
  const fs::path& dir = scratch.path();
  fs::create_directories(dir / ".mods.old-1" / "saved");
  std::ofstream(dir / ".mods.old-1" / "saved" / "mod.dll") << "player's";
  fs::create_directories(dir / ".Pello-Installer.exe.old-2" / "inside");
  std::ofstream(dir / ".Pello-Installer.exe.old-1") << "old exe";
  std::ofstream(dir / "Pello-Installer.exe") << "current exe";
  std::ofstream(dir / "PelloRezozaze.exe") << "game";

  // Two entries go: the old file and the old folder, along with its nested folder. The similarly
  // named ".mods.old-1" folder, the current executable and the other program stay.
  EXPECT_EQ(CleanUpdateLeftovers(TextOf(dir / "Pello-Installer.exe")), 2);
  EXPECT_TRUE(fs::exists(dir / ".mods.old-1" / "saved" / "mod.dll"));
  EXPECT_TRUE(fs::exists(dir / "Pello-Installer.exe"));
  EXPECT_TRUE(fs::exists(dir / "PelloRezozaze.exe"));
  EXPECT_FALSE(fs::exists(dir / ".Pello-Installer.exe.old-1"));
  EXPECT_FALSE(fs::exists(dir / ".Pello-Installer.exe.old-2"));
}

TEST(Relaunch, HandOverWritesArgumentsWithNuls) {
  testing::ScratchFolder scratch("wisp-relaunch-");
  std::string file = TextOf(scratch / "handover");
  ASSERT_TRUE(WriteRelaunchHandOver(file, {"--restore", "two words", ""}).ok());
  auto bytes = ReadAppFile(file);
  ASSERT_TRUE(bytes.ok());
  // Each argument is followed by a NUL, including the empty last one: 10 + 10 + 1 = 21 bytes.
  EXPECT_EQ(*bytes, std::string("--restore\0two words\0\0", 21));
}

}  // namespace
}  // namespace wisp
