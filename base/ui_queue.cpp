/*
 * Builds the fatal message for WISP_DCHECK_ON_UI_THREAD, naming the function called off-thread.
 */
#include "base/ui_queue.h"

#include <string>

namespace wisp::internal {

void CalledOffUIThread(const char* function) {
  Fatal(std::string("wisp: ") + function + " must run on the UI thread, but was called on another thread");
}

}  // namespace wisp::internal
