#pragma once
// The IStream a streamed app-scheme response is read from: the engine reads it
// while the core is still writing the body into the pipe.
//
// The stream is agile (IAgileObject, IMarshal through the free-threaded
// marshaler), so WebView2 may read it on any thread. A read waits for data;
// on the UI thread it waits at most 1 second, because the UI thread runs the
// core's answer and must never wait for a handler. Letting go of the stream
// (the last Release) releases the pipe, so a writer still running fails, and
// cancels the request's context.
//
// Reads, writes, seeks and Stat follow a forward-only, read-only stream:
// Read gives S_OK for a full read, S_FALSE at the end, STG_E_READFAULT for a
// broken body when nothing was read; Seek only reports the position; Stat
// reports the declared length when there is one.
//
// Any thread.

#include "base/system_dlls.h"  // first: <windows.h>, without its clashing macros
#include <objidl.h>

#include <cstdint>
#include <memory>

#include "base/context.h"
#include "base/result.h"
#include "schemestream/pipe.h"

namespace wisp::windows {

// A stream over `pipe` with one reference. `size` is the declared length (-1:
// none); `cancel` cancels the request's context. The caller's thread counts as
// the UI thread: call it there. When it cannot be made, the pipe is released
// and the context cancelled, as if the engine had let go at once.
Result<IStream*> NewBodyStream(std::shared_ptr<Pipe> pipe, int64_t size, CancelFunc cancel);

// How many body streams are alive (not yet released to 0).
size_t LiveBodyStreams();

// The text a read that timed out on the UI thread fails the response with.
inline constexpr std::string_view kUIThreadReadText = "wisp: WebView2 waited for a custom scheme response on the UI thread";

}  // namespace wisp::windows
