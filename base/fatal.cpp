/*
 * Fatal writes its message plus a newline to the installed writer, or else to standard error, then
 * aborts.
 */
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "base/fatal.h"
#include "base/result.h"

namespace wisp {
namespace {

std::atomic<FatalWriter> g_writer{nullptr};

}  // namespace

void SetFatalWriter(FatalWriter writer) { g_writer.store(writer, std::memory_order_release); }

void Fatal(const std::string& message) {
  std::string line = message + "\n";
  // The acquire pairs with the release store in SetFatalWriter.
  if (FatalWriter writer = g_writer.load(std::memory_order_acquire)) {
    writer(line);
  } else {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }
  std::abort();
}

}  // namespace wisp
