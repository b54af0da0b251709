#pragma once
// The one COM callback object behind every WebView2 completion and event
// handler. Those interfaces all have the same shape (IUnknown's three entries,
// then Invoke with two pointer-sized arguments), so one object with a function
// serves for all of them:
//
//   WithHandler<ICoreWebView2ExecuteScriptCompletedHandler>(
//       [](void* error, void* json) { ... },   // (HRESULT, LPCWSTR) for this interface
//       [&](auto* handler) { return view->ExecuteScript(script.c_str(), handler); });
//
// The object answers QueryInterface with itself for every interface except the
// marshalling ones (IMarshal, IAgileObject, INoMarshal), so COM keeps it in the
// UI thread's apartment and never hands it to another thread. Every live object
// sits in a process-wide registry keyed by its address; Invoke runs the function
// only while the object is registered.
//
// Any thread may make or release one; the function runs on the thread that
// calls Invoke (for WebView2, the UI thread). The registry's lock is never held
// while a function runs, so a function may make and release handlers.

#include "base/system_dlls.h"  // first: <windows.h>, without its clashing macros
#include <unknwn.h>

#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

namespace wisp::windows {

// The function a handler runs with Invoke's two arguments; its result is
// Invoke's (S_OK for the void form).
using HandlerFn = std::function<HRESULT(void*, void*)>;

// A new handler with one reference, owned by the caller.
IUnknown* NewHandler(HandlerFn fn);
template <class F>
  requires std::is_void_v<std::invoke_result_t<F&, void*, void*>>
IUnknown* NewHandler(F fn) {
  return NewHandler(HandlerFn([fn = std::move(fn)](void* a, void* b) mutable -> HRESULT {
    fn(a, b);
    return S_OK;
  }));
}

// The handler seen as the handler interface a method wants (it is that
// interface: the entries are the same).
template <class I>
I* HandlerAs(IUnknown* handler) {
  return reinterpret_cast<I*>(handler);
}

// Makes a handler, hands it to `use` as an `I*`, releases the caller's
// reference afterwards (COM keeps its own), and returns what `use` returned.
template <class I = IUnknown, class F, class Use>
auto WithHandler(F&& fn, Use&& use) {
  IUnknown* handler = NewHandler(std::forward<F>(fn));
  struct Releaser {
    IUnknown* h;
    ~Releaser() { h->Release(); }
  } releaser{handler};
  return std::forward<Use>(use)(HandlerAs<I>(handler));
}

// How many handlers are alive (for tests and leak checks).
size_t LiveHandlers();

}  // namespace wisp::windows
