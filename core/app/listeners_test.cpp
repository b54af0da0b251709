/*
 * Exercises Listeners: firing order, no short-circuit after an event is prevented, and changes
 * made during a firing. It also covers one-shot listeners in nested firings, removers called twice
 * or after the list is gone, listener numbers that are never reused, and state a listener keeps
 * between firings.
 */
#include "core/app/listeners.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/events.h"

namespace wisp {
namespace {

TEST(Listeners, EmptyFiringCallsNothing) {
  Listeners<int> list;
  EXPECT_EQ(list.Len(), 0u);
  EXPECT_TRUE(list.Snapshot().empty());
  // Snapshot returns before reserving when the list is empty, so the vector never allocates.
  EXPECT_EQ(list.Snapshot().capacity(), 0u) << "nothing is allocated for an empty list";
  list.Fire(1);
}

TEST(Listeners, EveryListenerRunsAfterOnePrevents) {
  Listeners<QuitEvent&> list;
  std::vector<std::string> seen;
  list.Add([&](QuitEvent& e) {
    seen.push_back("first");
    e.PreventDefault();
  });
  list.Add([&](QuitEvent& e) { seen.push_back(e.DefaultPrevented() ? "second sees prevented" : "second"); });
  QuitEvent event;
  // Fire keeps calling after the first listener prevents, and the second listener sees the flag
  // already set on the same event object.
  list.Fire(event);
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "second sees prevented"}));
  EXPECT_TRUE(event.DefaultPrevented());
}

TEST(Listeners, ChangesDuringFiringTakeEffectNextTime) {
  Listeners<> list;
  std::vector<std::string> seen;
  Remover remove_self;
  remove_self = list.Add([&] {
    seen.push_back("self-removing");
    remove_self();
  });
  list.Add([&] {
    seen.push_back("adder");
    if (seen.size() < 3) list.Add([&] { seen.push_back("added"); });
  });
  // The first firing's snapshot holds only the two listeners added above. The self-removal and the
  // listener "adder" adds both take effect next time.
  list.Fire();
  EXPECT_EQ(seen, (std::vector<std::string>{"self-removing", "adder"}));
  seen.clear();
  list.Fire();
  // In the second firing the self-remover is gone. "adder" runs (seen has one entry, so it adds
  // yet another listener, not called now), then the listener added in the first firing runs.
  EXPECT_EQ(seen, (std::vector<std::string>{"adder", "added"}));
}

TEST(Listeners, OneShotRunsOnceEvenInOverlappingFirings) {
  Listeners<> list;
  int once_calls = 0;
  int depth = 0;
  list.Add([&] { ++once_calls; }, /*once=*/true);
  list.Add([&] {
    // A nested firing of the same list while the outer one runs.
    if (depth++ == 0) list.Fire();
  });
  // The outer firing's snapshot drops the one-shot listener, so the nested firing no longer finds
  // it. The last Fire calls only the second listener, whose depth is already past zero.
  list.Fire();
  list.Fire();
  EXPECT_EQ(once_calls, 1);
  EXPECT_EQ(list.Len(), 1u);
}

TEST(Listeners, RemoverTwiceLeavesOthersAlone) {
  Listeners<> list;
  std::vector<int> seen;
  list.Add([&] { seen.push_back(1); });
  Remover remove = list.Add([&] { seen.push_back(2); });
  list.Add([&] { seen.push_back(3); });
  remove();
  // The second call finds no listener with that number and removes nothing else.
  remove();
  list.Fire();
  EXPECT_EQ(seen, (std::vector<int>{1, 3}));
}

TEST(Listeners, RemoverAfterTheListIsGoneDoesNothing) {
  Remover remove;
  {
    Listeners<> list;
    remove = list.Add([] {});
  }
  // The remover holds the list only weakly, so once the list is destroyed it finds nothing and
  // returns.
  remove();
}

TEST(Listeners, NumbersAreNeverReused) {
  Listeners<> list;
  std::vector<int> seen;
  // Removing by number: the first listener gets 1, the second 2, and after both
  // are removed a new one gets 3, so removing 1 or 2 again cannot hit it.
  list.Add([&] { seen.push_back(1); });
  list.Add([&] { seen.push_back(2); });
  list.Remove(1);
  list.Remove(2);
  list.Add([&] { seen.push_back(3); });
  list.Remove(1);
  list.Remove(2);
  list.Fire();
  EXPECT_EQ(seen, (std::vector<int>{3}));
  list.Remove(3);
  EXPECT_EQ(list.Len(), 0u);
}

TEST(Listeners, StateKeptByAListenerCarriesOverFirings) {
  Listeners<> list;
  std::vector<int> seen;
  list.Add([&seen, calls = 0]() mutable { seen.push_back(++calls); });
  // Two firings in a row, and one nested inside another.
  list.Fire();
  list.Fire();
  bool nested = false;
  list.Add([&] {
    if (!nested) {
      nested = true;
      list.Fire();
    }
  });
  // The outer firing calls the counting listener (3), and the nester's inner firing calls the same
  // object, not a copy, which gives 4.
  list.Fire();
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
}

TEST(Events, PreventableStaysPrevented) {
  CloseEvent close;
  EXPECT_FALSE(close.DefaultPrevented());
  close.PreventDefault();
  close.PreventDefault();
  EXPECT_TRUE(close.DefaultPrevented());
  DownloadEvent download;
  download.Path = "/tmp/x";
  // Setting a field of the payload does not mark it prevented.
  EXPECT_FALSE(download.DefaultPrevented());
}

}  // namespace
}  // namespace wisp
