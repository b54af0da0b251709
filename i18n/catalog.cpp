// Catalogs: scanning a file tree, the language set, lookups along the fallback
// list, the caches, the application catalog registry and the declared languages.
#include "i18n/catalog.h"

#include <algorithm>

#include "base/json.h"
#include "base/quote.h"
#include "i18n/tag.h"

namespace wisp::i18n {

// One language's file in one tree. The tree and name are kept so that parsing waits until a lookup
// first needs this language. msgs stays null if the file cannot be read, is not JSON, or is not an
// object.
struct Catalog::LangMsgs {
  FileTree fsys;
  std::string file;
  mutable std::once_flag once;
  mutable std::unique_ptr<std::unordered_map<std::string, i18n::Message>> msgs;  // null: unreadable

  LangMsgs(FileTree tree, std::string name) : fsys(std::move(tree)), file(std::move(name)) {}

  // Reads the file on first use, once; a file that fails stays empty.
  const std::unordered_map<std::string, i18n::Message>* Load() const {
    // Because of call_once, a failed load is never retried: a file unreadable on first use stays
    // null for the life of this object.
    std::call_once(once, [this] {
      auto data = fsys.Read(file);
      if (!data) return;
      auto doc = json::Parse(*data);
      if (!doc.ok() || !doc->is_object()) return;
      auto table = std::make_unique<std::unordered_map<std::string, i18n::Message>>();
      for (const auto& [key, value] : doc->items()) {
        // Keys starting with @ hold metadata, and non-string values are skipped. A message that
        // fails to parse is dropped on its own, so lookups fall through to the next candidate
        // language instead of losing the whole file.
        if (key.starts_with("@") || !value.is_string()) continue;
        auto msg = ParseMessage(value.get_ref<const std::string&>());
        if (msg.ok()) table->emplace(key, std::move(msg).TakeValue());
      }
      msgs = std::move(table);
    });
    return msgs.get();
  }
};

// Never modified once published. Add builds a fresh set and swaps it in, so a reader holding a
// pointer from Set keeps a consistent language list and data map.
struct Catalog::LangSet {
  std::vector<std::string> langs;  // source first, then sorted
  std::unordered_map<std::string, std::shared_ptr<const LangMsgs>> data;
};

namespace {

// Both caches are cleared whole once over their limit, never evicted entry by entry.
constexpr size_t kMaxTexts = 4096;
constexpr size_t kMaxCandidates = 64;

// Bumped by every successful Add: cached fallback lists and texts of every
// catalog remember the generation they were made in.
std::atomic<uint64_t> g_generation{0};

// Ids start at 1, so the formatting memo's default catalog 0 never matches a real catalog.
uint64_t NextCatalogId() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

std::mutex g_registryMu;
std::vector<std::shared_ptr<Catalog>> g_registry;

std::mutex g_declaredMu;
std::vector<std::string> g_declared;

std::atomic<LocaleFunc> g_localeFunc{nullptr};

using Scanned = std::vector<std::pair<std::string, std::shared_ptr<const Catalog::LangMsgs>>>;

// The languages of a tree: every top-level "*.json", named after its tag.
Result<Scanned> CatalogFiles(const FileTree& files) {
  std::vector<std::string> names;
  // Only files at the root of the tree count: "de/x.json" or "notes.txt" contribute nothing.
  // Sorting keeps the scan order stable, and an error names the first bad file in that order.
  for (std::string& p : files.Paths())
    if (p.find('/') == std::string::npos && p.ends_with(".json")) names.push_back(std::move(p));
  std::sort(names.begin(), names.end());
  Scanned out;
  for (const std::string& name : names) {
    std::string stem = name.substr(0, name.size() - 5);
    std::string tag = Normalize(stem);
    // A file whose stem changes under Normalize is refused, so every file name already carries its
    // normal tag spelling.
    if (tag.empty() || tag != stem)
      return Error("i18n: " + name + " is not named after a BCP 47 tag, as en.json or zh-Hant.json", ErrKind::kInvalid);
    if (IsPseudo(tag))
      return Error("i18n: " + name + ": the pseudo locales come from the source language and have no files",
                   ErrKind::kInvalid);
    out.emplace_back(tag, std::make_shared<const Catalog::LangMsgs>(files, name));
  }
  return out;
}

// Appends the entries of Chain(tag) in order, skipping any already present, so the fallback list
// has no duplicates and keeps first-seen order.
void AppendChain(std::vector<std::string>& list, std::string_view tag) {
  for (std::string& t : Chain(tag))
    if (std::find(list.begin(), list.end(), t) == list.end()) list.push_back(std::move(t));
}

}  // namespace

Catalog::Catalog(std::string source, std::string ns, std::shared_ptr<const LangSet> set)
    : source_(std::move(source)), namespace_(std::move(ns)), id_(NextCatalogId()), set_(std::move(set)) {}

Catalog::~Catalog() = default;

namespace {

// The source must normalize to a real, non-pseudo tag and have a file of its own. langs puts the
// source first and the rest sorted: files de, en, fr with source "fr" give fr, de, en.
Result<std::shared_ptr<Catalog>> Build(const FileTree& files, std::string_view source, std::string_view ns) {
  std::string src = Normalize(source);
  if (src.empty() || IsPseudo(src))
    return Error("i18n: the source language " + GoQuote(source) + " is not a language", ErrKind::kInvalid);
  Scanned scanned = WISP_TRY(CatalogFiles(files));
  auto set = std::make_shared<Catalog::LangSet>();
  std::vector<std::string> others;
  for (auto& [tag, msgs] : scanned) {
    if (tag != src) others.push_back(tag);
    set->data.emplace(tag, msgs);
  }
  if (!set->data.count(src))
    return Error("i18n: the catalog has no " + src + ".json, the messages of its source language", ErrKind::kNotFound);
  std::sort(others.begin(), others.end());
  set->langs.push_back(src);
  set->langs.insert(set->langs.end(), others.begin(), others.end());
  return std::make_shared<Catalog>(src, std::string(ns), std::move(set));
}

}  // namespace

Result<std::shared_ptr<Catalog>> NewCatalog(const FileTree& files, std::string_view source) {
  return Build(files, source, "");
}

Result<std::shared_ptr<Catalog>> NewLibraryCatalog(const FileTree& files, std::string_view source,
                                                   std::string_view ns) {
  // An empty namespace, or one holding a dot, an @ or a space, is refused. Sources prefixes keys
  // with the namespace and a dot, and Load skips keys that start with @.
  if (ns.empty() || ns.find_first_of(".@ ") != std::string_view::npos)
    return Error("i18n: " + GoQuote(ns) + " is not a namespace", ErrKind::kInvalid);
  return Build(files, source, ns);
}

// The atomic load hands readers a whole snapshot even while Add swaps set_ concurrently.
std::shared_ptr<const Catalog::LangSet> Catalog::Set() const { return std::atomic_load(&set_); }

std::vector<std::string> Catalog::Languages() const { return Set()->langs; }

Status Catalog::Add(const FileTree& files) {
  Scanned scanned = WISP_TRY(CatalogFiles(files));
  std::vector<std::string> added;
  {
    // addMu_ serializes writers, so two Adds cannot copy the same snapshot and lose each other's
    // languages. Readers never take it. A duplicate tag returns before the swap, leaving the
    // catalog as it was.
    std::lock_guard lock(addMu_);
    auto cur = Set();
    auto next = std::make_shared<LangSet>();
    next->data = cur->data;
    for (auto& [tag, msgs] : scanned) {
      if (cur->data.count(tag)) return Error("i18n: the catalog has " + tag + " already", ErrKind::kExists);
      next->data.emplace(tag, msgs);
      added.push_back(tag);
    }
    // langs[0] is always the source. It is left out, the added tags are merged and sorted with the
    // rest, and the source is put back in front.
    std::vector<std::string> rest(cur->langs.begin() + 1, cur->langs.end());
    rest.insert(rest.end(), added.begin(), added.end());
    std::sort(rest.begin(), rest.end());
    next->langs.push_back(source_);
    next->langs.insert(next->langs.end(), rest.begin(), rest.end());
    std::atomic_store(&set_, std::shared_ptr<const LangSet>(std::move(next)));
  }
  bool registered = false;
  {
    std::lock_guard lock(g_registryMu);
    registered = std::any_of(g_registry.begin(), g_registry.end(), [&](const auto& c) { return c.get() == this; });
    // The generation moves even for an unregistered catalog, which stales every catalog's cached
    // lists and texts. Only a registered catalog declares its new languages.
    g_generation.fetch_add(1, std::memory_order_acq_rel);
  }
  if (registered) {
    std::sort(added.begin(), added.end());
    Declare(source_, added);
  }
  return {};
}

// The catalogs a lookup asks, in order. `keep` holds the registered catalogs
// alive for as long as the caller uses the returned pointers.
std::vector<Catalog::Source_> Catalog::Sources(std::vector<std::shared_ptr<Catalog>>& keep) {
  std::vector<Source_> out;
  // A library catalog (non-empty namespace) asks every registered catalog first, under "ns." keys,
  // and then itself under plain keys. An application catalog asks only itself.
  if (!namespace_.empty()) {
    keep = RegisteredCatalogs();
    for (const auto& c : keep) out.push_back({c.get(), namespace_ + "."});
  }
  out.push_back({this, ""});
  return out;
}

// Cached per locale string and rebuilt once the generation moves. The list is the locale's own
// chain, then, for each source lacking that exact tag, the chain of its best Match, then the first
// source's language and this catalog's source.
std::shared_ptr<const std::vector<std::string>> Catalog::CandidatesFor(std::string_view locale, const std::vector<Source_>& sources) {
  uint64_t gen = g_generation.load(std::memory_order_acquire);
  {
    std::lock_guard lock(candMu_);
    auto it = cands_.find(std::string(locale));
    if (it != cands_.end() && it->second.version == gen) return it->second.tags;
  }
  std::vector<std::string> list;
  std::string t = CutExtensions(Normalize(locale));
  // An unusable or pseudo locale adds nothing here, so it falls back only to the source languages.
  if (!t.empty() && !IsPseudo(t)) {
    AppendChain(list, t);
    for (const Source_& s : sources) {
      auto langs = s.catalog->Languages();
      if (std::find(langs.begin(), langs.end(), t) != langs.end()) continue;
      std::string m = Match({t}, langs);
      if (!m.empty()) AppendChain(list, m);
    }
  }
  if (sources.size() > 1) AppendChain(list, sources.front().catalog->Source());
  AppendChain(list, source_);
  std::lock_guard lock(candMu_);
  if (cands_.size() > kMaxCandidates) cands_.clear();
  auto shared = std::make_shared<const std::vector<std::string>>(std::move(list));
  // The list is shared, so a caller keeps it intact even if the cache is cleared or replaced
  // meanwhile.
  cands_[std::string(locale)] = Candidates{gen, shared};
  return shared;
}

// Returns null when the language is absent from the set, its file is unreadable, or the key is
// missing.
const i18n::Message* Catalog::Get(const LangSet& set, const std::string& tag, const std::string& key) {
  auto it = set.data.find(tag);
  if (it == set.data.end()) return nullptr;
  const auto* table = it->second->Load();
  if (!table) return nullptr;
  auto m = table->find(key);
  return m == table->end() ? nullptr : &m->second;
}

Catalog::Hit Catalog::Lookup(std::string_view locale, std::string_view key) {
  std::vector<std::shared_ptr<Catalog>> keep;
  auto sources = Sources(keep);
  auto candidates = CandidatesFor(locale, sources);
  // Languages form the outer loop: a nearer language in any catalog beats the same key in a
  // farther one. Within one language, sources are asked in the order Sources gave. The hit holds
  // the set, so the message stays alive after a later Add swaps set_.
  for (const std::string& tag : *candidates) {
    for (const Source_& s : sources) {
      auto set = s.catalog->Set();
      if (const i18n::Message* m = Get(*set, tag, s.prefix + std::string(key))) return Hit{m, tag, std::move(set)};
    }
  }
  return Hit{};
}

Catalog::Found Catalog::Message(std::string_view locale, std::string_view key) {
  Hit h = Lookup(locale, key);
  if (!h.message) return Found{};
  return Found{*h.message, std::move(h.language), true};
}

std::string Catalog::FormatUncached(std::string_view locale, std::string_view key, const ArgMap& args) {
  // A thread formatting with arguments usually asks the same catalog for the
  // same key and locale again (a count that changes): the last hit is kept,
  // valid until the catalogs change, and spares the fallback walk and its locks.
  struct Memo {
    uint64_t catalog = 0, generation = 0;
    std::string locale, key;
    Hit hit;
  };
  thread_local Memo memo;
  uint64_t gen = g_generation.load(std::memory_order_acquire);
  // The memo is per thread and needs no lock. It is reused only when the catalog id, generation,
  // locale and key all match.
  if (memo.catalog != id_ || memo.generation != gen || memo.locale != locale || memo.key != key) {
    Hit h = Lookup(locale, key);
    // A missing key formats as the key itself and is not memoized, so every such call repeats the
    // full lookup.
    if (!h.message) return std::string(key);
    memo = Memo{id_, gen, std::string(locale), std::string(key), std::move(h)};
  }
  const Hit& h = memo.hit;
  // An empty locale formats with the language the message was found in.
  return h.message->FormatWith(locale.empty() ? std::string_view(h.language) : locale, h.language, args);
}

size_t Catalog::TextKeyHash::operator()(const TextKey& k) const {
  return std::hash<std::string>()(k.locale) * 31 + std::hash<std::string>()(k.key);
}

std::string Catalog::Format(std::string_view locale, std::string_view key, const ArgMap& args) {
  // With arguments the output depends on their values, so only argument-free text, fixed for a
  // given locale, key and generation, is cached.
  if (!args.empty()) return FormatUncached(locale, key, args);
  uint64_t gen = g_generation.load(std::memory_order_acquire);
  TextKey tk{std::string(locale), std::string(key)};
  {
    std::shared_lock lock(textMu_);
    if (textsVersion_ == gen) {
      auto it = texts_.find(tk);
      if (it != texts_.end()) return it->second;
    }
  }
  std::string text = FormatUncached(locale, key, args);
  std::unique_lock lock(textMu_);
  // The cache is dropped whole when the generation moved or it reached kMaxTexts. emplace keeps an
  // entry another thread stored first.
  if (textsVersion_ != gen || texts_.size() >= kMaxTexts) {
    texts_.clear();
    textsVersion_ = gen;
  }
  texts_.emplace(std::move(tk), text);
  return text;
}

void RegisterCatalog(std::shared_ptr<Catalog> catalog) {
  // A null catalog is ignored. Registering the same pointer twice returns without moving the
  // generation or declaring again.
  if (!catalog) return;
  {
    std::lock_guard lock(g_registryMu);
    if (std::any_of(g_registry.begin(), g_registry.end(), [&](const auto& c) { return c == catalog; })) return;
    g_registry.push_back(catalog);
    // Library lookups now see this catalog's overrides: cached texts are stale.
    g_generation.fetch_add(1, std::memory_order_acq_rel);
  }
  Declare(catalog->Source(), catalog->Languages());
}

void UnregisterCatalog(const Catalog& catalog) {
  std::lock_guard lock(g_registryMu);
  auto it = std::find_if(g_registry.begin(), g_registry.end(), [&](const auto& c) { return c.get() == &catalog; });
  if (it == g_registry.end()) return;
  g_registry.erase(it);
  // Languages this catalog declared stay declared after it is unregistered.
  g_generation.fetch_add(1, std::memory_order_acq_rel);
}

std::vector<std::shared_ptr<Catalog>> RegisteredCatalogs() {
  std::lock_guard lock(g_registryMu);
  return g_registry;
}

// Keeps first-seen order with no duplicates and skips empty tags; the source goes in before its
// languages.
void Declare(std::string_view source, const std::vector<std::string>& langs) {
  std::lock_guard lock(g_declaredMu);
  auto add = [](std::string_view t) {
    if (t.empty() || std::find(g_declared.begin(), g_declared.end(), t) != g_declared.end()) return;
    g_declared.emplace_back(t);
  };
  add(source);
  for (const auto& l : langs) add(l);
}

std::vector<std::string> Languages() {
  std::lock_guard lock(g_declaredMu);
  return g_declared;
}

void SetLocaleFunc(LocaleFunc f) { g_localeFunc.store(f, std::memory_order_release); }

std::string CurrentLocale() {
  LocaleFunc f = g_localeFunc.load(std::memory_order_acquire);
  // Returns "" until SetLocaleFunc installs a function.
  return f ? f() : std::string();
}

}  // namespace wisp::i18n
