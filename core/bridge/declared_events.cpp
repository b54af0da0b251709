/*
 * Keeps the process-wide event list behind a mutex. DeclareEvent checks the payload type and
 * appends, and DeclaredEvents returns a copy.
 */
#include "core/bridge/declared_events.h"

#include <mutex>

namespace wisp {
namespace {

struct EventList {
  std::mutex mu;
  std::vector<Event> events;
};

EventList& Events() {
  static EventList* list = new EventList();  // declarations may run before and after main
  return *list;
}

}  // namespace

void DeclareEvent(Event event) {
  // The type check runs before the lock is taken, and a refused payload ends the program.
  if (Status s = CheckType(event.type()); !s.ok()) Fatal(Format("wisp: event {}: {}", event.name, s.Err()));
  EventList& list = Events();
  std::lock_guard lock(list.mu);
  list.events.push_back(std::move(event));
}

std::vector<Event> DeclaredEvents() {
  EventList& list = Events();
  std::lock_guard lock(list.mu);
  return list.events;
}

}  // namespace wisp
