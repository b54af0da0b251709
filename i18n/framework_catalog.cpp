// The framework's own catalog over the embedded "messages" folder.
#include "base/file_tree.h"
#include "i18n/catalog.h"

// Defined by the embedding step of the build (i18n/CMakeLists.txt).
const wisp::FileTree& FrameworkMessagesTree();

namespace wisp::i18n {

Catalog& FrameworkCatalog() {
  // Built once; a framework without its own texts cannot label a menu or a
  // dialog button, so failing here stops the program.
  static const std::shared_ptr<Catalog> catalog = [] {
    FileTree messages = WISP_MUST(FrameworkMessagesTree().Sub("messages"));
    return WISP_MUST(NewLibraryCatalog(messages, "en", "wisp"));
  }();
  return *catalog;
}

}  // namespace wisp::i18n
