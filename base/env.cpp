/*
 * TakeEnv reads through GetEnv, then unsets, so an unset variable yields empty.
 */
#include "base/env.h"

namespace wisp {

std::string TakeEnv(std::string_view name) {
  std::string value = GetEnv(name);
  UnsetEnv(name);
  return value;
}

}  // namespace wisp
