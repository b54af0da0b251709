/*
 * Table tests for the argument helpers and for the Windows argument quoting that relaunch uses,
 * with each case labelled by SCOPED_TRACE where it helps.
 */
#include "core/app/args.h"

#include <gtest/gtest.h>

#include "core/app/relaunch.h"

namespace wisp {
namespace {

using Args = std::vector<std::string>;

// A marker in the program-path slot stays, only the first of two markers goes, and an empty list
// is left alone.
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

// Schemes come back lower-cased. Drive paths in either slash style, a leading digit, a space, an
// empty scheme and plain paths all give empty.
TEST(Args, LaunchURLScheme) {
  struct Case {
    const char* arg;
    const char* want;
  } cases[] = {
      {"pello://open?id=7", "pello"},
      {"PELLO://Open", "pello"},
      {"Web+Pello.v-2:x", "web+pello.v-2"},
      {"pello://host/%zz", "pello"},  // the rest is the handler's to judge
      {"C:\\games\\a.po", ""},
      {"c:/games/a.po", ""},
      {"1pello:x", ""},
      {"my app:x", ""},
      {":x", ""},
      {"/home/a/b.po", ""},
      {"b.po", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arg);
    EXPECT_EQ(LaunchURLScheme(c.arg), c.want);
  }
}

// Outside Windows the slash before the drive letter is kept, so the expected path differs per
// platform.
TEST(Args, PathOfFileURL) {
#if defined(_WIN32)
  const char* drive = "C:/Games/a b.po";
#else
  const char* drive = "/C:/Games/a b.po";
#endif
  struct Case {
    const char* url;
    const char* want;
  } cases[] = {
      {"file:///tmp/a%20b.po", "/tmp/a b.po"},
      {"FILE:///tmp/%C3%A9t%C3%A9.po", "/tmp/\xc3\xa9t\xc3\xa9.po"},
      {"file://host/share/x.po", "/share/x.po"},
      {"file://host", ""},
      {"file:///C:/Games/a%20b.po", drive},
      {"file:x%41.po", "xA.po"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(PathOfFileURL(c.url), c.want);
  }
}

// Only a lower-case ".exe" suffix is removed, and only once; ".exe" alone leaves nothing and falls
// back to "Wisp".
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
  // Relies on the test binary's name containing core_app_test.
  EXPECT_NE(args[0].find("core_app_test"), std::string::npos) << args[0];
  EXPECT_NE(ExecutablePath().find("core_app_test"), std::string::npos);
}

// Empty arguments and those with a space are quoted, and inner quotes are escaped. A trailing
// backslash before the closing quote is doubled, while backslashes in an unquoted argument stay as
// they are.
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
