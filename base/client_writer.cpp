/*
 * Keeps the installed writer in one atomic pointer that SetClientWriter swaps and WriteClient
 * reads.
 */
#include "base/client_writer.h"

#include <atomic>

namespace wisp {
namespace {
std::atomic<ClientWriter> g_writer{nullptr};
}  // namespace

ClientWriter SetClientWriter(ClientWriter writer) { return g_writer.exchange(writer); }

Status WriteClient(const std::string& path) {
  ClientWriter writer = g_writer.load();
  // An empty Status counts as success.
  if (!writer) return {};
  return writer(path);
}

}  // namespace wisp
