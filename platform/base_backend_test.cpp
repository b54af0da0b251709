/*
 * Checks that a backend built on BaseBackend that overrides only the loop operations gets every
 * other operation answered with an unsupported error, an empty result or a zero value. It also
 * checks that its result callbacks run before the call returns and that it implements no extension
 * interface, then checks two small values.
 */
#include "platform/base_backend.h"

#include <gtest/gtest.h>

#include "platform/extensions.h"
#include "platform/window.h"

namespace wisp::platform {
namespace {

// The smallest backend: the loop operations only.
class LoopOnly : public BaseBackend {
 public:
  Status Init(AppHandler*, const AppOptions&) override { return {}; }
  bool IsMainThread() override { return true; }
  wisp::Status Run() override { return {}; }
  void Quit() override {}
  void Signal() override {}
  void Step() override {}
  void Wake() override {}
};

// Both the error kind and the exact message must match, so the same kind with a different text
// fails the check.
bool IsUnsupported(const Status& s) {
  return !s.ok() && s.Err().Is(ErrKind::kUnsupported) && s.Err().Text() == "not supported on this platform";
}

TEST(BaseBackend, AnswersUnsupportedOrZero) {
  LoopOnly backend;
  EXPECT_TRUE(IsUnsupported(backend.ReplaceFile("a", "b")));
  EXPECT_TRUE(IsUnsupported(backend.RegisterHotkey(1, "Ctrl+K", "")));
  EXPECT_TRUE(IsUnsupported(backend.Shell().OpenExternal("https://example.org/")));
  EXPECT_TRUE(IsUnsupported(backend.App().ClearRecentDocuments()));
  EXPECT_FALSE(backend.NewWindow(WindowOptions{}, nullptr).ok());
  EXPECT_FALSE(backend.Applications().ok());
  EXPECT_FALSE(backend.App().Package().has_value());
  EXPECT_TRUE(backend.Screen().Displays().empty());
  EXPECT_FALSE(backend.Theme().IsDark());
  EXPECT_EQ(backend.Network().Status(), NetworkStatus{});
}

TEST(BaseBackend, CallbacksStillReportOnce) {
  LoopOnly backend;
  int calls = 0;
  backend.Dialogs().ShowMessageBox(nullptr, {}, [&](MessageBoxResult, std::optional<Error> err) {
    ++calls;
    EXPECT_TRUE(err && err->Is(ErrKind::kUnsupported));
  });
  backend.ShowNotification({}, [&](std::optional<Error> err) {
    ++calls;
    EXPECT_TRUE(err.has_value());
  });
  // The count is read right after both calls with no loop run, so each callback must have run
  // synchronously, exactly once.
  EXPECT_EQ(calls, 2);
}

TEST(BaseBackend, OffersNoExtensions) {
  LoopOnly backend;
  Backend* b = &backend;
  // The dynamic_cast probe that the core uses finds nothing, so BaseBackend itself derives from
  // neither extension.
  EXPECT_EQ(dynamic_cast<ExitBackend*>(b), nullptr);
  EXPECT_EQ(dynamic_cast<DeviceBackend*>(b), nullptr);
}

TEST(SiteData, AllNeedsBitsZeroToFourAndThirtyOne) {
  // The first two values set every bit the mask needs; the last two each clear one of them, bit 31
  // and then bit 4.
  EXPECT_TRUE(All(0x8000001Fu));
  EXPECT_TRUE(All(0xFFFFFFFFu));
  EXPECT_FALSE(All(0x0000001Fu));
  EXPECT_FALSE(All(0x8000000Fu));
}

TEST(RectF, RightAndBottomEdgesAreOutside) {
  RectF r{0, 0, 10, 10};
  EXPECT_TRUE(r.Contains(0, 0));
  EXPECT_TRUE(r.Contains(9.99, 9.99));
  EXPECT_FALSE(r.Contains(10, 5));
  EXPECT_FALSE(r.Contains(5, 10));
}

}  // namespace
}  // namespace wisp::platform
