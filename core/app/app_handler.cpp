/*
 * Forwards backend events to the owning Application. Most events fire the matching signal; a few
 * update its state or hand the work to the loop, the power state, the menus or the windows.
 */
#include "core/app/app_handler.h"

#include "core/app/dev_mode.h"
#include "platform/extensions.h"

namespace wisp {

void Application::AppHandlerImpl::Activated(bool flag) { app_->on_activate_.Fire(flag); }

void Application::AppHandlerImpl::DidBecomeActive() {
  // Windows shown from now on take focus.
  app_->background_ = false;
  ClearDevBackground();
  app_->on_did_become_active_.Fire();
}

void Application::AppHandlerImpl::DidResignActive() { app_->on_did_resign_active_.Fire(); }

void Application::AppHandlerImpl::Dispatch() { app_->loop_.Drain(); }

void Application::AppHandlerImpl::LocaleChanged() {
  // Posted to the application's loop rather than run inside the callback; the lambda captures the
  // application pointer, not this handler.
  app_->loop_.Post([app = app_] { app->locale_->Update(true); });
}

void Application::AppHandlerImpl::MemoryWarning() { app_->on_memory_warning_.Fire(); }

void Application::AppHandlerImpl::OpenFiles(const std::vector<std::string>& paths) {
  for (const auto& path : paths) app_->on_open_file_.Fire(path);
}

void Application::AppHandlerImpl::OpenURLs(const std::vector<std::string>& urls) {
  for (const auto& url : urls) app_->on_open_url_.Fire(url);
}

void Application::AppHandlerImpl::PowerEvent(const std::string& kind) {
  bool device = dynamic_cast<platform::DeviceBackend*>(&app_->Backend()) != nullptr;
  // The user-data path is passed as a callable, so it is looked up only if the power state asks
  // for it.
  app_->power_state_.PowerEvent(kind, [this] { return app_->Path("userData"); }, device, IsDevMode());
}

bool Application::AppHandlerImpl::QuitRequested() {
  // A quit already under way is allowed again without asking. Otherwise PrepareQuit may refuse,
  // and returning false tells the backend to keep running.
  if (app_->stopping_) return true;
  if (!app_->PrepareQuit()) return false;
  // Allowed: the backend ends its loop itself.
  app_->LoopStopping();
  return true;
}

void Application::AppHandlerImpl::Ready() { app_->BecomeReady(); }

// Items exist only once the menu layer registered itself.
void Application::AppHandlerImpl::MenuItemClicked(int64_t id) {
  if (MenuSeam* menus = app_->Menus()) menus->MenuItemClicked(id);
}

void Application::AppHandlerImpl::Terminating() {
  app_->EndSession();
  app_->Finish();
}

void Application::AppHandlerImpl::ThemeChanged() {
  // Theme changes that arrive before the window layer exists are ignored.
  if (app_->windows_) app_->windows_->ThemeChanged();
}

}  // namespace wisp
