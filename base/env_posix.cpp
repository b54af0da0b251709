/*
 * Backs the environment calls with the C library, copying each view into a std::string to get
 * null-terminated text.
 */
#include <cstdlib>

#include "base/env.h"

namespace wisp {

std::string GetEnv(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  return value ? std::string(value) : std::string();
}

void SetEnv(std::string_view name, std::string_view value) {
  // The 1 overwrites an existing value.
  setenv(std::string(name).c_str(), std::string(value).c_str(), 1);
}

void UnsetEnv(std::string_view name) { unsetenv(std::string(name).c_str()); }

}  // namespace wisp
