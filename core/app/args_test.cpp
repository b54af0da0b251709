#include "core/app/args.h"

#include <gtest/gtest.h>

#include "core/app/relaunch.h"

namespace wisp {
namespace {

using Args = std::vector<std::string>;

TEST(Args, LoginMarkerIsRemovedOnce) {
  struct Case {
    Args in;
    Args want;
    bool removed;
  } cases[] = {
      {{"prog", "--wisp-opened-at-login", "--restore"}, {"prog", "--restore"}, true},
      {{"prog", "--restore"}, {"prog", "--restore"}, false},
      {{"--wisp-opened-at-login"}, {"--wisp-opened-at-login"}, false},
      {{"prog", "--wisp-opened-at-login", "--wisp-opened-at-login"}, {"prog", "--wisp-opened-at-login"}, true},
      {{}, {}, false},
  };
  for (auto& c : cases) {
    Args args = c.in;
    EXPECT_EQ(StripLoginMarker(args), c.removed);
    EXPECT_EQ(args, c.want);
  }
}

TEST(Args, NameFromExecutable) {
  struct Case {
    const char* exe;
    const char* want;
  } cases[] = {
      {"Tool.exe", "Tool"},
      {"Tool.EXE", "Tool.EXE"},
      {"dir/Pello-Installer.exe", "Pello-Installer"},
      {"tool", "tool"},
      {"a.exe.exe", "a.exe"},
      {"exe", "exe"},
      {".exe", "Wisp"},
      {"", "Wisp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exe);
    EXPECT_EQ(NameFromExecutable(c.exe), c.want);
  }
}

TEST(Args, ProcessArgsStartWithTheProgram) {
  Args args = ProcessArgs();
  ASSERT_FALSE(args.empty());
  EXPECT_NE(args[0].find("core_app_test"), std::string::npos) << args[0];
  EXPECT_NE(ExecutablePath().find("core_app_test"), std::string::npos);
}

TEST(Relaunch, WindowsArgumentQuoting) {
  struct Case {
    const char* arg;
    const char* want;
  } cases[] = {
      {"plain", "plain"},
      {"", "\"\""},
      {"two words", "\"two words\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\path with space\\", "\"C:\\path with space\\\\\""},
      {"C:\\no\\space", "C:\\no\\space"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arg);
    EXPECT_EQ(QuoteWindowsArg(c.arg), c.want);
  }
}

}  // namespace
}  // namespace wisp
