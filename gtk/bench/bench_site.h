#pragma once
// The site both bench programs serve: the installer page (with the bench script
// added), its fonts, and a 50 MB body. Built once per process, in memory.

#include <map>
#include <string>

namespace wisp::bench {

// Path ("index.html", "big.bin", ...) to bytes. `web` is the installer's page
// folder, `fonts` the two font files (stand-ins allowed), `script` the bench script.
std::map<std::string, std::string> LoadSite(const std::string& web, const std::string& kuaile,
                                            const std::string& huninn, const std::string& script);
std::string ContentType(const std::string& path);
// Nanoseconds on the monotonic clock, comparable across processes.
long long MonotonicNs();
// PSS of a process and all its descendants, in KiB.
long long TreePssKb(int pid);

}  // namespace wisp::bench
