// The environment against the real registry, file system and DLL loading of
// Wine, with stand-ins for the runtime's client DLL and the loader
// (testdata/fake_runtime.cpp, built beside this test as WebView2Loader.dll).

#include "windows/environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/env.h"
#include "base/scope_guard.h"
#include "base/system_dlls.h"
#include "base/utf.h"
#include "base/utf_path.h"
#include "testing/scratch_folder.h"
#include "webview2/settings.h"
#include "windows/runtime_source.h"
#include "windows/testdata/fake_runtime.h"

namespace wisp::windows {
namespace {

namespace fs = std::filesystem;
using testing::FakeCall;

// Used only as the name of the runtime folder MakeRuntime creates.
constexpr char kRuntimeVersion[] = "120.0.2210.91";

// Sets (or, for empty, removes) a variable for the test's scope.
class ScopedEnv {
 public:
  // The old value is read before the change. An empty old value is restored by unsetting, so a
  // variable that was empty beforehand comes back unset.
  ScopedEnv(std::string name, std::string_view value) : name_(std::move(name)), old_(GetEnv(name_)) {
    value.empty() ? UnsetEnv(name_) : SetEnv(name_, value);
  }
  ~ScopedEnv() { old_.empty() ? UnsetEnv(name_) : SetEnv(name_, old_); }

 private:
  std::string name_, old_;
};

// One "EBWebView" value in the registry's 32-bit view, removed again when the
// object goes (also when the test fails half way).
class RegisteredRuntime {
 public:
  RegisteredRuntime(webview2::Root root, std::string_view channel, const std::string& folder) {
    // The channel is appended to the client-state key, giving one key per channel.
    key_ = ToWide(std::string(webview2::kClientStateKey) + std::string(channel));
    root_ = root == webview2::Root::kLocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    HKEY hkey = nullptr;
    // KEY_WOW64_32KEY writes the 32-bit view. On any failure ok_ stays false, and each test
    // asserts on it.
    if (Advapi32().RegCreateKeyExW(root_, key_.c_str(), 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr,
                                   &hkey, nullptr) != ERROR_SUCCESS) {
      return;
    }
    std::wstring value = ToWide(folder);
    ok_ = Advapi32().RegSetValueExW(hkey, L"EBWebView", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    Advapi32().RegCloseKey(hkey);
  }
  // Deletes only the value, not the key, on every exit, including an early return from a failed
  // ASSERT.
  ~RegisteredRuntime() {
    HKEY hkey = nullptr;
    if (Advapi32().RegOpenKeyExW(root_, key_.c_str(), 0, KEY_SET_VALUE | KEY_WOW64_32KEY, &hkey) == ERROR_SUCCESS) {
      Advapi32().RegDeleteValueW(hkey, L"EBWebView");
      Advapi32().RegCloseKey(hkey);
    }
  }
  bool ok() const { return ok_; }

 private:
  HKEY root_;
  std::wstring key_;
  bool ok_ = false;
};

std::string StandInLoader() { return webview2::JoinPath(ExecutableFolder(), "WebView2Loader.dll"); }

// A runtime folder "<parent>\<version>" with the runtime's two files; the
// client DLL is the stand-in.
std::string MakeRuntime(const fs::path& parent, std::string_view version) {
  fs::path folder = parent / std::string(version);
  // Creates the two files named in the error text of VariableFolderWithoutRuntime:
  // msedgewebview2.exe and EBWebView\x64\EmbeddedBrowserWebView.dll.
  fs::create_directories(folder / "EBWebView" / "x64");
  std::ofstream(folder / "msedgewebview2.exe") << "MZ";
  // The client DLL is a copy of the DLL built beside the test, so loading it records calls the
  // test can read back.
  fs::copy_file(PathOf(StandInLoader()), folder / "EBWebView" / "x64" / "EmbeddedBrowserWebView.dll");
  return TextOf(folder);
}

template <class Fn>
Fn Export(const wchar_t* module, const char* name) {
  // Looks only at modules already loaded, returning null rather than loading anything.
  HMODULE m = GetModuleHandleW(module);
  return m ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m, name))) : nullptr;
}

std::vector<FakeCall> CallsOf(const wchar_t* module) {
  std::vector<FakeCall> out;
  auto count = Export<testing::FakeCallsFn>(module, "FakeCalls");
  auto at = Export<testing::FakeCallAtFn>(module, "FakeCallAt");
  // A module that is not loaded, or that lacks the exports, yields no calls.
  if (!count || !at) return out;
  for (int i = 0; i < count(); ++i) out.push_back(*at(i));
  return out;
}

class EnvironmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MachineSource machine;
    // The tests expect discovery to find nothing but what they register, so a machine with a
    // runtime skips them.
    if (webview2::Find(machine).ok()) GTEST_SKIP() << "this Wine prefix has a WebView2 Runtime";
    ASSERT_TRUE(fs::exists(PathOf(StandInLoader()))) << "the stand-in loader is built beside the test";
  }

  Environment::Config Config(bool use_loader) {
    // zh-Hant is expected to reach the runtime as zh-TW, as the recorded calls below show.
    return {.app_name = "wisp:test/app",
            .use_loader = use_loader,
            .language = [] { return std::string("zh-Hant"); },
            .source = nullptr,
            .log = [this](std::string_view line) { logged.emplace_back(line); }};
  }
  // The app name wisp:test/app appears in the folder as wisp_test_app, with : and / each becoming
  // _.
  std::string DefaultDataFolder() const { return scratch.text() + "\\wisp_test_app\\WebView2"; }

  wisp::testing::ScratchFolder scratch{"wisp-webview2-"};
  // LOCALAPPDATA points into the scratch folder, so the default data folder is made there and
  // removed with it.
  ScopedEnv local_app_data{"LOCALAPPDATA", scratch.text()};
  // The three runtime variables are cleared for every test, so the machine's own values cannot
  // steer discovery or the folder.
  ScopedEnv no_folder{std::string(webview2::kFolderVariable), ""};
  ScopedEnv no_data{std::string(webview2::kUserDataVariable), ""};
  ScopedEnv no_args{std::string(webview2::kArgumentsVariable), ""};
  std::vector<std::string> logged;
};

TEST_F(EnvironmentTest, RegisteredRuntimes) {
  using webview2::Root;
  MachineSource machine;
  // Returns either the folder found or the error text, so a single EXPECT_EQ covers both outcomes.
  auto find = [&]() -> std::string {
    Result<webview2::Runtime> found = webview2::Find(machine);
    if (!found.ok()) return found.Err().Text();
    EXPECT_FALSE(found->FromVariable);
    return found->Folder;
  };
  std::string user_stable = MakeRuntime(scratch.path() / "user", "120.0.1.0");
  std::string machine_stable = MakeRuntime(scratch.path() / "machine", "120.0.1.0");
  std::string machine_beta = MakeRuntime(scratch.path() / "machine", "130.0.1.0");
  {
    RegisteredRuntime user(Root::kCurrentUser, webview2::kChannels[0], user_stable);
    ASSERT_TRUE(user.ok());
    EXPECT_EQ(find(), user_stable) << "a runtime only the user installed";
    RegisteredRuntime beta(Root::kLocalMachine, webview2::kChannels[1], machine_beta);
    ASSERT_TRUE(beta.ok()) << "the Wine prefix lets tests write HKEY_LOCAL_MACHINE";
    // Stable outranks beta even when the beta is newer, 130 against 120.
    EXPECT_EQ(find(), user_stable) << "a stable runtime beats a newer beta";
    RegisteredRuntime stable(Root::kLocalMachine, webview2::kChannels[0], machine_stable);
    ASSERT_TRUE(stable.ok());
    // With equal versions, the machine-wide registration wins over the user's.
    EXPECT_EQ(find(), machine_stable) << "same version: the machine-wide one, read first, stays";
  }
  {
    // A registered folder that does not exist is reported, not passed over.
    RegisteredRuntime broken(Root::kCurrentUser, webview2::kChannels[0], scratch.text() + "\\gone\\1.0");
    ASSERT_TRUE(broken.ok());
    EXPECT_EQ(find(), "the WebView2 Runtime registered at " + scratch.text() +
                          "\\gone\\1.0 is missing or incomplete; reinstall it from " +
                          std::string(webview2::DownloadLink()));
  }
  // Once both scopes have ended, no value remains and the not-installed error comes back.
  EXPECT_EQ(find(), "the Microsoft Edge WebView2 Runtime is not installed; get it from " +
                        std::string(webview2::DownloadLink()))
      << "the values are removed again";
}

TEST_F(EnvironmentTest, NotInstalledAndLoaderNotLoadedWithoutConsent) {
  Environment env(Config(false));
  // With use_loader false, the DLL beside the program is never looked for, so nothing is
  // available.
  EXPECT_FALSE(env.Available());
  platform::WindowOptions options;
  Status started = env.Start(options);
  ASSERT_FALSE(started.ok());
  std::string want = "wisp: the Microsoft Edge WebView2 Runtime is not installed; get it from " +
                     std::string(webview2::DownloadLink());
  EXPECT_EQ(started.Err().Text(), want);
  EXPECT_FALSE(env.Available());
  // Later starts return no error, yet waiters are still told the failure, as the next lines check.
  EXPECT_TRUE(env.Start(options).ok()) << "only the first start reports the error";
  std::string told;
  // Runs at once, because the outcome is already decided.
  env.WhenReady([&](const EnvironmentRef& e, const Error* err) { told = err ? err->Text() : "environment"; });
  EXPECT_EQ(told, want);
  EXPECT_EQ(GetModuleHandleW(L"WebView2Loader.dll"), nullptr) << "a DLL planted beside the program stays unloaded";
}

TEST_F(EnvironmentTest, VariableFolderWithoutRuntime) {
  // The folder variable names the scratch folder, which holds no runtime files.
  ScopedEnv runtime{std::string(webview2::kFolderVariable), scratch.text()};
  Environment env(Config(false));
  Status started = env.Start(platform::WindowOptions{});
  ASSERT_FALSE(started.ok());
  EXPECT_EQ(started.Err().Text(), "wisp: WEBVIEW2_BROWSER_EXECUTABLE_FOLDER=" + scratch.text() +
                                      " holds no WebView2 Runtime: no msedgewebview2.exe, or no "
                                      "EBWebView\\x64\\EmbeddedBrowserWebView.dll");
  EXPECT_FALSE(env.Available());
}

TEST_F(EnvironmentTest, RuntimeFromVariableRetriesWithoutOptions) {
  std::string folder = MakeRuntime(scratch.path(), kRuntimeVersion);
  ScopedEnv runtime{std::string(webview2::kFolderVariable), folder};
  // A relative user data folder; without the loader, it is resolved against the executable folder.
  ScopedEnv data{std::string(webview2::kUserDataVariable), "rel\\data"};
  // Appended after the program's own arguments, giving the autoplay argument and then --lang=fr.
  ScopedEnv args{std::string(webview2::kArgumentsVariable), "--lang=fr"};
  {
    Environment env(Config(false));
    EXPECT_TRUE(env.Available());
    platform::WindowOptions options;
    options.Autoplay = true;
    Status started = env.Start(options);
    ASSERT_TRUE(started.ok()) << started.Err().Text();
    ASSERT_TRUE(env.Available());
    ASSERT_NE(env.Get(), nullptr);
    bool told = false;
    env.WhenReady([&](const EnvironmentRef& e, const Error* err) { told = e.Get() == env.Get() && !err; });
    EXPECT_TRUE(told);

    std::vector<FakeCall> calls = CallsOf(L"EmbeddedBrowserWebView.dll");
    // The first call, with options, is refused with E_INVALIDARG, as the logged note shows; the
    // second goes without options.
    ASSERT_EQ(calls.size(), 2u);
    std::string data_folder = ExecutableFolder() + "\\rel\\data";
    EXPECT_STREQ(calls[0].entry, "runtime");
    EXPECT_EQ(calls[0].first, 1);
    // The second argument is 1 because the runtime folder came from the variable.
    EXPECT_EQ(calls[0].second, 1) << "the folder came from the variable";
    EXPECT_EQ(FromWide(calls[0].user_data_folder), data_folder);
    EXPECT_TRUE(calls[0].had_options);
    EXPECT_EQ(FromWide(calls[0].language), "zh-TW");
    EXPECT_EQ(FromWide(calls[0].arguments), "--autoplay-policy=no-user-gesture-required --lang=fr");
    EXPECT_EQ(FromWide(calls[1].user_data_folder), data_folder);
    EXPECT_FALSE(calls[1].had_options);
    // The default data folder is still created, even though the variable overrides the folder that
    // is passed on.
    EXPECT_TRUE(fs::is_directory(PathOf(DefaultDataFolder())));

    // The browser ended up without the autoplay argument: a later page asking for it is warned once.
    EXPECT_TRUE(env.Start(options).ok());
    EXPECT_TRUE(env.Start(options).ok());
    // The log holds the retry's note, built from the first failure's error, followed by one
    // autoplay warning.
    EXPECT_EQ(logged,
              (std::vector<std::string>{
                  HresultError("creating the WebView2 environment", E_INVALIDARG).Text() +
                      "; creating it again without its language and arguments",
                  std::string(webview2::kAutoplayWarning)}));
    auto refs = Export<LONG (*)()>(L"EmbeddedBrowserWebView.dll", "FakeEnvironmentRefs");
    ASSERT_NE(refs, nullptr);
    EXPECT_EQ(refs(), 2) << "the environment holds one reference";
  }
  // The count drops to 1 once env is destroyed, showing the Environment released its one
  // reference.
  EXPECT_EQ(Export<LONG (*)()>(L"EmbeddedBrowserWebView.dll", "FakeEnvironmentRefs")(), 1);
  // The environment keeps the runtime loaded for the process; the test lets it
  // go so that its scratch folder can be removed.
  while (HMODULE runtime_dll = GetModuleHandleW(L"EmbeddedBrowserWebView.dll")) {
    // FreeLibrary is repeated because each load added a count; the loop stops when the module is
    // gone or a free fails.
    if (!FreeLibrary(runtime_dll)) break;
  }
}

// Runs after the test above that checks the loader stays unloaded without consent.
TEST_F(EnvironmentTest, LoaderWithConsent) {
  // The loader is left to read this variable itself, since CreateWith does not apply it, so the
  // folder passed stays the default.
  ScopedEnv data{std::string(webview2::kUserDataVariable), "D:\\ignored"};
  Environment env(Config(true));
  EXPECT_TRUE(env.Available()) << "a loader beside the program counts as a runtime until tried";
  platform::WindowOptions options;
  Status started = env.Start(options);
  ASSERT_FALSE(started.ok());
  // The DLL refuses with E_NOTIMPL, and the error is named after the loader's export.
  EXPECT_EQ(started.Err().Text(), HresultError("CreateCoreWebView2EnvironmentWithOptions", E_NOTIMPL).Text());
  EXPECT_FALSE(env.Available());

  std::vector<FakeCall> calls = CallsOf(L"WebView2Loader.dll");
  ASSERT_EQ(calls.size(), 2u) << "refused at once with options, then again without";
  EXPECT_STREQ(calls[0].entry, "loader");
  EXPECT_EQ(FromWide(calls[0].user_data_folder), DefaultDataFolder()) << "the loader reads the variables itself";
  EXPECT_EQ(FromWide(calls[0].language), "zh-TW");
  EXPECT_FALSE(calls[1].had_options);
}

}  // namespace
}  // namespace wisp::windows
