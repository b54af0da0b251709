#pragma once
// Message catalogs: the translated texts of one component, one JSON file per
// language ("en.json", "zh-Hant.json") at the top level of a read-only file
// tree, read lazily on first use.
//
// An application catalog has no namespace. A library catalog has one ("wisp"
// for the framework's own catalog): each lookup first asks every registered
// application catalog for "<namespace>.<key>", then itself for the bare key,
// language by language, so an application overrides a library's text with
// keys such as "wisp.menuCut" in its own catalog.
//
//   auto cat = WISP_TRY(NewCatalog(tree, "en"));
//   cat->Format("de-AT", "greeting", {{"name", "Ana"}});
//
// Any thread: the language set is an immutable snapshot replaced atomically by
// Add; the fallback lists and the argument-free texts are cached per catalog
// and dropped wholesale when the catalogs change or the caches grow too big.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/file_tree.h"
#include "base/result.h"
#include "i18n/message.h"

namespace wisp::i18n {

class Catalog;

// Application catalog over the *.json files at the top level of `files`.
Result<std::shared_ptr<Catalog>> NewCatalog(const FileTree& files, std::string_view source);
// The same with a namespace (no ".", "@" or space in it).
Result<std::shared_ptr<Catalog>> NewLibraryCatalog(const FileTree& files, std::string_view source,
                                                   std::string_view ns);

class Catalog {
 public:
  // The result of a lookup without formatting.
  struct Found {
    i18n::Message message;
    std::string language;  // the tag it was found in
    bool found = false;
  };

  const std::string& Source() const { return source_; }
  const std::string& Namespace() const { return namespace_; }
  // Source first, then the other languages sorted by bytes.
  std::vector<std::string> Languages() const;

  // Adds the languages of another tree; a language the catalog has already is
  // refused and nothing changes.
  Status Add(const FileTree& files);
  // The formatted message, or `key` itself when no language has it.
  std::string Format(std::string_view locale, std::string_view key, const ArgMap& args = {});
  Found Message(std::string_view locale, std::string_view key);

  // Private parts, public only for the constructors above.
  struct LangMsgs;
  struct LangSet;
  Catalog(std::string source, std::string ns, std::shared_ptr<const LangSet> set);
  ~Catalog();

 private:
  struct Source_ {
    Catalog* catalog;
    std::string prefix;
  };
  struct TextKey {
    std::string locale, key;
    bool operator==(const TextKey&) const = default;
  };
  struct TextKeyHash {
    size_t operator()(const TextKey& k) const;
  };
  struct Candidates {
    uint64_t version = 0;
    // Shared, so a lookup takes the list without copying its strings.
    std::shared_ptr<const std::vector<std::string>> tags;
  };

  std::shared_ptr<const LangSet> Set() const;
  std::vector<Source_> Sources(std::vector<std::shared_ptr<Catalog>>& keep);
  std::shared_ptr<const std::vector<std::string>> CandidatesFor(std::string_view locale, const std::vector<Source_>& sources);
  // A hit points into `keep`'s tables, which stay alive while the caller holds it.
  struct Hit {
    const i18n::Message* message = nullptr;
    std::string language;
    std::shared_ptr<const LangSet> keep;
  };
  Hit Lookup(std::string_view locale, std::string_view key);
  static const i18n::Message* Get(const LangSet& set, const std::string& tag, const std::string& key);
  std::string FormatUncached(std::string_view locale, std::string_view key, const ArgMap& args);

  const std::string source_;
  const std::string namespace_;
  const uint64_t id_;  // unique for the process: a thread's memo of the last lookup names its catalog by it
  std::shared_ptr<const LangSet> set_;  // read and replaced with std::atomic_load/store
  std::mutex addMu_;
  std::mutex candMu_;
  std::unordered_map<std::string, Candidates> cands_;
  std::shared_mutex textMu_;
  std::unordered_map<TextKey, std::string, TextKeyHash> texts_;
  uint64_t textsVersion_ = 0;
};

// The application catalog registry. Registering declares the catalog's
// languages (source first) for locale resolution; later Adds declare theirs.
void RegisterCatalog(std::shared_ptr<Catalog> catalog);
// Takes a catalog out of the registry (its declared languages stay declared).
void UnregisterCatalog(const Catalog& catalog);
std::vector<std::shared_ptr<Catalog>> RegisteredCatalogs();

// The declared languages of the application: source languages and the others
// of registered catalogs, in declaration order, without duplicates.
void Declare(std::string_view source, const std::vector<std::string>& langs);
std::vector<std::string> Languages();

// The function that yields the application's current locale; null clears it.
using LocaleFunc = std::string (*)();
void SetLocaleFunc(LocaleFunc f);
// The current locale through that function, or "" when none is installed.
std::string CurrentLocale();

// The framework's own catalog (namespace "wisp", source "en"): menu-role
// labels and the words of native dialogs. Built on first use; a framework
// catalog that cannot be built stops the program.
Catalog& FrameworkCatalog();

}  // namespace wisp::i18n
