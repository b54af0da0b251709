#pragma once
// The scripts a window injects into every document it loads, and the record of
// which ones the web engine has confirmed.
//
// The engine runs a script at document creation, in every frame. A script meant
// for document end waits for DOMContentLoaded (or runs at once when the parse
// is already over), and a script meant for the main frame checks that it is
// the top window: the page runtime must never reach a frame of another origin,
// which would learn the window's secret.
//
// Adding a script completes asynchronously with its identifier. When the set is
// replaced before the engine confirmed one of the old scripts, that late
// identifier belongs to no current set: it must be removed again at once, or
// the old script would keep running in every new document.
//
// UI thread. Portable: no system headers.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window_records.h"

namespace wisp::windows {

// `script`'s source as the engine gets it (document-end and main-frame wrapping).
std::string WrapUserScript(const platform::UserScript& script);

// The window's scripts in injection order: the options' scripts (page runtime,
// preferences, preload), then the title-bar script when not empty (a hidden
// title bar), then the window-open script when not empty (app schemes).
std::vector<platform::UserScript> InjectedScripts(const std::vector<platform::UserScript>& options_scripts,
                                                  const std::string& title_bar_script,
                                                  const std::string& window_open_script);

class ScriptIds {
 public:
  // The generation new additions are made under.
  uint64_t Generation() const { return gen_; }

  // Starts a new set: returns the confirmed identifiers of the old one (the
  // caller removes them) and forgets them.
  std::vector<std::string> Replace();

  // The engine confirmed `id` for a script added under `gen`. True when it was
  // recorded; false when its set was replaced meanwhile (remove it now).
  bool Confirm(uint64_t gen, std::string id);

  const std::vector<std::string>& Ids() const { return ids_; }

 private:
  uint64_t gen_ = 0;
  std::vector<std::string> ids_;
};

}  // namespace wisp::windows
