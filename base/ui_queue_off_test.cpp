// The UI-thread check in a build without WISP_DCHECK_THREADS (a release
// build): compiled out, its argument never evaluated.
#undef WISP_DCHECK_THREADS

#include <gtest/gtest.h>

#include <thread>

#include "base/ui_queue.h"

namespace wisp {
namespace {

// Never the UI thread, and counts every time it is asked.
class ElsewhereQueue final : public UIQueue {
 public:
  bool Post(Task) override { return false; }
  bool OnMain(Task) override { return false; }
  void Step() override {}
  void Wake() override {}
  bool IsMainThread() const override {
    ++asked;
    return false;
  }
  mutable int asked = 0;
};

TEST(UIThreadCheckOff, IsCompiledOut) {
  ElsewhereQueue ui;
  std::thread([&] { WISP_DCHECK_ON_UI_THREAD(ui); }).join();
  EXPECT_EQ(ui.asked, 0);
}

}  // namespace
}  // namespace wisp
