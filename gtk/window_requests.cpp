// What a window's page asks of its host beyond navigation: scheme requests,
// whose responses the window answers or cuts when it goes away, and downloads,
// which go through the core's download flow like every other backend's.

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/ascii.h"
#include "base/context.h"
#include "gtk/native_window.h"
#include "gtk/scheme_responder.h"

namespace wisp::gtk {

void NativeWindow::HandleSchemeRequest(WebKitURISchemeRequest* request) {
  if (closed_) return;
  platform::SchemeRequest req = SchemeResponder::MakeRequest(request);
  std::erase_if(responders_, [](const auto& r) { return r.expired(); });
  responders_.push_back(std::static_pointer_cast<SchemeResponder>(req.Responder));
  handler_->SchemeRequest(std::move(req));
}

void NativeWindow::AbortResponses() {
  auto responders = std::move(responders_);
  for (const auto& weak : responders) {
    if (auto r = weak.lock()) r->Abort(WindowDestroyedError());
  }
}

bool NativeWindow::IsOwnScheme(const std::string& url) const {
  std::string scheme = AsciiLower(std::string_view(url).substr(0, url.find(':')));
  return std::find(schemes_.begin(), schemes_.end(), scheme) != schemes_.end();
}

// ---- Downloads ------------------------------------------------------------

namespace {

// One download from the moment the core was asked about it.
struct DownloadState {
  std::weak_ptr<NativeWindow> window;
  std::string url;
  std::string path;  // the core's destination, "" until it answered
  std::string temp;  // where the engine writes; renamed to `path` on success
  bool ended = false;
};

// A new empty file beside `path`, so that the engine never writes over a file
// of the same name before the download is complete.
Result<std::string> TempSibling(const std::string& path) {
  std::string dir = ".", name = path;
  if (auto slash = path.rfind('/'); slash != std::string::npos) {
    dir = path.substr(0, slash);
    name = path.substr(slash + 1);
  }
  std::string pattern = dir + "/." + name + ".wisp-XXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd < 0) return Error(std::string("wisp: cannot create a file beside ") + path + ": " + std::strerror(errno));
  close(fd);
  return pattern;
}

}  // namespace

void NativeWindow::OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  NativeWindow* window = view ? OfView(view) : nullptr;
  if (!window || window->closed_) {
    // No window of ours asked: nothing may land in the user's folders.
    webkit_download_cancel(download);
    return;
  }
  window->StartDownload(download);
}

void NativeWindow::StartDownload(WebKitDownload* download) {
  WebKitURIRequest* request = webkit_download_get_request(download);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  std::string url = uri ? uri : "";
  if (IsOwnScheme(url)) {
    // The engine cannot download from a scheme it does not serve itself; the
    // core fetches it through the scheme's handler and writes the file.
    webkit_download_cancel(download);
    handler_->SchemeDownload(url);
    return;
  }
  auto* state = new DownloadState{weak_from_this(), url, {}, {}, false};
  g_object_set_data_full(G_OBJECT(download), "wisp-download", state,
                         [](gpointer data) { delete static_cast<DownloadState*>(data); });

  g_signal_connect(download, "decide-destination",
                   G_CALLBACK(+[](WebKitDownload* d, gchar* suggested, gpointer data) -> gboolean {
                     auto* s = static_cast<DownloadState*>(data);
                     auto w = s->window.lock();
                     std::string path =
                         w && !w->closed_ ? w->handler_->DownloadStarted(s->url, suggested ? suggested : "") : "";
                     if (path.empty()) {
                       s->ended = true;  // refused: nothing is written and nothing reported
                       webkit_download_cancel(d);
                       return TRUE;
                     }
                     s->path = path;
                     auto temp = TempSibling(path);
                     if (!temp.ok()) {
                       s->ended = true;
                       webkit_download_cancel(d);
                       if (w) w->handler_->DownloadFinished(s->url, s->path, temp.Err());
                       return TRUE;
                     }
                     s->temp = temp.Value();
                     webkit_download_set_allow_overwrite(d, TRUE);  // the reserved empty file
                     webkit_download_set_destination(d, s->temp.c_str());
                     return TRUE;
                   }),
                   state);
  g_signal_connect(download, "failed", G_CALLBACK(+[](WebKitDownload*, GError* error, gpointer data) {
                     auto* s = static_cast<DownloadState*>(data);
                     if (s->ended) return;
                     s->ended = true;
                     if (!s->temp.empty()) unlink(s->temp.c_str());
                     if (s->path.empty()) return;  // failed before the core heard of it
                     char text[64];
                     std::snprintf(text, sizeof text, "wisp: download interrupted (reason %d)", error ? error->code : 0);
                     std::string message = text;
                     if (error && error->message) message += std::string(": ") + error->message;
                     auto w = s->window.lock();
                     if (w && !w->closed_) w->handler_->DownloadFinished(s->url, s->path, Error(message));
                   }),
                   state);
  // "finished" also follows "failed": only a download still running counts.
  g_signal_connect(download, "finished", G_CALLBACK(+[](WebKitDownload*, gpointer data) {
                     auto* s = static_cast<DownloadState*>(data);
                     if (s->ended) return;
                     s->ended = true;
                     std::optional<Error> err;
                     if (std::rename(s->temp.c_str(), s->path.c_str()) != 0) {
                       err = Error("wisp: cannot move the download to " + s->path + ": " + std::strerror(errno));
                       unlink(s->temp.c_str());
                     }
                     auto w = s->window.lock();
                     if (w && !w->closed_) w->handler_->DownloadFinished(s->url, s->path, std::move(err));
                   }),
                   state);
}

}  // namespace wisp::gtk
