/*
 * Tests of the message catalog, checked through Format and Message: lookup along a locale's
 * fallback list, pseudo locales, plural rules, cache invalidation by Add, refusal of bad file
 * names, sources and namespaces, application overrides of the framework catalog, the framework's
 * own texts, formatting from many threads, and the locale function. The registry and
 * FrameworkCatalog are process-wide, so the framework's texts and caches persist from one test to
 * the next. Each test that registers a catalog unregisters it at its end, and later tests expect
 * the framework's own "Cut" again.
 */
#include "i18n/catalog.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <thread>
#include <vector>

#include "base/json.h"

// The embedded tree FrameworkCatalog reads its "messages" folder from; the framework test reads
// messages/en.json from it directly to compare the raw JSON with what the catalog returns.
const wisp::FileTree& FrameworkMessagesTree();

namespace wisp::i18n {
namespace {

FileTree Tree(std::span<const EmbeddedFile> files) { return FileTree(files); }

// Each entry is a case the loader must skip without failing: an "@meta" annotation, a number, a
// message with a syntax error, the undecodable ja.json, a file below the top level, and a file
// that is not JSON.
const EmbeddedFile kAppFiles[] = {
    {"en.json", R"({"@meta": {"x": 1}, "hello": "Hello", "only": "Only English", "count": 3, "broken": "{",
                    "items": "{n, plural, one {# item} other {# items}}"})"},
    {"de.json", R"({"hello": "Hallo", "items": "{n, plural, one {# Ding} other {# Dinge}}"})"},
    {"ja.json", "not json"},
    {"notes/fr.json", R"({"hello": "ignored: not at the top level"})"},
    {"README.txt", "ignored: not a catalog file"},
};
const EmbeddedFile kFrench[] = {{"fr.json", R"({"hello": "Bonjour"})"}};
const EmbeddedFile kGermanAgain[] = {{"de.json", R"({"hello": "Servus"})"}, {"it.json", R"({"hello": "Ciao"})"}};

TEST(CatalogTest, LooksUpAlongTheFallbackList) {
  auto cat = NewCatalog(Tree(kAppFiles), "en");
  ASSERT_TRUE(cat.ok()) << cat.Err().Text();
  Catalog& c = **cat;
  EXPECT_EQ(c.Source(), "en");
  EXPECT_EQ(c.Namespace(), "");
  // Source first, then the rest by bytes; ja stays listed although its file does not decode, while
  // notes/fr.json and README.txt add no language.
  EXPECT_EQ(c.Languages(), (std::vector<std::string>{"en", "de", "ja"}));
  struct Case {
    const char* locale;
    const char* key;
    ArgMap args;
    const char* want;
  };
  // "de-AT-u-nu-latn" reaches "de" as "de-AT" does; "" and "fr" reach the source "en"; "en-XA" is
  // a pseudo locale made from the English text, with no file of its own.
  const Case cases[] = {
      {"de-AT", "hello", {}, "Hallo"},
      {"de-AT-u-nu-latn", "hello", {}, "Hallo"},
      {"de", "only", {}, "Only English"},            // missing in German
      {"ja", "hello", {}, "Hello"},                  // an undecodable file has no messages
      {"fr", "hello", {}, "Hello"},                  // only top-level files count
      {"en", "count", {}, "count"},                  // not a text
      {"en", "broken", {}, "broken"},                // a syntax error
      {"en", "@meta", {}, "@meta"},                  // annotations are skipped
      {"en", "missing", {}, "missing"},
      {"", "hello", {}, "Hello"},
      {"en-XA", "hello", {}, "[Ĥéļļö one]"},
      {"de", "items", {{"n", 1}}, "1 Ding"},
      {"de-AT", "items", {{"n", 2}}, "2 Dinge"},
  };
  for (const auto& k : cases) EXPECT_EQ(c.Format(k.locale, k.key, k.args), k.want) << k.locale << " " << k.key;
  // Message gives the unformatted text and the tag it was found in, "de" rather than the requested
  // "de-AT".
  auto found = c.Message("de-AT", "items");
  EXPECT_TRUE(found.found);
  EXPECT_EQ(found.language, "de");
  EXPECT_EQ(found.message.String(), "{n, plural, one {# Ding} other {# Dinge}}");
  EXPECT_FALSE(c.Message("de", "missing").found);
}

// ru.json lacks "files", so a Russian lookup falls back to the English message.
const EmbeddedFile kRussianWithGaps[] = {
    {"en.json", R"({"files": "{n, plural, one {# file} other {# files}}"})"},
    {"ru.json", R"({"title": "Файлы"})"},
};

TEST(CatalogTest, PluralRulesFollowTheLanguageTheMessageWasFoundIn) {
  auto cat = NewCatalog(Tree(kRussianWithGaps), "en");
  ASSERT_TRUE(cat.ok());
  // Russian rules would make 21 "one"; the English message takes English rules.
  EXPECT_EQ((*cat)->Format("ru", "files", {{"n", 21}}), "21 files");
  EXPECT_EQ((*cat)->Format("ru", "title"), "Файлы");
}

TEST(CatalogTest, AddVoidsTheCachesAndRefusesALanguageItHas) {
  auto cat = NewCatalog(Tree(kAppFiles), "en");
  ASSERT_TRUE(cat.ok());
  Catalog& c = **cat;
  // This first call caches both the argument-free text and the fallback list of "fr-CA"; "Bonjour"
  // after Add shows both were dropped.
  EXPECT_EQ(c.Format("fr-CA", "hello"), "Hello");  // cached, with its fallback list
  ASSERT_TRUE(c.Add(Tree(kFrench)).ok());
  EXPECT_EQ(c.Format("fr-CA", "hello"), "Bonjour");
  // Added languages sort in with the others after the source: fr between de and ja.
  EXPECT_EQ(c.Languages(), (std::vector<std::string>{"en", "de", "fr", "ja"}));

  // The tree holds "de", which the catalog has, and the new "it"; the whole Add is refused, so
  // "it" is not taken either.
  Status dup = c.Add(Tree(kGermanAgain));
  ASSERT_FALSE(dup.ok());
  EXPECT_EQ(dup.Err().Text(), "i18n: the catalog has de already");
  EXPECT_EQ(c.Languages(), (std::vector<std::string>{"en", "de", "fr", "ja"}));
  EXPECT_EQ(c.Format("it", "hello"), "Hello");  // nothing of the refused tree was taken
}

// A lookup with arguments, repeated, sees every change of the catalogs: an
// added language, a newly registered override, and a different catalog.
TEST(CatalogTest, RepeatedFormattingWithArgumentsFollowsChanges) {
  const EmbeddedFile english[] = {{"en.json", R"({"items": "{n, plural, one {# item} other {# items}}"})"}};
  const EmbeddedFile german[] = {{"de.json", R"({"items": "{n, plural, one {# Ding} other {# Dinge}}"})"}};
  const EmbeddedFile other[] = {{"en.json", R"({"items": "{n} things"})"}};
  auto first = NewCatalog(Tree(english), "en");
  auto second = NewCatalog(Tree(other), "en");
  ASSERT_TRUE(first.ok() && second.ok());
  // The two calls differ only in their arguments, so the second must not reuse the first's
  // formatted text.
  EXPECT_EQ((*first)->Format("de", "items", {{"n", 2}}), "2 items");
  EXPECT_EQ((*first)->Format("de", "items", {{"n", 1}}), "1 item");
  ASSERT_TRUE((*first)->Add(Tree(german)).ok());
  // The lookup repeated after Add must find the new German message, not the English one remembered
  // from before.
  EXPECT_EQ((*first)->Format("de", "items", {{"n", 2}}), "2 Dinge");
  // Same locale and key on another catalog: the thread's memo of the last lookup names its catalog
  // by id, so this must not get the first catalog's text.
  EXPECT_EQ((*second)->Format("de", "items", {{"n", 2}}), "2 things");
  EXPECT_EQ((*first)->Format("de", "items", {{"n", 1}}), "1 Ding");
  EXPECT_EQ((*first)->Format("en", "items", {{"n", 1}}), "1 item");
}

TEST(CatalogTest, RefusesBadFileNamesSourcesAndNamespaces) {
  struct Case {
    std::vector<EmbeddedFile> files;
    const char* source;
    const char* ns;  // nullptr: an application catalog
    const char* want;
  };
  const EmbeddedFile en{"en.json", "{}"};
  // Refused: a lowercase script ("zh-hant"), an underscore, an empty name, a pseudo-locale file or
  // source, "C", a namespace that is empty or holds ".", " " or "@"; "EN" passes as a language but
  // then needs en.json.
  const Case cases[] = {
      {{en, {"zh-hant.json", "{}"}}, "en", nullptr,
       "i18n: zh-hant.json is not named after a BCP 47 tag, as en.json or zh-Hant.json"},
      {{en, {"en_US.json", "{}"}}, "en", nullptr,
       "i18n: en_US.json is not named after a BCP 47 tag, as en.json or zh-Hant.json"},
      {{en, {".json", "{}"}}, "en", nullptr, "i18n: .json is not named after a BCP 47 tag, as en.json or zh-Hant.json"},
      {{en, {"en-XA.json", "{}"}}, "en", nullptr,
       "i18n: en-XA.json: the pseudo locales come from the source language and have no files"},
      {{en}, "en-XA", nullptr, "i18n: the source language \"en-XA\" is not a language"},
      {{en}, "C", nullptr, "i18n: the source language \"C\" is not a language"},
      {{{"de.json", "{}"}}, "EN", nullptr, "i18n: the catalog has no en.json, the messages of its source language"},
      {{en}, "en", "", "i18n: \"\" is not a namespace"},
      {{en}, "en", "a.b", "i18n: \"a.b\" is not a namespace"},
      {{en}, "en", "a b", "i18n: \"a b\" is not a namespace"},
      {{en}, "en", "a@b", "i18n: \"a@b\" is not a namespace"},
  };
  for (const auto& k : cases) {
    auto cat = k.ns ? NewLibraryCatalog(Tree(k.files), k.source, k.ns) : NewCatalog(Tree(k.files), k.source);
    ASSERT_FALSE(cat.ok()) << k.want;
    EXPECT_EQ(cat.Err().Text(), k.want);
  }
  const EmbeddedFile good[] = {{"en.json", "{}"}, {"zh-Hant.json", "{}"}, {"en-US.json", "{}"}};
  auto cat = NewLibraryCatalog(Tree(good), "en", "lib");
  ASSERT_TRUE(cat.ok()) << cat.Err().Text();
  // A region tag such as en-US is a valid file name; the order is the source, then bytes: "en-US"
  // before "zh-Hant".
  EXPECT_EQ((*cat)->Languages(), (std::vector<std::string>{"en", "en-US", "zh-Hant"}));
}

// Only the "wisp."-prefixed keys reach the framework catalog; "greeting" has no prefix and stays
// the application's.
const EmbeddedFile kOverrides[] = {
    {"en.json", R"({"wisp.menuCut": "Snip", "greeting": "Hi"})"},
    {"de.json", R"({"wisp.menuCopy": "Abschreiben"})"},
};
// Added after registration; Add declares these two sorted, so "es" before "pt-PT".
const EmbeddedFile kLater[] = {{"pt-PT.json", "{}"}, {"es.json", "{}"}};

TEST(CatalogTest, AnApplicationCatalogOverridesTheFrameworkLanguageByLanguage) {
  Catalog& fw = FrameworkCatalog();
  EXPECT_EQ(fw.Format("en", "menuCut"), "Cut");
  auto app = NewCatalog(Tree(kOverrides), "en");
  ASSERT_TRUE(app.ok());
  // Registering declares "en" and then "de" for locale resolution.
  RegisterCatalog(*app);
  EXPECT_EQ(RegisteredCatalogs().back(), *app);
  struct Case {
    const char* locale;
    const char* key;
    const char* want;
  };
  const Case cases[] = {
      {"en", "menuCut", "Snip"},       // the application's text wins, even over a cached one
      {"en-GB", "menuCut", "Snip"},
      {"de", "menuCopy", "Abschreiben"},
      {"de", "menuCut", "Snip"},       // no German in the framework: English, where the application wins
      {"en", "menuPaste", "Paste"},
      {"en", "greeting", "greeting"},  // a library sees only its own namespace
  };
  for (const auto& k : cases) EXPECT_EQ(fw.Format(k.locale, k.key), k.want) << k.locale << " " << k.key;
  auto found = fw.Message("de", "menuCut");
  // No German in either catalog for this key, so the answer comes from the application's English.
  EXPECT_EQ(found.language, "en");

  // Registering declared the catalog's languages; an Add declares the new ones, sorted.
  ASSERT_TRUE((*app)->Add(Tree(kLater)).ok());
  auto declared = Languages();
  auto pos = [&](const char* t) { return std::find(declared.begin(), declared.end(), t) - declared.begin(); };
  ASSERT_LT(pos("pt-PT"), static_cast<ptrdiff_t>(declared.size()));
  // Registration declared en and de first; the later Add appended es and pt-PT after them.
  EXPECT_LT(pos("en"), pos("de"));
  EXPECT_LT(pos("de"), pos("es"));
  EXPECT_LT(pos("es"), pos("pt-PT"));
  // After unregistering, the cached "Snip" must be gone and the framework's own text answer again.
  UnregisterCatalog(**app);
  EXPECT_EQ(fw.Format("en", "menuCut"), "Cut");
}

const EmbeddedFile kGermanApp[] = {{"de.json", R"({"wisp.menuCut": "Ausschneiden"})"}};

TEST(CatalogTest, TheApplicationSourceLanguageComesBeforeTheLibrarySource) {
  auto app = NewCatalog(Tree(kGermanApp), "de");
  ASSERT_TRUE(app.ok());
  RegisterCatalog(*app);
  // French is in neither catalog: the application's own language answers
  // before the framework's English.
  EXPECT_EQ(FrameworkCatalog().Format("fr", "menuCut"), "Ausschneiden");
  EXPECT_EQ(FrameworkCatalog().Format("en", "menuCut"), "Cut");
  UnregisterCatalog(**app);
  // Without the application catalog, "fr" falls back to the framework's source "en".
  EXPECT_EQ(FrameworkCatalog().Format("fr", "menuCut"), "Cut");
}

// en.json holds 211 keys; each must load as a message whose text equals the raw JSON string, so
// every framework entry parses.
TEST(FrameworkCatalogTest, HoldsEveryKeyAsAValidMessage) {
  auto file = FrameworkMessagesTree().Read("messages/en.json");
  ASSERT_TRUE(file.has_value());
  auto doc = json::Parse(*file);
  ASSERT_TRUE(doc.ok());
  EXPECT_EQ(doc->size(), 211u);
  Catalog& fw = FrameworkCatalog();
  EXPECT_EQ(fw.Namespace(), "wisp");
  EXPECT_EQ(fw.Languages(), std::vector<std::string>{"en"});
  for (const auto& [key, value] : doc->items()) {
    auto m = fw.Message("en", key);
    EXPECT_TRUE(m.found) << key;
    EXPECT_EQ(m.message.String(), value.get<std::string>());
  }
}

TEST(FrameworkCatalogTest, TellingEntriesFormat) {
  struct Case {
    const char* locale;
    const char* key;
    ArgMap args;
    const char* want;
  };
  // An unknown "action" or "color" takes the select's other branch: "saved", or the raw value
  // "mauve"; "0.255", passed as a string, still formats as a percent (26%); "ar-XB" wraps the text
  // in bidi control characters; "fr" has no file and gets English.
  const Case cases[] = {
      {"en", "unmodifiedLines", {{"n", 1}}, "1 unmodified line"},
      {"en", "unmodifiedLines", {{"n", 1.5}}, "1.5 unmodified lines"},
      {"en", "unmodifiedLines", {{"n", 2}}, "2 unmodified lines"},
      {"en", "decimalPlaces", {{"n", 1}}, "Use at most 1 decimal place"},
      {"en", "line", {{"n", 12345}}, "Line 12345"},
      {"en", "colorValue", {{"saturation", 0.5}, {"brightness", "0.255"}}, "50% saturation, 26% brightness"},
      {"en", "documentFailed", {{"action", "renamed"}, {"name", "a.txt"}}, "The document “a.txt” could not be renamed."},
      {"en", "documentFailed", {{"action", "exploded"}, {"name", "a.txt"}}, "The document “a.txt” could not be saved."},
      {"en", "colorName", {{"color", "teal"}}, "Teal"},
      {"en", "colorName", {{"color", "mauve"}}, "mauve"},
      {"en", "menuQuitApp", {{"app", "Pello"}}, "Quit Pello"},
      {"en", "reviewBeforeQuitting", {{"n", 3}, {"app", "Pello"}},
       "You have 3 Pello documents with unsaved changes. Do you want to review these changes before quitting?"},
      {"en", "notAFolder", {}, "This location can’t be chosen. Choose a folder instead."},
      {"en", "menuClearRecent", {}, "Clear Menu"},
      {"en", "ok", {}, "OK"},
      {"en-XA", "menuOpen", {}, "[Öþéñ… one]"},
      {"en-XA", "menuAbout", {{"app", "Pello"}}, "[Åƀöûţ Pello one]"},
      {"ar-XB", "menuCut", {}, "\u200F\u202ECut\u202C\u200F"},
      {"fr", "menuCut", {}, "Cut"},
  };
  for (const auto& k : cases)
    EXPECT_EQ(FrameworkCatalog().Format(k.locale, k.key, k.args), k.want) << k.locale << " " << k.key;
}

// Four threads format "en" and "de" while a fifth adds French; a reader must never see a wrong
// text while the language set is replaced.
TEST(CatalogTest, FormatsFromManyThreadsWhileLanguagesAreAdded) {
  auto cat = NewCatalog(Tree(kAppFiles), "en");
  ASSERT_TRUE(cat.ok());
  std::shared_ptr<Catalog> c = *cat;
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        std::string got = c->Format(t % 2 ? "de" : "en", "hello");
        if (got != (t % 2 ? "Hallo" : "Hello")) ++wrong;
      }
    });
  }
  threads.emplace_back([&] { EXPECT_TRUE(c->Add(Tree(kFrench)).ok()); });
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(c->Format("fr", "hello"), "Bonjour");
}

TEST(LocaleFuncTest, InstalledFunctionYieldsTheCurrentLocale) {
  // Expects that no earlier test left a locale function installed.
  EXPECT_EQ(CurrentLocale(), "");
  // A lambda without captures converts to the plain function pointer LocaleFunc.
  SetLocaleFunc([] { return std::string("de-AT"); });
  EXPECT_EQ(CurrentLocale(), "de-AT");
  SetLocaleFunc(nullptr);
  EXPECT_EQ(CurrentLocale(), "");
}

}  // namespace
}  // namespace wisp::i18n
