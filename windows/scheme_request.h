#pragma once
// App-scheme requests of a WebView2 web view: the engine sees every app scheme
// `s` as plain HTTP on the host `s`.localhost (see schemehost/url_mapping.h);
// the web view filters those URLs, and each intercepted request becomes a
// platform SchemeRequest with the app-form URL, served by the core while the
// engine's request stays deferred (see scheme_response.h for the answer).
//
// The WebView2 host implements SchemeHost for each of its windows and calls
// HandleWebResourceRequested from its WebResourceRequested handler.
//
// EXAMPLE
//   // In the host's WebResourceRequested handler (UI thread):
//   HandleWebResourceRequested(*this, args);
//   return S_OK;
//
// UI thread.

#include <string>
#include <string_view>

#include "windows/scheme_response.h"

namespace wisp::wv2 {
struct ICoreWebView2Environment;
struct ICoreWebView2WebResourceRequestedEventArgs;
}  // namespace wisp::wv2

namespace wisp::windows {

// What request interception needs of a window, on top of what its responses
// need. UI thread.
class SchemeHost : public SchemeWindow {
 public:
  // The environment that makes web resource responses; null when none exists.
  virtual wv2::ICoreWebView2Environment* SchemeEnvironment() = 0;
  // The HTML that LoadHTML left for the next document load of `web_url`, or
  // null.
  virtual const std::string* SchemeHtmlFor(const std::string& web_url) = 0;
  // Whether `name` is one of the window's schemes (exact comparison).
  virtual bool IsWindowScheme(std::string_view name) = 0;
};

// Answers or defers one WebResourceRequested event: HTML held for a document
// load is answered at once; a request for an app scheme is deferred, added to
// the host's in-flight set and handed to the core; anything else is left to the
// engine.
void HandleWebResourceRequested(SchemeHost& host, wv2::ICoreWebView2WebResourceRequestedEventArgs* args);

}  // namespace wisp::windows
