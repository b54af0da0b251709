/*
 * Gives the callback-based operations of the base services their default answer. Each one calls
 * its `done` at once, inside the call, with an empty or null result and Unsupported(). Nothing
 * happens when `done` is empty.
 */
#include "platform/base_backend.h"

#include "platform/window.h"

namespace wisp::platform {

// Operations that report through a callback still report exactly once.

void BaseAppController::ClearBrowsingData(std::shared_ptr<DataStore>, SiteData,
                                          std::function<void(std::optional<Error>)> done) {
  if (done) done(Unsupported());
}

void BaseAppController::ClearCookies(std::shared_ptr<DataStore>, std::function<void(std::optional<Error>)> done) {
  if (done) done(Unsupported());
}

void BaseAppController::CompileContentRules(
    const std::string&, const std::string&, const std::string&,
    std::function<void(std::shared_ptr<const void>, std::optional<Error>)> done) {
  // A null compiled value goes with the error, so there are no rules to hand to
  // Page::SetContentRules.
  if (done) done(nullptr, Unsupported());
}

void BaseAppController::DeleteCookie(std::shared_ptr<DataStore>, const CookieKey&,
                                     std::function<void(std::optional<Error>)> done) {
  if (done) done(Unsupported());
}

void BaseAppController::ListCookies(std::shared_ptr<DataStore>, const std::string&,
                                    std::function<void(std::vector<Cookie>, std::optional<Error>)> done) {
  // An empty cookie list goes with the error.
  if (done) done({}, Unsupported());
}

void BaseAppController::SetCookie(std::shared_ptr<DataStore>, const platform::Cookie&,
                                  std::function<void(std::optional<Error>)> done) {
  if (done) done(Unsupported());
}

void BaseAppController::WithActivationToken(const std::string&, std::function<void()> fn) {
  // No token is applied here: fn runs right away, inside this call.
  if (fn) fn();
}

void BaseDialogs::ShowMessageBox(std::shared_ptr<Window>, const MessageBoxOptions&,
                                 std::function<void(MessageBoxResult, std::optional<Error>)> done) {
  // A default-constructed MessageBoxResult is passed along with the error.
  if (done) done({}, Unsupported());
}

void BaseDialogs::ShowOpenDialog(std::shared_ptr<Window>, const OpenDialogOptions&,
                                 std::function<void(std::vector<std::string>, std::optional<Error>)> done) {
  if (done) done({}, Unsupported());
}

void BaseDialogs::ShowSaveDialog(std::shared_ptr<Window>, const SaveDialogOptions&,
                                 std::function<void(std::string, std::optional<Error>)> done) {
  if (done) done({}, Unsupported());
}

void BaseBackend::ShowNotification(const platform::Notification&, std::function<void(std::optional<Error>)> done) {
  // This goes together with NotificationsSupported() answering false.
  if (done) done(Unsupported());
}

}  // namespace wisp::platform
