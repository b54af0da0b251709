#include <cstdio>
#include <cstdlib>

#include "base/result.h"

namespace wisp {

void Fatal(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace wisp
