// Pello-Installer.exe on a machine without the WebView2 Runtime (Wine has
// none): the player gets a message box that names the runtime and where to
// get it, pressing OK ends the program with status 0, the reason is in the
// installer log, and the game folder is left exactly as it was.
//
// Runs the real program under Wine with an X display (tests/e2e/xvfb-run.sh).

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "base/utf.h"
#include "testing/scratch_folder.h"
#include "webview2/discovery.h"

namespace wisp::installer {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// Every file and folder below `root` with its bytes (folders as "<dir>").
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string name = FromWide(fs::relative(entry.path(), root).wstring());
    tree[name] = entry.is_directory() ? "<dir>" : ReadAll(entry.path());
  }
  return tree;
}

fs::path ProgramBesideTest() {
  wchar_t self[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  return fs::path(std::wstring(self, n)).parent_path() / L"Pello-Installer.exe";
}

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  return name;
}

std::string TextOf(HWND hwnd) {
  wchar_t text[2048] = {};
  GetWindowTextW(hwnd, text, 2048);
  return FromWide(text);
}

struct Search {
  DWORD pid = 0;
  HWND found = nullptr;
};

// A visible dialog-class window of the process: the message box.
HWND FindMessageBox(DWORD pid) {
  Search search{pid};
  EnumWindows(
      [](HWND hwnd, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        DWORD owner = 0;
        GetWindowThreadProcessId(hwnd, &owner);
        if (owner != s->pid || !IsWindowVisible(hwnd) || ClassOf(hwnd) != L"#32770") return TRUE;
        s->found = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

struct Children {
  std::string text;
  HWND ok = nullptr;
};

Children ReadChildren(HWND box) {
  Children children;
  EnumChildWindows(
      box,
      [](HWND hwnd, LPARAM param) -> BOOL {
        auto* c = reinterpret_cast<Children*>(param);
        std::string text = TextOf(hwnd);
        c->text += text + "\n";
        if (_wcsicmp(ClassOf(hwnd).c_str(), L"Button") == 0 && text == "OK") c->ok = hwnd;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&children));
  return children;
}

TEST(PelloInstallerExe, WithoutWebView2TellsThePlayerWhereToGetItAndTouchesNothing) {
  const fs::path program = ProgramBesideTest();
  ASSERT_TRUE(fs::exists(program)) << program;

  ScratchFolder work("pello-exe-test-");
  const fs::path game = work / "game";
  const fs::path temp = work / "temp";
  fs::create_directories(temp);
  WriteFile(game / "PelloRezozaze.exe", "MZ not really a game");
  WriteFile(game / "PelloRezozaze_Data/Managed/Assembly-CSharp.dll", std::string(4096, '\x5a'));
  WriteFile(game / "PelloRezozaze_Data/Managed/UnityEngine.UI.dll", "ui");
  WriteFile(game / u8"Pello-发布链接.txt", "https://example.org/release\n");
  fs::copy_file(program, game / "Pello-Installer.exe");
  const auto before = Tree(game);

  // The child inherits these: its log goes to the scratch folder, and no
  // runtime folder is named for it.
  SetEnvironmentVariableW(L"TEMP", temp.c_str());
  SetEnvironmentVariableW(L"TMP", temp.c_str());
  SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", nullptr);

  std::wstring exe = (game / "Pello-Installer.exe").wstring();
  std::wstring command = L"\"" + exe + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, game.c_str(), &startup,
                             &process));
  CloseHandle(process.hThread);

  // Generous: the first window of a fresh Wine session takes a while.
  HWND box = nullptr;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (!box && std::chrono::steady_clock::now() < deadline &&
         WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
    box = FindMessageBox(process.dwProcessId);
    if (!box) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  if (!box) TerminateProcess(process.hProcess, 1);
  ASSERT_NE(box, nullptr) << "no message box appeared";

  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // let it finish laying out
  Children children = ReadChildren(box);
  const std::string shown = TextOf(box) + "\n" + children.text;
  std::printf("the message box (%ls) shows:\n%s\n", ClassOf(box).c_str(), shown.c_str());
  const std::string link(webview2::DownloadLink());
  EXPECT_NE(shown.find("Pello Rezozaze"), std::string::npos) << shown;
  EXPECT_NE(shown.find("WebView2 Runtime"), std::string::npos) << shown;
  EXPECT_NE(shown.find(link), std::string::npos) << shown;

  if (children.ok) {
    SendMessageW(children.ok, BM_CLICK, 0, 0);
  } else {
    ADD_FAILURE() << "no OK button in the box:\n" << shown;
    PostMessageW(box, WM_CLOSE, 0, 0);
  }
  DWORD waited = WaitForSingleObject(process.hProcess, 60000);
  if (waited != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
  ASSERT_EQ(waited, WAIT_OBJECT_0) << "the program did not end after OK";
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  EXPECT_EQ(status, 0u);

  EXPECT_EQ(Tree(game), before);
  std::string log = ReadAll(temp / "Pello-Installer.log");
  EXPECT_NE(log.find("WebView2 Runtime is not installed"), std::string::npos) << log;
  EXPECT_NE(log.find(link), std::string::npos) << log;
}

}  // namespace
}  // namespace wisp::installer
