/*
 * Connects the core's scheme serving to WebKit's URI-scheme requests. MakeRequest builds the
 * core's request with a cancellable context and a responder. Respond opens a socket pair: the read
 * end, wrapped by NewBodyStream and sharing end_, becomes the response body, and the non-blocking
 * write end stays in fd_. Write buffers into pending_ and flushes without blocking, arming a GLib
 * watch and pinning itself through keep_ when the socket is full; WriteBody instead blocks on its
 * own thread by polling. Finish marks end_ complete before closing, while Fail, Abort and a
 * give-up close with it incomplete, and mu_ guards all of this state.
 */
#include "gtk/scheme_responder.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <glib-unix.h>

#include "gtk/body_stream.h"

namespace wisp::gtk {

namespace {

// How long a blocked WriteBody waits between checks of the request's context.
constexpr int kWritePollMs = 250;

// Compares names without case and returns the first value of the first matching name that has
// values, or the empty string.
std::string HeaderValue(const platform::Header& header, const char* name) {
  for (const auto& [key, values] : header) {
    if (g_ascii_strcasecmp(key.c_str(), name) == 0 && !values.empty()) return values.front();
  }
  return {};
}

}  // namespace

// Takes its own reference to the request. Respond, Fail, Abort or the destructor answer it and
// drop that reference.
SchemeResponder::SchemeResponder(WebKitURISchemeRequest* request, ContextPtr context, CancelFunc cancel)
    : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))),
      context_(std::move(context)),
      cancel_(std::move(cancel)) {}

// Closing fd_ here without Finish having set end_ complete makes the engine read a cut body.
SchemeResponder::~SchemeResponder() {
  if (fd_ >= 0) close(fd_);
  if (request_) {
    // Never left unanswered: the engine would wait for it forever.
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "the request was not answered");
    webkit_uri_scheme_request_finish_error(request_, error);
    g_error_free(error);
    g_object_unref(request_);
  }
}

platform::SchemeRequest SchemeResponder::MakeRequest(WebKitURISchemeRequest* request) {
  platform::SchemeRequest out;
  // cancel is kept in the responder, so that Abort or the engine giving up can end the serving
  // task through its context.
  auto [context, cancel] = Context::WithCancel(Context::Background());
  out.Context = context;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  // A request with no method reports "GET".
  out.Method = method ? method : "GET";
  out.URL = webkit_uri_scheme_request_get_uri(request);
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    soup_message_headers_foreach(
        headers,
        [](const char* name, const char* value, gpointer data) {
          (*static_cast<platform::Header*>(data))[name].push_back(value);
        },
        &out.Header);
  }
  if (GInputStream* body = webkit_uri_scheme_request_get_http_body(request)) {
    // Request bodies come from the page's own memory; read them whole.
    std::string bytes;
    char buffer[16384];
    // The loop stops at the first read that returns zero or less.
    for (;;) {
      gssize n = g_input_stream_read(body, buffer, sizeof buffer, nullptr, nullptr);
      if (n <= 0) break;
      bytes.append(buffer, static_cast<size_t>(n));
    }
    g_object_unref(body);
    out.Body = std::make_shared<platform::BufferBody>(std::move(bytes));
  }
  out.Responder = std::make_shared<SchemeResponder>(request, std::move(context), std::move(cancel));
  return out;
}

// Only the first call acts. After Fail or Abort has answered, request_ is null and this returns at
// once.
void SchemeResponder::Respond(int64_t status, const platform::Header& header) {
  std::lock_guard lock(mu_);
  if (responded_ || !request_) return;
  responded_ = true;
  int fds[2];
  // If the socket pair cannot be made, the request is answered with an error and fd_ stays -1.
  // Later Writes are then dropped, and WriteBody returns an error.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
    GError* error = g_error_new(G_IO_ERROR, g_io_error_from_errno(errno), "socketpair: %s", std::strerror(errno));
    webkit_uri_scheme_request_finish_error(request_, error);
    g_error_free(error);
    g_clear_object(&request_);
    return;
  }
  fd_ = fds[1];
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
  // The read end only ever reads, so its write direction is closed.
  shutdown(fds[0], SHUT_WR);

  // -1 means the length is unknown. For example, "Content-Length: 5" gives 5.
  gint64 length = -1;
  std::string content_length = HeaderValue(header, "Content-Length");
  if (!content_length.empty()) length = g_ascii_strtoll(content_length.c_str(), nullptr, 10);
  // The stream shares end_, so when fds[0] reaches its end it can tell a finished body from a cut
  // one.
  GInputStream* stream = NewBodyStream(fds[0], end_);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  std::string type = HeaderValue(header, "Content-Type");
  if (!type.empty()) webkit_uri_scheme_response_set_content_type(response, type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, values] : header) {
    for (const std::string& value : values) soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request_, response);
  g_object_unref(response);
  g_clear_object(&request_);
}

// Data is silently dropped once the socket is closed, the engine has given up, or Finish was
// called.
void SchemeResponder::Write(std::string_view data) {
  std::lock_guard lock(mu_);
  if (fd_ < 0 || gave_up_ || finished_) return;
  pending_.append(data);
  FlushLocked();
}

// Partial sends remove only the bytes that were sent. Would-block arms at most one watch, and any
// other error gives up. A Finish that came while bytes were pending closes the socket here once
// they drain.
void SchemeResponder::FlushLocked() {
  while (!pending_.empty()) {
    ssize_t n = send(fd_, pending_.data(), pending_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      pending_.erase(0, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (watch_ == 0) {
        // The GLib source holds only a raw pointer, so keep_ keeps the responder alive until
        // OnWritable runs.
        keep_ = shared_from_this();
        watch_ = g_unix_fd_add(fd_, G_IO_OUT, OnWritable, this);
      }
      return;
    }
    GaveUpLocked();
    return;
  }
  if (finished_) CloseLocked();
}

// keep takes over the reference before the lock is released and is destroyed only at return, so
// the responder outlives its own mutex. Clearing watch_ lets FlushLocked arm a new watch if bytes
// remain.
gboolean SchemeResponder::OnWritable(gint, GIOCondition, gpointer self) {
  auto* responder = static_cast<SchemeResponder*>(self);
  std::shared_ptr<SchemeResponder> keep;
  {
    std::lock_guard lock(responder->mu_);
    responder->watch_ = 0;
    keep = std::move(responder->keep_);
    if (responder->fd_ >= 0) responder->FlushLocked();
  }
  return G_SOURCE_REMOVE;
}

// Each pass sends without blocking while holding mu_. When nothing could be sent, it releases the
// lock, checks for cancellation and waits up to kWritePollMs for room before trying again.
Status SchemeResponder::WriteBody(std::string_view data) {
  while (!data.empty()) {
    {
      std::lock_guard lock(mu_);
      if (gave_up_ || fd_ < 0) return Error("wisp: the web engine no longer reads this response");
      ssize_t n = send(fd_, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        data.remove_prefix(static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        GaveUpLocked();
        return Error("wisp: the web engine no longer reads this response");
      }
    }
    // Checked only when a send made no progress, so a cancelled context ends a writer that is
    // blocked.
    if (context_ && context_->Done()) return Error("wisp: the request was cancelled", ErrKind::kCanceled);
    pollfd p{fd_, POLLOUT, 0};
    poll(&p, 1, kWritePollMs);
  }
  return {};
}

// The socket closes now if nothing is buffered. Otherwise FlushLocked closes it once pending_ is
// empty.
void SchemeResponder::Finish() {
  std::lock_guard lock(mu_);
  finished_ = true;
  // Only this end of the socket reads as the end of the body; every other
  // close of it reads as a cut body.
  end_->complete.store(true);
  if (pending_.empty()) CloseLocked();
}

void SchemeResponder::Abort(const Error& err) {
  CancelFunc cancel;
  {
    std::lock_guard lock(mu_);
    if (request_) {
      responded_ = true;
      GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, err.Text().c_str());
      webkit_uri_scheme_request_finish_error(request_, error);
      g_error_free(error);
      g_clear_object(&request_);
    }
    // The body is still under way when Finish was not called, or when buffered bytes never reached
    // the engine.
    if (!finished_ || !pending_.empty()) {
      // A body still on its way is cut: the engine's read fails, the serving
      // task's next write fails.
      end_->complete.store(false);
      gave_up_ = true;
      pending_.clear();
      CloseLocked();
    }
    // Copied under the lock, then called after the lock is released.
    cancel = cancel_;
  }
  if (cancel) cancel();  // outside mu_: cancel callbacks may call back in
}

// Before any answer, the request fails outright with an error. After Respond, the body is cut
// instead.
void SchemeResponder::Fail(const Error& err) {
  std::lock_guard lock(mu_);
  if (!responded_ && request_) {
    responded_ = true;
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, err.Text().c_str());
    webkit_uri_scheme_request_finish_error(request_, error);
    g_error_free(error);
    g_clear_object(&request_);
    return;
  }
  // Already answered: cut the body short, and say so to the engine's reader.
  end_->complete.store(false);
  pending_.clear();
  CloseLocked();
}

// Removing the watch also drops keep_. The caller still holds a reference, so the object stays
// alive.
void SchemeResponder::CloseLocked() {
  if (watch_ != 0) {
    g_source_remove(watch_);
    watch_ = 0;
    keep_.reset();  // the caller still holds a reference
  }
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
}

void SchemeResponder::GaveUpLocked() {
  // The engine closed its end: it no longer wants the body.
  gave_up_ = true;
  pending_.clear();
  CloseLocked();
  // Cancelled from the loop, never under mu_: cancel callbacks may call back in.
  if (cancel_) {
    // The copy of cancel_ is run once from the main loop and then deleted by the destroy notify.
    g_idle_add_full(G_PRIORITY_DEFAULT, [](gpointer data) -> gboolean {
      (*static_cast<CancelFunc*>(data))();
      return G_SOURCE_REMOVE;
    }, new CancelFunc(cancel_), [](gpointer data) { delete static_cast<CancelFunc*>(data); });
  }
}

}  // namespace wisp::gtk
