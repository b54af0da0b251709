// The service running real install scripts: PowerShell 7 ("pwsh" on PATH)
// stands in for Windows PowerShell on Linux.

#include <gtest/gtest.h>

#include <thread>

#include "installer/installer.h"
#include "installer/problem.h"
#include "installer/test_support.h"

namespace wisp::installer {
namespace {

namespace fs = std::filesystem;

// Builds a single-quoted PowerShell literal with each quote doubled, so a path ending in Pello
// 游戏's folder becomes one ending in Pello 游戏''s folder'.
std::string Quoted(const fs::path& p) {
  std::string s = TextOf(p), out = "'";
  for (char c : s) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

// Each script starts with a UTF-8 byte-order mark and declares the parameters RunPatch passes:
// -GameRoot, plus -Uninstall in restore mode. $ErrorActionPreference 'Stop' makes errors stop the
// script.
std::string Script(std::string_view body) {
  return "\xEF\xBB\xBFparam([string]$GameRoot, [switch]$Uninstall)\n$ErrorActionPreference = 'Stop'\n" +
         std::string(body) + "\n";
}

struct Game {
  ScratchFolder base, temp;
  fs::path root;
  RecordingOpener opener;
  std::string archive;
  std::unique_ptr<Installer> installer;
  // The game folder's name holds a space, Chinese characters and a quote, so both the argument
  // passing and Quoted must carry them whole; the executable only needs to exist as a regular
  // file.
  Game(std::string_view script_body, bool restore = false) : root(base / "Pello 游戏's folder") {
    fs::create_directory(root);
    WriteTextFile(root / std::string(kGameExecutable), "MZ");
    archive = MakeArchive({{"gui-install.ps1", Script(script_body)},
                           {"cow-name.txt", "pello\n"},
                           {"names/tuffa/cow-name.txt", "tuffa\n"}});
    // archive is a member declared before installer, so it outlives the installer, which keeps
    // only a view of it.
    installer = std::make_unique<Installer>(root, restore, archive, opener, temp.path(), "https://a.example/");
  }
  std::string Log() { return ReadTextFile(temp / std::string(kLogFile)); }
  bool HasLog() { return fs::exists(temp / std::string(kLogFile)); }
};

TEST(InstallerPwshTest, SuccessRunsTheScriptWithItsArguments) {
  for (bool restore : {false, true}) {
    SCOPED_TRACE(restore ? "restore" : "install");
    ScratchFolder out;
    const fs::path report = out / "report.txt";
    // The script writes its own path, $GameRoot, $Uninstall and the unpacked cow name to a file
    // outside the temp folder, which is removed after the run. In restore mode the pello files are
    // unpacked whatever name is passed.
    Game g("$cow = [IO.File]::ReadAllText((Join-Path $PSScriptRoot 'cow-name.txt'))\n"
           "[IO.File]::WriteAllText(" + Quoted(report) + ", \"$PSCommandPath|$GameRoot|$Uninstall|$cow\")\n"
           "Write-Output 'some progress'; [Console]::Error.WriteLine('a warning')\n"
           "exit 0",
           restore);
    EXPECT_EQ(g.installer->Apply(restore ? "" : "tuffa"), kOK);
    EXPECT_FALSE(g.installer->busy);
    EXPECT_FALSE(g.HasLog());
    EXPECT_TRUE(PatchFoldersIn(g.temp.path()).empty());  // removed after success

    const std::string got = ReadTextFile(report);
    const std::string script_prefix = TextOf(g.temp / std::string(kTempPrefix));
    // rfind at position 0 checks that got starts with the prefix, showing the script ran from a
    // kTempPrefix folder inside the temp folder.
    EXPECT_EQ(got.rfind(script_prefix, 0), 0u) << got;
    const std::string rest = got.substr(got.find("/gui-install.ps1|"));
    EXPECT_EQ(rest, "/gui-install.ps1|" + TextOf(g.root) + (restore ? "|True|pello\n" : "|False|tuffa\n"));
  }
}

// Each log is the error line followed by stdout and stderr in the order the script wrote them, so
// the two streams are captured as one. Output that names both an open game and a wrong build is
// classified kGameOpen.
TEST(InstallerPwshTest, FailuresAreLoggedAndClassified) {
  const struct {
    const char* what;
    const char* body;
    std::string_view code;
    const char* log;
  } cases[] = {
      {"exit status with interleaved output",
       "[Console]::Out.WriteLine('first'); [Console]::Error.WriteLine('second'); [Console]::Out.WriteLine('third')\n"
       "exit 3",
       kFailed, "exit status 3\nfirst\nsecond\nthird\n"},
      {"game open before wrong build",
       "[Console]::Out.WriteLine('Unsupported game build 1 (want 1.0.2)')\n"
       "[Console]::Error.WriteLine('Close Pello Rezozaze first.')\nexit 1",
       kGameOpen, "exit status 1\nUnsupported game build 1 (want 1.0.2)\nClose Pello Rezozaze first.\n"},
      {"wrong build", "[Console]::Error.WriteLine('Unrecognized localization runtime ABC.')\nexit 1", kWrongBuild,
       "exit status 1\nUnrecognized localization runtime ABC.\n"},
      {"another installer", "[Console]::Out.WriteLine('Another patch installer is running.')\nexit 1", kBusy,
       "exit status 1\nAnother patch installer is running.\n"},
      {"silent failure", "exit 255", kFailed, "exit status 255\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Game g(c.body);
    EXPECT_EQ(g.installer->Apply("pello"), c.code);
    EXPECT_FALSE(g.installer->busy);
    EXPECT_EQ(g.Log(), c.log);
    EXPECT_TRUE(PatchFoldersIn(g.temp.path()).empty());  // removed after failure
  }
}

TEST(InstallerPwshTest, OverlappingApplyGetsBusy) {
  ScratchFolder out;
  const fs::path go = out / "go";
  Game g("while (-not (Test-Path -LiteralPath " + Quoted(go) + ")) { Start-Sleep -Milliseconds 20 }\nexit 0");
  std::string first;
  // The first Apply runs on its own thread; the loop below waits until it has claimed busy, so the
  // second call surely overlaps it.
  std::thread worker([&] { first = g.installer->Apply("pello"); });
  while (!g.installer->busy) std::this_thread::yield();
  EXPECT_EQ(g.installer->Apply("tuffa"), kBusy);  // at once, while the first waits for "go"
  EXPECT_TRUE(g.installer->RefuseToClose());       // the window stays while it works
  WriteTextFile(go, "");
  worker.join();
  EXPECT_EQ(first, kOK);
  EXPECT_FALSE(g.installer->busy);
  EXPECT_FALSE(g.HasLog());
  // With busy cleared the close goes through, and from then on Apply would answer kBusy.
  EXPECT_FALSE(g.installer->RefuseToClose());  // and closes once it is done
}

// fs::status follows the link to real.exe, a regular file, so the folder counts as the game's.
TEST(InstallerPwshTest, ExecutableReachedThroughALinkIsAccepted) {
  Game g("exit 0");
  const fs::path exe = g.root / std::string(kGameExecutable);
  fs::rename(exe, g.root / "real.exe");
  fs::create_symlink(g.root / "real.exe", exe);
  EXPECT_EQ(g.installer->Apply("pello"), kOK);
}

}  // namespace
}  // namespace wisp::installer
