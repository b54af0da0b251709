/*
 * Maps a failed script's output to a problem code by checking phrases in a fixed order, so output
 * holding both "Close Pello Rezozaze first." and "Unsupported game build" is classed gameOpen.
 */
#include "installer/problem.h"

namespace wisp::installer {

std::string ClassifyFailure(std::string_view output) {
  auto has = [&](std::string_view phrase) { return output.find(phrase) != std::string_view::npos; };
  if (has("Close Pello Rezozaze first.")) return std::string(kGameOpen);
  if (has("Unsupported game build") || has("Unexpected game assembly") || has("Unrecognized localization runtime")) {
    return std::string(kWrongBuild);
  }
  if (has("Another patch installer is running.")) return std::string(kBusy);
  return std::string(kFailed);
}

}  // namespace wisp::installer
