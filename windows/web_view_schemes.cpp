// The host's side of app-scheme serving: the window's in-flight responses,
// the HTML held for a base URL, and the mapping between the app form of a URL
// and the web form the engine sees.

#include <memory>

#include "schemehost/url_mapping.h"
#include "windows/backend_impl.h"
#include "windows/web_view_host.h"

namespace wisp::windows {

bool WebViewHost::IsWindowScheme(std::string_view name) {
  for (const std::string& s : w_.Options().Schemes) {
    if (s == name) return true;
  }
  return false;
}

std::string WebViewHost::WebURL(const std::string& url) {
  return WebURLOf(url, kWebScheme, [this](std::string_view s) { return IsWindowScheme(s); });
}

std::string WebViewHost::AppURL(const std::string& url) {
  return AppURLOf(url, kWebScheme, [this](std::string_view s) { return IsWindowScheme(s); });
}

const std::string* WebViewHost::SchemeHtmlFor(const std::string& web_url) {
  auto it = html_for_.find(web_url);
  return it == html_for_.end() ? nullptr : &it->second;
}

void WebViewHost::AddSchemeResponse(std::shared_ptr<SchemeResponse> response) {
  SchemeResponse* key = response.get();
  schemes_[key] = std::move(response);
}

void WebViewHost::RemoveSchemeResponse(SchemeResponse* response) { schemes_.erase(response); }

std::function<bool(Task)> WebViewHost::SchemePoster() {
  // Outlives the window: it reaches the backend, never the host.
  return [](Task task) {
    WinBackend* backend = WinBackend::Current();
    if (!backend) return false;
    auto shared = std::make_shared<Task>(std::move(task));
    return backend->Post([shared] { (*shared)(); });
  };
}

void WebViewHost::AbortSchemeResponses(const Error& err) {
  // Abort removes each response from the set: work on a copy.
  auto responses = schemes_;
  for (auto& [key, response] : responses) response->Abort(err);
  schemes_.clear();
}

}  // namespace wisp::windows
