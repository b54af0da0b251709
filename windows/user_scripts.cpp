/*
 * Builds the engine-side source of user scripts and their injection list. It also tracks confirmed
 * script identifiers per generation, so that confirmations arriving after a Replace are rejected.
 */
#include "windows/user_scripts.h"

#include <utility>

namespace wisp::windows {

std::string WrapUserScript(const platform::UserScript& script) {
  std::string source = script.Source;
  if (script.AtDocumentEnd) {
    source = "document.readyState===\"loading\"?document.addEventListener(\"DOMContentLoaded\",()=>{\n" + source +
             "\n},{once:true}):(()=>{\n" + source + "\n})();";
  }
  // The top-window check wraps the document-end wrapper too, so in a subframe not even the
  // listener is added.
  if (!script.AllFrames) source = "if(window===window.top){\n" + source + "\n}";
  return source;
}

std::vector<platform::UserScript> InjectedScripts(const std::vector<platform::UserScript>& options_scripts,
                                                  const std::string& title_bar_script,
                                                  const std::string& window_open_script) {
  std::vector<platform::UserScript> out = options_scripts;
  if (!title_bar_script.empty()) out.push_back(platform::UserScript{title_bar_script});
  if (!window_open_script.empty()) out.push_back(platform::UserScript{window_open_script});
  return out;
}

std::vector<std::string> ScriptIds::Replace() {
  // Bumping the generation first makes any Confirm still carrying the old one return false.
  ++gen_;
  return std::exchange(ids_, {});
}

bool ScriptIds::Confirm(uint64_t gen, std::string id) {
  if (gen != gen_) return false;
  ids_.push_back(std::move(id));
  return true;
}

}  // namespace wisp::windows
