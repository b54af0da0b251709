#pragma once
// Events the native side sends to pages, declared for page-side declarations.
//
// A program declares each event it emits once, at namespace scope in one
// source file (a header would declare it once per file that includes it):
//
//   struct Progress { int64_t Done = 0; int64_t Total = 0; };
//   WISP_RECORD(Progress, (Done, "done"), (Total, "total"))
//   WISP_EVENT("installer:progress", Progress, "How far the install has come.")
//
// or by calling DeclareEvent<T>(...) before App.Run. The list only describes:
// emitting works the same for declared and undeclared events. The framework's
// own "wisp:" events are not declared here; the page runtime knows them.
//
// Any thread. Declarations made during start-up, read when generating.

#include <string>
#include <vector>

#include "core/bridge/codec.h"
#include "core/bridge/type_desc.h"

namespace wisp {

struct Event {
  std::string name;  // as the page listens for it ("installer:progress")
  DescFn type = nullptr;  // the payload
  std::string file;  // where it was declared
  int line = 0;
  std::string doc;
};

// Adds `event` to the process-wide list. A payload that cannot cross the
// bridge (see CheckType) stops the program: it is a programming error.
void DeclareEvent(Event event);

template <class T>
void DeclareEvent(std::string name, std::string doc = {}, const char* file = "", int line = 0) {
  DeclareEvent(Event{std::move(name), internal::DescOf<T>(), file, line, std::move(doc)});
}

// The declared events, in declaration order.
std::vector<Event> DeclaredEvents();

namespace internal {
template <class T>
bool DeclareAtStart(const char* name, const char* doc, const char* file, int line) {
  DeclareEvent<T>(name, doc, file, line);
  return true;
}
}  // namespace internal

}  // namespace wisp

// Declares an event at namespace scope: its name, payload type and documentation.
#define WISP_EVENT(name, Type, doc)                                                    \
  [[maybe_unused]] static const bool WISP_CAT_(wisp_event_declared_, __LINE__) = \
      ::wisp::internal::DeclareAtStart<Type>(name, doc, __FILE__, __LINE__)
