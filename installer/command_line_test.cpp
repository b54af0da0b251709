/*
 * Checks the Windows command-line quoting against fixed expected strings on every platform, and on
 * Windows also feeds the built line to CommandLineToArgvW to see each argument come back
 * unchanged. Both checks share one table of cases, so a case added there is tested both ways.
 */
#include "installer/command_line.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
// windows.h first: shellapi.h needs its macros.
#include <shellapi.h>

#include "base/utf.h"
#endif

namespace wisp::installer {
namespace {

// Each row is an argument and its expected QuoteArgument text; the raw strings show the
// backslashes exactly as they appear on the command line.
const struct {
  const char* arg;
  const char* quoted;
} kCases[] = {
    {"-NoLogo", "-NoLogo"},
    {"", R"("")"},
    {"a b", R"("a b")"},
    {"C:\\Games\\Pello Rezozaze", R"("C:\Games\Pello Rezozaze")"},
    {"C:\\Games\\Pello Rezozaze\\", R"("C:\Games\Pello Rezozaze\\")"},
    {"C:\\trailing\\", R"(C:\trailing\)"},  // no space: left alone, backslash kept
    {"say \"hi\"", R"("say \"hi\"")"},
    {"back\\\"quote", R"("back\\\"quote")"},
    {"two\\\\\" x", R"("two\\\\\" x")"},
    {"\"", R"("\"")"},
    {"\\\\server\\share\\x y\\\\", R"("\\server\share\x y\\\\")"},
    {"D:\\游戏\\佩洛 汉化", R"("D:\游戏\佩洛 汉化")"},
    {"tab\there", "\"tab\there\""},
    {"new\nline", "\"new\nline\""},
};

TEST(CommandLineTest, QuoteArgument) {
  for (const auto& c : kCases) EXPECT_EQ(QuoteArgument(c.arg), c.quoted) << c.arg;
}

TEST(CommandLineTest, BuildCommandLine) {
  EXPECT_EQ(BuildCommandLine("C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe",
                             {"-File", "C:\\Temp\\pello-patch-x\\gui-install.ps1", "-GameRoot", "D:\\My Games\\"}),
            R"("C:\Windows\System32\WindowsPowerShell\v1.0\powershell.exe" -File )"
            R"(C:\Temp\pello-patch-x\gui-install.ps1 -GameRoot "D:\My Games\\")");
}

#ifdef _WIN32
// The system's own parser gives every argument back unchanged.
TEST(CommandLineTest, RoundTripsThroughCommandLineToArgvW) {
  std::vector<std::string> args;
  for (const auto& c : kCases) args.push_back(c.arg);
  // The program path holds a space, so the test also shows the always-quoted first token coming
  // back whole.
  const std::wstring line = ToWide(BuildCommandLine("C:\\Program Files\\x\\prog.exe", args));
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(line.c_str(), &argc);
  ASSERT_NE(argv, nullptr);
  ASSERT_EQ(argc, static_cast<int>(args.size()) + 1);
  EXPECT_EQ(FromWide(argv[0]), "C:\\Program Files\\x\\prog.exe");
  for (size_t i = 0; i < args.size(); ++i) EXPECT_EQ(FromWide(argv[i + 1]), args[i]) << i;
  // CommandLineToArgvW returns one allocation, which LocalFree releases.
  LocalFree(argv);
}
#endif

}  // namespace
}  // namespace wisp::installer
