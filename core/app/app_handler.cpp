#include "core/app/app_handler.h"

#include "core/app/dev_mode.h"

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

void Application::AppHandlerImpl::DisplaysChanged() {
  if (app_->hooks_.displays_changed) app_->hooks_.displays_changed();
}

void Application::AppHandlerImpl::HotkeyBound(int64_t id, const std::string& accelerator) {
  if (app_->hooks_.hotkey_bound) app_->hooks_.hotkey_bound(id, accelerator);
}

void Application::AppHandlerImpl::HotkeyPressed(int64_t id) {
  if (app_->hooks_.hotkey_pressed) app_->hooks_.hotkey_pressed(id);
}

void Application::AppHandlerImpl::LocaleChanged() {
  if (auto update = app_->hooks_.locale_changed) app_->loop_.Post(std::move(update));
}

void Application::AppHandlerImpl::MediaCommand(platform::MediaCommand command, platform::Duration position) {
  if (app_->hooks_.media_command) app_->hooks_.media_command(command, position);
}

void Application::AppHandlerImpl::MemoryWarning() { app_->on_memory_warning_.Fire(); }

void Application::AppHandlerImpl::MenuItemClicked(int64_t id) {
  if (app_->hooks_.menu_item_clicked) app_->hooks_.menu_item_clicked(id);
}

void Application::AppHandlerImpl::NetworkChanged(platform::NetworkStatus status) {
  if (app_->hooks_.network_changed) app_->hooks_.network_changed(status);
}

void Application::AppHandlerImpl::NotificationClicked(const std::string& id) {
  if (app_->hooks_.notification_clicked) app_->hooks_.notification_clicked(id);
}

void Application::AppHandlerImpl::OpenFiles(const std::vector<std::string>& paths) {
  for (const auto& path : paths) app_->on_open_file_.Fire(path);
}

void Application::AppHandlerImpl::OpenURLs(const std::vector<std::string>& urls) {
  for (const auto& url : urls) app_->on_open_url_.Fire(url);
}

void Application::AppHandlerImpl::PowerEvent(const std::string& kind) { app_->HandlePowerEvent(kind); }

bool Application::AppHandlerImpl::QuitRequested() {
  if (app_->stopping_) return true;
  if (!app_->PrepareQuit()) return false;
  // Allowed: the backend ends its loop itself.
  app_->LoopStopping();
  return true;
}

void Application::AppHandlerImpl::Ready() { app_->BecomeReady(); }

void Application::AppHandlerImpl::Terminating() {
  app_->EndSession();
  app_->Finish();
}

void Application::AppHandlerImpl::ThemeChanged() {
  if (app_->windows_) app_->windows_->ThemeChanged();
  if (app_->hooks_.theme_changed) app_->hooks_.theme_changed();
}

}  // namespace wisp
