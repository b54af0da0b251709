#include "testing/exit_handlers.h"

#include <atomic>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define WISP_UNDER_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define WISP_UNDER_SANITIZER 1
#endif

#if defined(__GLIBC__) && !defined(WISP_UNDER_SANITIZER)
#define WISP_COUNT_EXIT_HANDLERS 1
#include <dlfcn.h>
#endif

namespace wisp::testing {
namespace {

std::atomic<bool> g_counting{false};
std::atomic<int> g_registered{0};

}  // namespace

#if defined(WISP_COUNT_EXIT_HANDLERS)
const bool kCountsExitHandlers = true;
#else
const bool kCountsExitHandlers = false;
#endif

int ExitHandlersRegisteredBy(const std::function<void()>& fn) {
  g_registered = 0;
  g_counting = true;
  fn();
  g_counting = false;
  return g_registered;
}

}  // namespace wisp::testing

#if defined(WISP_COUNT_EXIT_HANDLERS)
// Every static destructor of this program is registered here first (the
// program's own definition wins over the C library's), then handed on.
extern "C" int __cxa_atexit(void (*fn)(void*), void* arg, void* dso) noexcept {
  using Register = int (*)(void (*)(void*), void*, void*);
  static const auto next = reinterpret_cast<Register>(dlsym(RTLD_NEXT, "__cxa_atexit"));
  if (wisp::testing::g_counting.load()) ++wisp::testing::g_registered;
  return next(fn, arg, dso);
}
#endif
