#include "core/bridge/thread_name.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#if !defined(_WIN32)
#include <pthread.h>
#endif

namespace wisp {
namespace {

#if !defined(_WIN32)
std::string CurrentName() {
  char name[32] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  return name;
}

TEST(ThreadNameTest, EveryThreadTakesEachNewNameOnce) {
  // The name is remembered per thread: a second thread given the name the first
  // already has must still get it.
  for (int thread = 0; thread < 2; ++thread) {
    std::thread([] {
      for (const char* name : {"wisp:one", "wisp:one", "wisp:two", "wisp:one", "wisp:a-long-thread-name"}) {
        SetThreadName(name);
        EXPECT_EQ(CurrentName(), std::string(name).substr(0, 15));
      }
    }).join();
  }
}
#endif

}  // namespace
}  // namespace wisp
