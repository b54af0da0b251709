// pello-installer (Pello-Installer.exe on Windows): the installer program.
//
// Decides between install and restore mode from the command line, serves the
// embedded page, binds the installer service so the page can call it, keeps the
// application and its window alive while an install runs, opens the one
// 560 x 370 frameless window once the application is ready, and runs until the
// window closes. Failures before the window exists go to the installer log only,
// except a missing web engine, which the player is also told about in a native
// message box: it is the one failure the player can put right.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_tree.h"
#include "base/result.h"
#include "core/app/app.h"
#include "core/app/args.h"
#include "core/bridge/service.h"
#include "core/scheme/frontend.h"
#include "core/window/window.h"
#include "installer/files.h"
#include "installer/installer.h"
#include "installer/link_opener.h"
#include "platform/records.h"

#if defined(_WIN32)
#include "webview2/discovery.h"
#include "windows/backend.h"
#else
#include "gtk/gtk_backend.h"
#endif

const wisp::FileTree& InstallerFrontend();  // the embedded front end (program.cmake)
std::string_view PatchArchive();            // the embedded patch archive (payload)

namespace wisp::installer {

namespace {

// What the page learns first.
struct InitState {
  bool restore = false;
  bool release = false;
};
WISP_DOC(InitState, "What the page learns when it opens.")
WISP_RECORD(InitState, (restore, "restore", "Started with --restore: the button puts the game's own files back."),
            (release, "release", "A release link is known, so the footer button can open it."))

// What the page calls by name: Installer.Init, Installer.Apply and
// Installer.OpenRelease, each forwarded to the one installer service.
class PageInstaller {
 public:
  explicit PageInstaller(std::shared_ptr<Installer> service) : service_(std::move(service)) {}
  Result<InitState> Init() {
    const json::Value v = service_->Init();
    const json::Value* restore = json::Member(v, "restore");
    const json::Value* release = json::Member(v, "release");
    if (!restore || !restore->is_boolean() || !release || !release->is_boolean())
      return Error("wisp: the installer's state lacks restore or release");
    return InitState{restore->get<bool>(), release->get<bool>()};
  }
  std::string Apply(std::string name) { return service_->Apply(std::move(name)); }
  std::string OpenRelease() { return service_->OpenRelease(); }

 private:
  std::shared_ptr<Installer> service_;
};
WISP_DOC(PageInstaller, "The installer: installs the localization into the game beside it, or restores the game's own files.")
WISP_SERVICE(PageInstaller,
             (Init, wisp::Doc{"The mode the installer was started in and whether a release link is known."}),
             (Apply, wisp::Doc{"Installs the patch with the cow named `name` (\"pello\" or \"tuffa\"; ignored when\n"
                               "restoring), or restores the game's files. Answers \"\" on success, else a problem\n"
                               "code: chooseName, busy, wrongFolder, gameOpen, wrongBuild or failed."},
              "name"),
             (OpenRelease, wisp::Doc{"Opens the release page in the browser. Answers \"\" when it opened, \"pending\" when\n"
                                     "no link is known yet, or \"linkError\" when it could not be opened."}))

constexpr std::string_view kRestoreFlag = "--restore";

// Opens links through the backend's shell service, which lives on the UI
// thread; the installer asks from a page call's worker thread.
class ShellOpener final : public LinkOpener {
 public:
  Status OpenExternal(const std::string& url) override {
    return App().Loop().OnMainValue([&]() -> Status { return App().Backend().Shell().OpenExternal(url); });
  }
};

WindowOptions InstallerWindow() {
  WindowOptions o;
  o.Title = "Pello Rezozaze 简繁汉化";
  o.URL = "/";
  o.Width = 560;
  o.Height = 370;
  o.Frameless = true;
  o.DisableResize = true;
  o.DisableMaximize = true;
  o.BackgroundColor = "#b6dfd9";
  return o;
}

#if defined(_WIN32)
// Without the WebView2 Runtime (most Windows 10 machines have it, not all) no
// window can show the page, and a window that fails to open ends the program
// with nothing on the screen. So before anything is shown or touched the
// player is told what is missing and where to get it, in both scripts the page
// speaks, and the log keeps the reason; the application then ends. True when
// the runtime is missing.
bool ReportMissingWebEngine(const std::filesystem::path& temp) {
  if (App().Backend().WebViewAvailable()) return false;
  const std::string link(webview2::DownloadLink());
  WriteInstallerLog(temp, "", Error("wisp: the Microsoft Edge WebView2 Runtime is not installed; get it from " + link));
  platform::MessageBoxOptions box;
  box.Type = "error";
  box.Title = InstallerWindow().Title;
  box.Message =
      "缺少 Microsoft Edge WebView2 Runtime，安装器无法打开。\n"
      "缺少 Microsoft Edge WebView2 Runtime，安裝程式無法開啟。";
  box.Detail =
      "请先安装它，再运行安装器。\n"
      "請先安裝它，再執行安裝程式。\n"
      "The Microsoft Edge WebView2 Runtime is not installed; get it from:\n" + link;
  App().Backend().Dialogs().ShowMessageBox(nullptr, box, nullptr);
  App().Quit();
  return true;
}
#else
// WebKitGTK is linked into the program: its engine cannot be missing.
bool ReportMissingWebEngine(const std::filesystem::path&) { return false; }
#endif

int Main() {
  // The service's own choice of folder, which has an absolute fallback: a log
  // written relative to whatever folder the player started us from is lost.
  const std::filesystem::path temp = UserTempFolder();

  std::string exe = ExecutablePath();
  if (exe.empty()) {
    WriteInstallerLog(temp, "", Error("wisp: cannot find the path of the running program"));
    return 0;
  }
  auto web = InstallerFrontend().Sub("web");
  if (!web.ok()) {
    WriteInstallerLog(temp, "", web.Err());
    return 0;
  }
  // Exactly one argument, exactly "--restore": anything else installs. The
  // list is the framework's, without its login marker; the program path first.
  const std::vector<std::string>& args = App().Args();
  bool restore = args.size() == 2 && args[1] == kRestoreFlag;

  static ShellOpener opener;  // outlives the service, which lives as long as the process
  auto service = std::make_shared<Installer>(PathOf(exe).parent_path(), restore, PatchArchive(), opener);

  SetFrontend(std::move(web).TakeValue());
  BindAs("Installer", std::make_shared<PageInstaller>(service));

  // Both vetoes ask the service rather than read `busy`: a close that gets
  // through must also keep an Apply already on its way from starting.
  App().OnBeforeQuit([service](QuitEvent& event) {
    if (service->RefuseToClose()) event.PreventDefault();
  });
  App().WhenReady([service, temp] {
    if (ReportMissingWebEngine(temp)) return;
    auto window = NewWindow(InstallerWindow());
    window->OnClose([service](CloseEvent& event) {
      if (service->RefuseToClose()) event.PreventDefault();
    });
  });

  Status run = App().Run();
  if (!run.ok()) WriteInstallerLog(temp, "", run.Err());
  return 0;
}

}  // namespace
}  // namespace wisp::installer

// Arguments are read from the operating system by the framework (the wide
// command line on Windows), so both entry points ignore their parameters.
#if defined(_WIN32)
int wmain(int, wchar_t**) {
  wisp::SetBackendFactory([] { return wisp::windows::NewBackend(); });
  return wisp::installer::Main();
}
#else
int main(int, char**) {
  wisp::SetBackendFactory([] { return wisp::gtk::NewBackend(); });
  return wisp::installer::Main();
}
#endif
