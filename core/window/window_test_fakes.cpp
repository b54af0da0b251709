/*
 * Implements the test doubles' out-of-line members. A fake native window's Close reports back at
 * once, and its asynchronous call answers later through the loop. The backend records each window
 * it makes. The WindowApp fixture builds and tears down an application. The fixture's backend
 * factory writes the new backend's address into backend_, so tests can reach the fake after the
 * Application has made it.
 */
#include "core/window/window_test_fakes.h"

#include "core/app/main_loop.h"
#include "core/app/paths.h"

namespace wisp::testing {

void FakeNativeWindow::Close() {
  ++close_calls;
  visible = false;
  // As a real backend does: the window is gone before Close returns.
  if (auto h = handler) h->Closed();
}

void FakeNativeWindow::CallAsyncFunction(const std::string& body,
                                         std::function<void(std::string, std::optional<Error>)> done) {
  async_bodies.push_back(body);
  // With no async_answer, done is never called. Otherwise the answer is worked out now but
  // delivered through a posted task, so done runs later on the UI thread.
  if (!async_answer) return;
  Result<std::string> r = async_answer(body);
  App().Loop().Post([done = std::move(done), r = std::move(r)] {
    if (r.ok()) {
      done(r.Value(), std::nullopt);
    } else {
      done({}, r.Err());
    }
  });
}

Result<std::shared_ptr<platform::Window>> WindowBackend::NewWindow(const platform::WindowOptions& o,
                                                                   std::shared_ptr<platform::WindowHandler> handler) {
  // A preset error makes creation fail before anything is recorded.
  if (refuse) return *refuse;
  options.push_back(o);
  auto w = std::make_shared<FakeNativeWindow>(std::move(handler));
  // Opens in the state it was asked for, as a real window does.
  w->maximized = o.Maximized;
  w->full_screen = o.FullScreen;
  windows.push_back(w);
  return std::shared_ptr<platform::Window>(w);
}

WindowApp::WindowApp() {
  auto* made = &backend_;
  // The factory captures the address of backend_, so backend_ is filled whenever the Application
  // actually builds its backend.
  app_ = std::make_unique<Application>([made]() -> std::unique_ptr<platform::Backend> {
    auto backend = std::make_unique<WindowBackend>();
    *made = backend.get();
    return backend;
  });
  std::filesystem::create_directories(folder_ / "logs");
  app_->SetName("WispTest");
  app_->SetPath("logs", TextOf(folder_ / "logs"));
  app_->SetPath("userData", TextOf(folder_));
  app_->SetPath("downloads", TextOf(folder_ / "downloads"));
  // A zero force-stop delay keeps the tests from waiting at quit.
  app_->SetForceStopDelay(std::chrono::milliseconds(0));
  // The crash log would stay open inside the folder, which then cannot be removed.
  app_->SetCrashLogEnabled(false);
  // Makes this application the one App() returns until the destructor clears it.
  SetAppForTesting(app_.get());
}

WindowApp::~WindowApp() {
  // App() is cleared before the application is destroyed, so it never points at a freed object.
  SetAppForTesting(nullptr);
  app_.reset();
}

WindowBackend& WindowApp::backend() {
  // Asks the application for its backend first, so the factory has run and backend_ is set before
  // it is dereferenced.
  app_->Backend();
  return *backend_;
}

void WindowApp::RunReady(std::function<void()> body) {
  app_->WhenReady([this, body = std::move(body)] {
    body();
    app_->Quit();
  });
  Status run = app_->Run();
  // A failed run stops the test binary with the error text.
  if (!run.ok()) Fatal(run.Err().Text());
}

}  // namespace wisp::testing
