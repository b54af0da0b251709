#include "gtk/body_stream.h"

#include <unistd.h>

#include <cerrno>

namespace wisp::gtk {
namespace {

struct WispBodyStream {
  GInputStream parent;
  int fd;
  std::shared_ptr<BodyEnd>* end;  // heap-held: GObject instances are not C++ objects
};

struct WispBodyStreamClass {
  GInputStreamClass parent_class;
};

GType wisp_body_stream_get_type();
G_DEFINE_TYPE(WispBodyStream, wisp_body_stream, G_TYPE_INPUT_STREAM)

// Not pollable on purpose: GIO then runs asynchronous reads on its worker
// threads, where this blocking read is allowed.
gssize BodyRead(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable, GError** error) {
  auto* self = reinterpret_cast<WispBodyStream*>(stream);
  // Waits for bytes or for the engine to give up on the read, whichever comes
  // first: a handler that stalls must not hold a GIO worker thread forever.
  GPollFD fds[2] = {{self->fd, G_IO_IN | G_IO_HUP | G_IO_ERR, 0}, {-1, 0, 0}};
  bool watch_cancel = cancellable && g_cancellable_make_pollfd(cancellable, &fds[1]);
  for (;;) {
    if (g_cancellable_set_error_if_cancelled(cancellable, error)) break;
    if (g_poll(fds, watch_cancel ? 2 : 1, -1) < 0 && errno == EINTR) continue;
    if (g_cancellable_set_error_if_cancelled(cancellable, error)) break;
    ssize_t n = read(self->fd, buffer, count);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (watch_cancel) g_cancellable_release_fd(cancellable);
    if (n > 0) return n;
    if (n < 0) {
      int code = errno;
      g_set_error(error, G_IO_ERROR, g_io_error_from_errno(code), "wisp: reading the response body: %s",
                  g_strerror(code));
      return -1;
    }
    if ((*self->end)->complete.load()) return 0;
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_BROKEN_PIPE, "wisp: the response body was cut short");
    return -1;
  }
  if (watch_cancel) g_cancellable_release_fd(cancellable);
  return -1;
}

gboolean BodyClose(GInputStream* stream, GCancellable*, GError**) {
  auto* self = reinterpret_cast<WispBodyStream*>(stream);
  if (self->fd >= 0) close(self->fd);
  self->fd = -1;
  return TRUE;
}

void BodyFinalize(GObject* object) {
  auto* self = reinterpret_cast<WispBodyStream*>(object);
  if (self->fd >= 0) close(self->fd);
  delete self->end;
  G_OBJECT_CLASS(wisp_body_stream_parent_class)->finalize(object);
}

void wisp_body_stream_class_init(WispBodyStreamClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = BodyFinalize;
  G_INPUT_STREAM_CLASS(klass)->read_fn = BodyRead;
  G_INPUT_STREAM_CLASS(klass)->close_fn = BodyClose;
}

void wisp_body_stream_init(WispBodyStream* self) {
  self->fd = -1;
  self->end = nullptr;
}

}  // namespace

GInputStream* NewBodyStream(int fd, std::shared_ptr<BodyEnd> end) {
  auto* stream = static_cast<WispBodyStream*>(g_object_new(wisp_body_stream_get_type(), nullptr));
  stream->fd = fd;
  stream->end = new std::shared_ptr<BodyEnd>(std::move(end));
  return G_INPUT_STREAM(stream);
}

}  // namespace wisp::gtk
