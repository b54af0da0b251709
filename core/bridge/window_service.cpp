/*
 * Binds the "wisp:window" functions, each of which finds the calling window's WindowCommands in
 * the call context and acts on it. When the context is null or holds no commands, a call does
 * nothing, and IsMaximized answers false.
 */
#include "core/bridge/window_service.h"

#include "core/bridge/bridge.h"
#include "core/bridge/service.h"

namespace wisp {
namespace {

// Null when there is no context or it holds nothing under WindowCommandsKey.
std::shared_ptr<WindowCommands> Caller(const ContextPtr& ctx) {
  return ctx ? ctx->ValueAs<WindowCommands>(WindowCommandsKey()) : nullptr;
}

// A call without a window (the page context is gone) does nothing.
template <class F>
auto OnCaller(const ContextPtr& ctx, F fn) {
  auto w = Caller(ctx);
  if constexpr (std::is_void_v<decltype(fn(*w))>) {
    if (w) fn(*w);
  } else {
    // Without a window, a value-returning action answers a value-initialised result, such as
    // false.
    return w ? fn(*w) : decltype(fn(*w)){};
  }
}

}  // namespace

Status BindWindowService(ServiceRegistry& registry) {
  FuncsBuilder funcs;
  funcs.Func("Minimize", [](ContextPtr ctx) { OnCaller(ctx, [](WindowCommands& w) { w.Minimize(); }); })
      .Func("Maximize", [](ContextPtr ctx) { OnCaller(ctx, [](WindowCommands& w) { w.Maximize(); }); })
      .Func("Unmaximize", [](ContextPtr ctx) { OnCaller(ctx, [](WindowCommands& w) { w.Unmaximize(); }); })
      .Func("ToggleMaximize", [](ContextPtr ctx) { OnCaller(ctx, [](WindowCommands& w) { w.ToggleMaximize(); }); })
      .Func("IsMaximized", [](ContextPtr ctx) { return OnCaller(ctx, [](WindowCommands& w) { return w.IsMaximized(); }); })
      .Func("ToggleFullScreen", [](ContextPtr ctx) { OnCaller(ctx, [](WindowCommands& w) { w.ToggleFullScreen(); }); })
      .Func("Close", [](ContextPtr ctx) { OnCaller(ctx, [](WindowCommands& w) { w.Close(); }); })
      .Func("SetTitle", [](ContextPtr ctx, std::string title) {
        OnCaller(ctx, [&](WindowCommands& w) { w.SetTitle(title); });
      });
  // Bound with the last argument true, as the binding tests do for a name that contains a colon.
  return registry.Bind(kWindowServiceName, funcs.Take(), true);
}

}  // namespace wisp
