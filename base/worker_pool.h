#pragma once
// Worker threads for work that must not wait behind other work: each task gets
// a thread of its own for as long as it runs. A thread that finished its task
// waits a while for the next one instead of exiting, so a stream of short tasks
// (page calls, app-scheme requests) does not pay for a new thread each time;
// threads left idle for `kWorkerIdleTimeout` exit, so a quiet program holds
// none. Nothing limits how many run at once: a task that blocks never holds up
// another.
//
// Any thread. Workers are detached; the pool lives until the process ends.

#include <chrono>

#include "base/task.h"

namespace wisp {

inline constexpr std::chrono::seconds kWorkerIdleTimeout{10};

// Runs `task` on an idle worker, or on a new thread when none is idle.
void RunOnWorker(Task task);

// Workers waiting for a task right now, and all workers alive (idle or busy);
// for tests and benchmarks.
int IdleWorkers();
int LiveWorkers();

}  // namespace wisp
