#pragma once
// The writer of page-side type declarations, as the application's run mode
// reaches it ("WISP_GENERATE"): binding a service links the generator in and
// installs it here, so the application layer runs it without depending on the
// generator, and a program that binds nothing carries no generator at all.
//
// Any thread.

#include <string>

#include "base/result.h"

namespace wisp {

using ClientWriter = Status (*)(const std::string& path);

// Installs the writer (binding does, every time) and gives the previous one.
ClientWriter SetClientWriter(ClientWriter writer);

// Runs the installed writer on `path` (UTF-8). Does nothing and succeeds when
// nothing was ever bound, so no writer is installed.
Status WriteClient(const std::string& path);

}  // namespace wisp
