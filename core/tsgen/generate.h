#pragma once
// The page-side TypeScript module: one constant per bound service whose
// members are typed call stubs, the interfaces and type aliases of every
// record and named type that crosses the bridge, and the declared events. The
// stubs call into the companion page module "wisp-runtime" (`bind`, `event`,
// `Channel` and the framework's shared types), which is not ours.
//
// Generation fails, and nothing is written, when a service or event name
// cannot become a binding of the module or two names would collide there; the
// error says which. Types that binding accepted always have a form.
//
// EXAMPLE
//   if (auto status = wisp::tsgen::WriteTypeScript("web/src/wisp.gen.ts"); !status.ok()) ...
//
// Any thread; reads the registry under its lock, blocks on the file system.

#include <memory>
#include <string>
#include <vector>

#include "base/result.h"
#include "core/bridge/declared_events.h"
#include "core/bridge/service.h"

namespace wisp::tsgen {

// What a module is generated from: services in binding order (internal ones
// are left out) and event declarations in declaration order.
struct Inputs {
  std::vector<std::shared_ptr<const Service>> services;
  std::vector<Event> events;
};

// The inputs of this process: the bound services and the declared events.
Inputs CurrentInputs();

// The module text, without a final line feed.
Result<std::string> GenerateTypeScript(const Inputs& inputs);
Result<std::string> GenerateTypeScript();

// Writes the module (plus one line feed) to `path` (UTF-8): nothing when no
// service is bound and no event declared, and the file is left alone, its
// modification time too, when it already holds exactly that text. Folders are
// made with mode 0755, the file gets 0644, and it is replaced through a
// temporary file beside it, so a crash never leaves half a module.
Status WriteTypeScript(const std::string& path, const Inputs& inputs);
Status WriteTypeScript(const std::string& path);

}  // namespace wisp::tsgen
