/*
 * Checks the size limit of TrimCrashLog and that a full log is still appended to. Outside Windows,
 * death tests check that an uncaught exception and Fatal's message reach the log file of the
 * process that died.
 */
#include "core/app/crash_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "base/env.h"
#include "base/random.h"
#include "core/app/app_files.h"
#include "core/app/dev_mode.h"
#include "core/app/paths.h"

namespace fs = std::filesystem;

namespace wisp {
namespace {

class CrashLogTest : public ::testing::Test {
 protected:
  CrashLogTest() {
    // A death test runs again in a new process: it finds the parent's folder
    // through the environment.
    std::string inherited = GetEnv("WISP_CRASH_TEST_DIR");
    // An empty variable means this is the parent, which gets a fresh random folder. In the death
    // test's child, the parent's folder is reused so the parent can read what the child wrote.
    dir_ = inherited.empty() ? fs::temp_directory_path() / ("wisp-crash-" + RandomBase32(10).ValueOr("x"))
                             : PathOf(inherited);
    fs::create_directories(dir_);
    path_ = TextOf(dir_ / "crash.log");
  }
  ~CrashLogTest() override {
    CloseCrashLog();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void Fill(uint64_t size) {
    std::ofstream out(PathOf(path_), std::ios::binary);
    out << std::string(size, 'x');
  }

  fs::path dir_;
  std::string path_;
};

TEST_F(CrashLogTest, KeptUpToOneMebibyte) {
  struct Case {
    uint64_t size;
    uint64_t want;
  } cases[] = {{0, 0}, {1048575, 1048575}, {1048576, 1048576}, {1048577, 0}, {3000000, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    Fill(c.size);
    TrimCrashLog(path_);
    EXPECT_EQ(fs::file_size(PathOf(path_)), c.want);
  }
}

TEST_F(CrashLogTest, MissingLogIsNoProblem) {
  TrimCrashLog(path_);
  EXPECT_FALSE(fs::exists(PathOf(path_)));
}

TEST_F(CrashLogTest, FullLogIsAppendedTo) {
  // Exactly the limit is not over it, so LogCrashes keeps the content and appends to it.
  Fill(kCrashLogLimit);
  LogCrashes(path_);
  WriteCrashReport("wisp: fatal signal 11\n");
  CloseCrashLog();
  WriteCrashReport("wisp: to standard error only\n");
  // Only the first report reaches the file: "wisp: fatal signal 11\n" is 22 bytes. The second is
  // written after CloseCrashLog, so it goes to standard error alone.
  EXPECT_EQ(fs::file_size(PathOf(path_)), kCrashLogLimit + 22);
}

#if !defined(_WIN32)
TEST_F(CrashLogTest, UncaughtExceptionIsReported) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  setenv("WISP_CRASH_TEST_DIR", TextOf(dir_).c_str(), 1);
  EXPECT_DEATH(
      {
        LogCrashes(path_);
        try {
          throw std::runtime_error("boom");
        } catch (...) {
          std::terminate();  // what an exception escaping a thread's function does
        }
      },
      "wisp: fatal: terminate called after an uncaught exception: boom");
  unsetenv("WISP_CRASH_TEST_DIR");
  auto log = ReadAppFile(path_);
  ASSERT_TRUE(log.ok());
  EXPECT_NE(log->find("uncaught exception: boom"), std::string::npos);
}

TEST_F(CrashLogTest, FatalsReasonReachesTheLog) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  setenv("WISP_CRASH_TEST_DIR", TextOf(dir_).c_str(), 1);
  EXPECT_DEATH(
      {
        LogCrashes(path_);
        Fatal("wisp: NewWindow called before the application is ready");
      },
      "wisp: NewWindow called before the application is ready");
  unsetenv("WISP_CRASH_TEST_DIR");
  auto log = ReadAppFile(path_);
  ASSERT_TRUE(log.ok());
  // rfind at position 0 asks whether the log begins with this text. It expects Fatal's reason
  // first, immediately followed by the signal line of the abort that comes after it.
  EXPECT_EQ(log->rfind("wisp: NewWindow called before the application is ready\nwisp: fatal signal 6\n", 0), 0u)
      << *log;
}
#endif

}  // namespace
}  // namespace wisp
