/*
 * Tests DefaultPath, ResourcesFolder and the App's path overrides with bases that point into a
 * scratch folder; the base folders themselves are not created beforehand, so whether a folder
 * exists afterwards shows what DefaultPath created.
 */
#include "core/app/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "testing/app_fixture.h"
#include "testing/scratch_folder.h"

namespace fs = std::filesystem;

namespace wisp {
namespace {

class PathsTest : public ::testing::Test {
 protected:
  PathsTest() {
    bases_.exe = TextOf(root_ / "bin" / "tool.exe");
    bases_.home = TextOf(root_ / "home");
    bases_.temp = TextOf(root_ / "tmp");
    bases_.app_data = TextOf(root_ / "roaming");
    bases_.local_app_data = TextOf(root_ / "local");
    bases_.working_folder = TextOf(root_ / "work");
  }
  // Builds the expected text the same way the bases were built, so separators match on every
  // platform.
  std::string At(std::initializer_list<const char*> parts) {
    fs::path p = root_;
    for (const char* part : parts) p /= part;
    return TextOf(p);
  }

  testing::ScratchFolder scratch_{"wisp-paths-"};
  fs::path root_ = scratch_.path();
  PathBases bases_;
};

TEST_F(PathsTest, Table) {
  struct Case {
    const char* name;
    std::string want;
    // created is true only for userData, logs and cache; every other name must leave no folder
    // behind.
    bool created;
  } cases[] = {
      {"exe", At({"bin", "tool.exe"}), false},
      {"home", At({"home"}), false},
      {"temp", At({"tmp"}), false},
      {"appData", At({"roaming"}), false},
      {"userData", At({"roaming", "Tool"}), true},
      {"logs", At({"roaming", "Tool", "logs"}), true},
      {"cache", At({"local", "Tool"}), true},
      {"desktop", At({"home", "Desktop"}), false},
      {"documents", At({"home", "Documents"}), false},
      {"downloads", At({"home", "Downloads"}), false},
      {"music", At({"home", "Music"}), false},
      {"pictures", At({"home", "Pictures"}), false},
      {"videos", At({"home", "Videos"}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto path = DefaultPath(c.name, "Tool", bases_);
    ASSERT_TRUE(path.ok()) << path.Err().Text();
    EXPECT_EQ(*path, c.want);
    std::error_code ec;
    EXPECT_EQ(fs::is_directory(PathOf(*path), ec), c.created);
  }
}

TEST_F(PathsTest, UnknownNamesFail) {
  // Names are matched exactly: a case variant, an empty name and an unlisted name all fail with
  // the quoted name.
  for (const char* name : {"Temp", "userdata", "", "crash"}) {
    SCOPED_TRACE(name);
    auto path = DefaultPath(name, "Tool", bases_);
    ASSERT_FALSE(path.ok());
    EXPECT_EQ(path.Err().Text(), std::string("wisp: unknown path \"") + name + "\"");
  }
}

TEST_F(PathsTest, MissingBaseFolderIsAnError) {
  // With an empty base the recorded error text comes back unchanged, without a prefix.
  bases_.app_data.clear();
  bases_.app_data_error = "%AppData% is not defined";
  auto path = DefaultPath("userData", "Tool", bases_);
  ASSERT_FALSE(path.ok());
  EXPECT_EQ(path.Err().Text(), "%AppData% is not defined");
}

TEST_F(PathsTest, FolderThatCannotBeCreatedIsAnError) {
  fs::create_directories(root_);
  // A file where the roaming folder should be makes creating roaming/Tool fail.
  std::ofstream(root_ / "roaming") << "a file where a folder should be";
  auto path = DefaultPath("userData", "Tool", bases_);
  ASSERT_FALSE(path.ok());
  EXPECT_EQ(path.Err().Text().rfind("wisp: cannot create ", 0), 0u) << path.Err().Text();
}

#if !defined(_WIN32)
TEST_F(PathsTest, OnlyFoldersItMakesGetTheDefaultMode) {
  constexpr auto kPrivate = fs::perms::owner_all;
  constexpr auto kDefault = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec;
  // Existing private folders: DefaultPath must find them and leave their 0700 mode alone.
  fs::create_directories(root_ / "roaming" / "Tool");
  fs::permissions(root_ / "roaming", kPrivate);
  fs::permissions(root_ / "roaming" / "Tool", kPrivate);
  // Under umask 077 created folders would come out 0700, so seeing 0755 proves the explicit
  // permissions call ran.
  mode_t umask_before = ::umask(077);  // what the created folders would get on their own
  struct Case {
    const char* name;
    fs::path folder;
    fs::perms want;
  } cases[] = {
      {"userData", root_ / "roaming" / "Tool", kPrivate},
      {"logs", root_ / "roaming", kPrivate},
      {"logs", root_ / "roaming" / "Tool" / "logs", kDefault},
      {"cache", root_ / "local", kDefault},
      {"cache", root_ / "local" / "Tool", kDefault},
  };
  // logs makes only roaming/Tool/logs, as its parents exist; cache makes both local and
  // local/Tool.
  for (const auto& c : cases) {
    SCOPED_TRACE(TextOf(c.folder));
    ASSERT_TRUE(DefaultPath(c.name, "Tool", bases_).ok());
    // A second start finds them all in place and changes nothing.
    ASSERT_TRUE(DefaultPath(c.name, "Tool", bases_).ok());
    // Masking with perms::all drops bits outside the permission set before comparing.
    EXPECT_EQ(fs::status(c.folder).permissions() & fs::perms::all, c.want);
  }
  ::umask(umask_before);
}
#endif

TEST_F(PathsTest, Resources) {
  fs::create_directories(root_ / "App" / "Contents" / "MacOS");
  // wisp-build-123 sits two levels above bin, the last ancestor InDevBuildFolder checks.
  fs::create_directories(root_ / "wisp-build-123" / "out" / "bin");
  EXPECT_EQ(ResourcesFolder(At({"App", "Contents", "MacOS", "tool"}), bases_.working_folder),
            At({"App", "Contents", "Resources"}));
  EXPECT_EQ(ResourcesFolder(At({"wisp-build-123", "out", "bin", "tool"}), bases_.working_folder),
            At({"work", "resources"}));
  fs::create_directories(root_ / "plain");
  // The tool files are never created, so canonical fails and each case uses the unresolved path.
  EXPECT_EQ(ResourcesFolder(At({"plain", "tool"}), bases_.working_folder), At({"plain"}));
}

TEST_F(PathsTest, OverrideWinsThroughTheApp) {
  testing::TestApp app;
  // An override replaces the default, but it does not make an unknown name such as "Temp" valid.
  app->SetPath("temp", "/elsewhere");
  auto temp = app->Path("temp");
  ASSERT_TRUE(temp.ok());
  EXPECT_EQ(*temp, "/elsewhere");
  auto bad = app->Path("Temp");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.Err().Text(), "wisp: unknown path \"Temp\"");
}

}  // namespace
}  // namespace wisp
