/*
 * Exercises Application against the fake backend that TestApp wraps. Most tests register listeners
 * or actions, call Run, and call Quit from inside a readiness action so that Run returns. The
 * cases cover the order in which readiness work runs and the cases where Run refuses to start (a
 * second call, a call off the main thread). They also cover generate mode, failed starts releasing
 * WaitReady callers, the name fallback chain, backend callbacks reaching listeners and the
 * development switch. Outside Windows they add a relaunch after the executable has been moved
 * aside, which runs in a child copy of this test binary.
 */
#include "core/app/app.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/client_writer.h"
#include "base/env.h"
#include "core/app/app_files.h"
#include "core/app/args.h"
#include "core/app/dev_mode.h"
#include "core/app/paths.h"
#include "testing/app_fixture.h"
#include "testing/scratch_folder.h"
#include "testing/watchdog.h"

namespace fs = std::filesystem;

namespace wisp {
namespace {

using testing::TestApp;
using testing::Watchdog;

// The inner WhenReady is called after readiness has already happened. The expected order shows it
// is queued, not run before the outer call returns, so "late action" comes second.
TEST(App, WhenReadyAfterReadinessRunsAsATaskNotInline) {
  Watchdog watchdog("WhenReady after readiness");
  TestApp app;
  std::vector<std::string> order;
  app->WhenReady([&] {
    app->WhenReady([&] { order.push_back("late action"); });
    order.push_back("after WhenReady returned");
    app->Quit();
  });
  ASSERT_TRUE(app->Run().ok());
  EXPECT_EQ(order, (std::vector<std::string>{"after WhenReady returned", "late action"}));
}

TEST(App, ReadinessFiresListenersThenActionsInOrder) {
  Watchdog watchdog("readiness order");
  TestApp app;
  std::vector<std::string> order;
  bool posted_before_run = false;
  // Posted before Run starts any loop; the expectation below requires it to have run by the time
  // Run returns.
  app->Loop().Post([&] { posted_before_run = true; });
  // IsReady is read inside the listener, so the expected "ready=1" shows readiness is already set
  // when OnReady listeners fire, and they fire before any WhenReady action.
  app->OnReady([&] { order.push_back("onReady, ready=" + std::to_string(app->IsReady())); });
  app->WhenReady([&] { order.push_back("first action"); });
  app->WhenReady([&] {
    order.push_back("second action");
    app->Quit();
  });
  EXPECT_FALSE(app->IsReady());
  ASSERT_TRUE(app->Run().ok());
  EXPECT_TRUE(posted_before_run) << "tasks posted before Run run once the loop starts";
  EXPECT_EQ(order, (std::vector<std::string>{"onReady, ready=1", "first action", "second action"}));
  // Exactly one readiness callback from the fake backend for this single run.
  EXPECT_EQ(app.fake().ReadyCalls(), 1);
}

// Checks the options Application passes to the backend's Init. The set name and renderer pass
// through, and with no development settings the policy is "regular" and Background is false.
TEST(App, InitGetsTheApplicationsOptions) {
  Watchdog watchdog("init options");
  TestApp app;
  app->SetName("Tool");
  app->SetDMABUFRenderer("gl");
  app->WhenReady([&] { app->Quit(); });
  ASSERT_TRUE(app->Run().ok());
  auto options = app.fake().Options();
  EXPECT_EQ(options.Name, "Tool");
  EXPECT_EQ(options.ActivationPolicy, "regular");
  EXPECT_EQ(options.DMABUFRenderer, "gl");
  EXPECT_FALSE(options.Background);
}

TEST(App, RunTwiceFails) {
  Watchdog watchdog("run twice");
  TestApp app;
  std::string second;
  app->WhenReady([&] {
    // This nested Run happens while the outer one is still running; it must fail with the text
    // checked below and leave the outer run to finish normally.
    auto status = app->Run();
    second = status.ok() ? "ok" : status.Err().Text();
    app->Quit();
  });
  ASSERT_TRUE(app->Run().ok());
  EXPECT_EQ(second, "wisp: App.Run called twice");
}

// Written by RecordGenerate so the test can see which path generate mode handed to the client
// writer.
std::string g_generated_to;
Status RecordGenerate(const std::string& path) {
  g_generated_to = path;
  // Returns an error on purpose, so the test can tell that Run returns the writer's own status.
  return Error("wisp: recorded");
}

TEST(App, GenerateModeWritesDeclarationsAndStartsNothing) {
  TestApp app;
  // Saves and clears whatever writer is linked in; it is put back after both runs so later tests
  // see it unchanged.
  ClientWriter before = SetClientWriter(nullptr);
  SetEnv("WISP_GENERATE", "out/api.ts");
  // Nothing bound: no writer was linked in, so there is nothing to write.
  Status unbound = app->Run();
  // With a writer bound, Run hands it the WISP_GENERATE path and returns its status without
  // starting the backend.
  SetClientWriter(&RecordGenerate);
  Status bound = app->Run();
  // Cleanup happens before the assertions, so a failing ASSERT below cannot leave generate mode or
  // the recording writer in place for later tests.
  SetEnv("WISP_GENERATE", "");
  SetClientWriter(before);
  EXPECT_TRUE(unbound.ok());
  ASSERT_FALSE(bound.ok());
  EXPECT_EQ(bound.Err().Text(), "wisp: recorded");
  EXPECT_EQ(g_generated_to, "out/api.ts");
  EXPECT_FALSE(app.fake().Initialized()) << "the backend never starts";
  EXPECT_FALSE(app->IsReady());
}

TEST(App, RunOffTheMainThreadFails) {
  TestApp app;
  app.fake();
  std::string text;
  // Run from a second thread must be refused before it reaches the backend, which the Initialized
  // check confirms.
  std::thread other([&] {
    auto status = app->Run();
    text = status.ok() ? "ok" : status.Err().Text();
  });
  other.join();
  EXPECT_EQ(text, "wisp: App.Run must be called from the main thread");
  EXPECT_FALSE(app.fake().Initialized());
}

// A worker waiting for readiness (to create a window, say) must not hang when
// the application never gets there.
TEST(App, FailedStartReleasesReadinessWaiters) {
  // fail_init makes the fake's Init fail, otherwise its Run fails; want_run is both the injected
  // error and the text Run must return.
  struct Case {
    const char* name;
    bool fail_init;
    const char* want_run;
  } cases[] = {
      {"Init fails", true, "wisp: cannot create the application window"},
      {"Run fails", false, "wisp: the loop broke"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Watchdog watchdog(c.name);
    TestApp app;
    if (c.fail_init)
      app.fake().FailInit(Error(c.want_run));
    else
      app.fake().FailRun(Error(c.want_run));
    bool quit_fired = false;
    app->OnQuit([&] { quit_fired = true; });
    // Set by the waiter before it calls WaitReady, so Run is not started before the waiter thread
    // is up.
    std::atomic<bool> waiting{false};
    std::string waiter_saw;
    std::thread waiter([&] {
      waiting = true;
      auto status = app->WaitReady();
      waiter_saw = status.ok() ? "ready" : status.Err().Text();
    });
    while (!waiting) std::this_thread::yield();
    auto status = app->Run();
    waiter.join();
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.Err().Text(), c.want_run);
    // In both cases the waiter is released with the start error behind a fixed prefix instead of
    // staying blocked.
    EXPECT_EQ(waiter_saw, std::string("wisp: the application ended before it was ready: ") + c.want_run);
    EXPECT_EQ(quit_fired, !c.fail_init) << "finish runs only when Init succeeded";
  }
}

TEST(App, WaitReadyReturnsOnceReady) {
  Watchdog watchdog("wait ready");
  TestApp app;
  std::string seen;
  // WaitReady blocks this worker until readiness; the worker then calls Quit from off the UI
  // thread, and that ends Run.
  std::thread worker([&] {
    auto status = app->WaitReady();
    seen = status.ok() ? "ready" : status.Err().Text();
    app->Quit();
  });
  ASSERT_TRUE(app->Run().ok());
  worker.join();
  EXPECT_EQ(seen, "ready");
}

// Cases in fallback order: the set name, then the package's name, then the executable's base name
// when the package name is empty or there is no package at all.
TEST(App, NameFallsBackInOrder) {
  struct Case {
    const char* set;
    std::optional<platform::PackageInfo> package;
    std::string want;
  } cases[] = {
      {"Tool", platform::PackageInfo{"Packaged", "1.0", "id"}, "Tool"},
      {"", platform::PackageInfo{"Packaged", "1.0", "id"}, "Packaged"},
      {"", platform::PackageInfo{"", "1.0", "id"}, NameFromExecutable(ExecutablePath())},
      {"", std::nullopt, NameFromExecutable(ExecutablePath())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    TestApp app;
    app->SetName(c.set);
    app.fake().Controller().package = c.package;
    // Name is read twice so package_calls can show the package answer is kept: at most one call
    // across both reads.
    EXPECT_EQ(app->Name(), c.want);
    EXPECT_EQ(app->Name(), c.want);
    EXPECT_LE(app.fake().Controller().package_calls, 1) << "the package is asked once";
  }
}

// Calls the backend-facing handler directly from a readiness action; the expected list shows each
// file and URL reaching its listener separately, in call order.
TEST(App, BackendCallbacksReachTheListeners) {
  Watchdog watchdog("callbacks");
  TestApp app;
  std::vector<std::string> seen;
  app->OnOpenFile([&](const std::string& p) { seen.push_back("file " + p); });
  app->OnOpenURL([&](const std::string& u) { seen.push_back("url " + u); });
  app->OnActivate([&](bool f) { seen.push_back(f ? "activate true" : "activate false"); });
  app->OnMemoryWarning([&] { seen.push_back("memory"); });
  app->WhenReady([&] {
    auto& handler = app->Handler();
    handler.OpenFiles({"/a.txt", "/b.txt"});
    handler.OpenURLs({"pello://x"});
    handler.Activated(true);
    handler.MemoryWarning();
    app->Quit();
  });
  ASSERT_TRUE(app->Run().ok());
  EXPECT_EQ(seen, (std::vector<std::string>{"file /a.txt", "file /b.txt", "url pello://x", "activate true", "memory"}));
}

struct DevEnv {
  const char* dev;
  const char* background;
};

void SetDevEnv(const DevEnv& env) {
  // Both variables are always written, so an empty value in one case also clears what an earlier
  // case set.
  for (auto [name, value] : {std::pair{"WISP_DEV", env.dev}, std::pair{"WISP_DEV_BACKGROUND", env.background}}) {
    SetEnv(name, value);
  }
}

// With both variables set, every switch position must give the marker and the background start the
// same answer: the switch alone decides both.
TEST(DevMode, OneSwitchGovernsTheMarkers) {
  struct Case {
    int mode;  // the switch: -1 as built, 0 production, 1 development
    bool want;
  } cases[] = {{-1, IsDevelopmentBuild()}, {0, false}, {1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // Reset so each case's TakeDevMarker reads the freshly set environment instead of reusing
    // state left by the previous case.
    ResetDevStateForTesting();
    SetDevelopmentModeForTesting(c.mode);
    SetDevEnv({"1", "1"});
    DevState state = TakeDevMarker();
    EXPECT_EQ(state.marker, c.want);
    EXPECT_EQ(state.background, c.want);
    EXPECT_EQ(DevStartsInBackground(), c.want);
    EXPECT_EQ(GetEnv("WISP_DEV"), "") << "taken out of the environment in every build";
  }
  // Restores the as-built switch and clears the state so later tests start from the defaults.
  SetDevelopmentModeForTesting(-1);
  ResetDevStateForTesting();
}

TEST(DevMode, ShippedBuildsAreProduction) {
  // Only meaningful in a build without development mode, where the default switch means
  // production.
  if (IsDevelopmentBuild()) GTEST_SKIP() << "built with WISP_DEVELOPMENT";
  ResetDevStateForTesting();
  SetDevEnv({"1", "1"});
  EXPECT_FALSE(IsDevMode());
  EXPECT_FALSE(DevStartsInBackground());
  ResetDevStateForTesting();
}

TEST(App, CoreAndBackendAgreeOnStartingInTheBackground) {
  Watchdog watchdog("background start");
  struct Case {
    DevEnv env;
    bool want;
  } cases[] = {{{"", "1"}, false}, {{"1", "1"}, true}, {{"1", ""}, false}};
  // Forces development mode so the outcome depends only on the variables: starting in the
  // background needs both WISP_DEV and WISP_DEV_BACKGROUND.
  SetDevelopmentModeForTesting(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.env.dev) + "/" + c.env.background);
    ResetDevStateForTesting();
    SetDevEnv(c.env);
    TestApp app;
    // Starts opposite to the expected value, so an action that never ran fails the check.
    bool core_says = !c.want;
    app->WhenReady([&] {
      core_says = app->StartedInBackground();
      app->Quit();
    });
    ASSERT_TRUE(app->Run().ok());
    EXPECT_EQ(core_says, c.want);
    // The backend's Init options must carry the same answer the core gives.
    EXPECT_EQ(app.fake().Options().Background, c.want);
  }
  SetDevelopmentModeForTesting(-1);
  ResetDevStateForTesting();
}

#if !defined(_WIN32)
// Runs inside a copy of this program started by ExecutableIsRememberedAtStart:
// it does to itself what a self-update does, moving its executable aside and
// putting a new version (a script that records its arguments) in its place.
TEST(AppStart, SelfUpdateMovesTheExecutableAside) {
  // WISP_EXE_PROBE is set only by the command in ExecutableIsRememberedAtStart, so an ordinary
  // test run skips this test.
  std::string folder = GetEnv("WISP_EXE_PROBE");
  if (folder.empty()) GTEST_SKIP() << "runs in the copy that ExecutableIsRememberedAtStart starts";
  fs::path dir = PathOf(folder);
  fs::path exe = dir / "probe";
  // Before anything moves, the remembered path is the probe copy's path.
  ASSERT_EQ(ExecutablePath(), TextOf(exe));
  // Moves the running file aside and writes, at the old path, a shell script that writes its first
  // argument into the file named by its second.
  fs::rename(exe, dir / ".probe.old-1");
  std::ofstream(exe) << "#!/bin/sh\nprintf '%s' \"$1\" > \"$2\"\n";
  fs::permissions(exe, fs::perms::owner_all);
  // On Linux /proc/self/exe follows the renamed file, so this confirms the running image is no
  // longer at exe while ExecutablePath still names exe.
  ASSERT_NE(fs::read_symlink("/proc/self/exe"), exe) << "the running file has moved";

  Watchdog watchdog("relaunch after a self-update");
  TestApp app;
  app->SetName("");
  // The name and the "exe" path still come from the remembered path, not from the moved file.
  EXPECT_EQ(app->Name(), "probe");
  EXPECT_EQ(app->Path("exe").ValueOr(""), TextOf(exe));
  // Started from the moved file, this would only list the tests.
  app->Relaunch({"--gtest_list_tests", TextOf(dir / "relaunched")});
  // Quit ends the run; the parent test then waits for the file the relaunched script writes.
  app->WhenReady([&] { app->Quit(); });
  ASSERT_TRUE(app->Run().ok());
}

// Copies this test binary into a scratch folder as "probe" and runs only
// SelfUpdateMovesTheExecutableAside in it, with its output captured for the failure message.
TEST(AppStart, ExecutableIsRememberedAtStart) {
  testing::ScratchFolder scratch("wisp-exe-");
  const fs::path& dir = scratch.path();
  fs::copy_file(PathOf(ExecutablePath()), dir / "probe");
  std::string command = "WISP_EXE_PROBE='" + TextOf(dir) + "' '" + TextOf(dir / "probe") +
                        "' --gtest_filter=AppStart.SelfUpdateMovesTheExecutableAside >'" + TextOf(dir / "out") +
                        "' 2>&1";
  // A zero status means the child's filtered test passed.
  int status = std::system(command.c_str());
  EXPECT_EQ(status, 0) << ReadAppFile(TextOf(dir / "out")).ValueOr("(no output)");
  // The relaunch does not wait for the new copy to run.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Polls every 20 ms, for up to ten seconds, for the relaunched script's output file.
  while (!fs::exists(dir / "relaunched") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(ReadAppFile(TextOf(dir / "relaunched")).ValueOr("(not started)"), "--gtest_list_tests")
      << "the relaunch starts the new version at the path the program started from";
  EXPECT_FALSE(fs::exists(dir / ".probe.old-1")) << "the moved-aside file is a leftover of the update";
}
#endif

}  // namespace
}  // namespace wisp
