/*
 * Passes the saved pixels and the options' DIP size to RestoreSavedBounds and, only on acceptance,
 * stores the result and turns off centering.
 */
#include "windows/window_state_math.h"

namespace wisp::windows {

bool ApplySavedBounds(const ScreenModel& screen, platform::WindowOptions& options, const platform::Rect& pixels) {
  auto restored = RestoreSavedBounds(screen, pixels, {options.Width, options.Height});
  if (!restored) return false;
  options.StateBounds = *restored;
  options.Center = false;
  return true;
}

}  // namespace wisp::windows
