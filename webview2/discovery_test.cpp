/*
 * Tests Find, ClientDLL and the version helpers against FakeSource, a machine kept in maps:
 * Register writes a registry value for a root and channel, and unless told otherwise Install adds
 * the two files a complete runtime needs. Each table case builds a fresh source, and
 * registry_reads shows whether the registry was consulted.
 */
#include "webview2/discovery.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace wisp::webview2 {
namespace {

// Aliases for the first two search channels, so cases can pit an earlier channel against a later
// one.
constexpr std::string_view kStable = kChannels[0];
constexpr std::string_view kBeta = kChannels[1];

// A machine as tables; counts what discovery reads.
class FakeSource : public Source {
 public:
  std::string Env(std::string_view name) override {
    auto it = env.find(std::string(name));
    return it == env.end() ? "" : it->second;
  }
  // Any value name other than the folder value fails the test; the read is counted even when the
  // key is absent.
  std::optional<std::string> RegistryString(Root root, std::string_view key, std::string_view value) override {
    ++registry_reads;
    EXPECT_EQ(value, kFolderValue);
    auto it = registry.find({root, std::string(key)});
    if (it == registry.end()) return std::nullopt;
    return it->second;
  }
  bool FileExists(std::string_view path) override { return files.count(std::string(path)) > 0; }

  // Registers a runtime folder for a channel; `complete` puts its files there.
  void Register(Root root, std::string_view channel, const std::string& folder, bool complete = true) {
    registry[{root, std::string(kClientStateKey) + std::string(channel)}] = folder;
    if (complete) Install(folder);
  }
  void Install(std::string folder) {
    // The trailing backslash is dropped so the stored file paths match what JoinPath builds from
    // the same folder.
    if (folder.ends_with('\\')) folder.pop_back();
    files.insert(folder + "\\msedgewebview2.exe");
    files.insert(folder + "\\EBWebView\\x64\\EmbeddedBrowserWebView.dll");
  }

  std::map<std::string, std::string> env;
  // Keyed by root and full key, so one channel can hold a different folder in each hive.
  std::map<std::pair<Root, std::string>, std::string> registry;
  std::set<std::string> files;
  int registry_reads = 0;
};

constexpr Root kLM = Root::kLocalMachine;
constexpr Root kCU = Root::kCurrentUser;

TEST(FindTest, RegisteredRuntimes) {
  const std::string app = "C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\";
  const std::string user = "C:\\Users\\p\\AppData\\Local\\Microsoft\\EdgeWebView\\Application\\";
  struct Case {
    const char* name;
    std::function<void(FakeSource&)> setup;
    std::string want;
  } cases[] = {
      {"stable beats a higher beta",
       [&](FakeSource& s) {
         // The stable runtime in the user's hive wins, though the beta under the machine root has
         // a higher version.
         s.Register(kLM, kBeta, app + "130.0.1.0");
         s.Register(kCU, kStable, user + "120.0.2210.91");
       },
       user + "120.0.2210.91"},
      {"only in the current user's hive",
       [&](FakeSource& s) { s.Register(kCU, kStable, user + "120.0.2210.91"); }, user + "120.0.2210.91"},
      {"the higher version within a channel",
       [&](FakeSource& s) {
         // Compared as numbers, 133 beats 91 in the last place, though as text it would sort
         // lower.
         s.Register(kLM, kStable, app + "120.0.2210.91");
         s.Register(kCU, kStable, user + "120.0.2210.133");
       },
       user + "120.0.2210.133"},
      {"a tie keeps the machine-wide install",
       [&](FakeSource& s) {
         s.Register(kLM, kStable, app + "120.0");
         s.Register(kCU, kStable, user + "120.0.0.0");
       },
       app + "120.0"},
      {"a version beats an unparsed folder name",
       [&](FakeSource& s) {
         // "current" parses to an empty version, which counts as 0 and loses to 1.0.
         s.Register(kLM, kStable, app + "current");
         s.Register(kCU, kStable, user + "1.0");
       },
       user + "1.0"},
      {"an incomplete stable install falls through to beta",
       [&](FakeSource& s) {
         // Registered without its files, so the stable channel yields no candidate and the search
         // moves on to beta.
         s.Register(kLM, kStable, app + "120.0.2210.91", false);
         s.Register(kLM, kBeta, app + "121.0.1.0");
       },
       app + "121.0.1.0"},
      {"a trailing separator in the value",
       [&](FakeSource& s) { s.Register(kLM, kStable, app + "120.0\\"); }, app + "120.0\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSource source;
    c.setup(source);
    Result<Runtime> found = Find(source);
    ASSERT_TRUE(found.ok()) << found.Err().Text();
    // Folder is the registry value unchanged, so the trailing-separator case expects its backslash
    // back.
    EXPECT_EQ(found->Folder, c.want);
    EXPECT_FALSE(found->FromVariable);
  }
}

TEST(FindTest, ReadsMachineBeforeUserWithinEachChannel) {
  // Records the order of reads on a machine without any runtime.
  class Recorder : public FakeSource {
   public:
    std::optional<std::string> RegistryString(Root root, std::string_view key, std::string_view value) override {
      // Keeps only the channel part of each key, after the shared ClientState prefix.
      reads.push_back(std::string(root == kLM ? "LM " : "CU ") + std::string(key.substr(kClientStateKey.size())));
      return FakeSource::RegistryString(root, key, value);
    }
    std::vector<std::string> reads;
  } source;
  // No runtime is registered, so every channel and both roots are read before failing.
  EXPECT_FALSE(Find(source).ok());
  std::vector<std::string> want;
  for (std::string_view channel : kChannels) {
    want.push_back("LM " + std::string(channel));
    want.push_back("CU " + std::string(channel));
  }
  EXPECT_EQ(source.reads, want);
}

TEST(FindTest, Errors) {
  const std::string link(DownloadLink());
  // Pinned first, so a changed build setting fails here rather than in every expected text below.
  ASSERT_EQ(link, "https://go.microsoft.com/fwlink/p/?LinkId=2124703");
  struct Case {
    const char* name;
    std::function<void(FakeSource&)> setup;
    std::string want;
  } cases[] = {
      {"nothing registered", [](FakeSource&) {},
       "the Microsoft Edge WebView2 Runtime is not installed; get it from " + link},
      {"an empty value counts as not registered",
       [](FakeSource& s) { s.registry[{kLM, std::string(kClientStateKey) + std::string(kStable)}] = ""; },
       "the Microsoft Edge WebView2 Runtime is not installed; get it from " + link},
      {"registered folders without the client DLL name the first one",
       [](FakeSource& s) {
         // The user-hive stable folder is met before the machine-hive beta one, since channels
         // come first in the search, so the error names it.
         s.Register(kCU, kStable, "C:\\gone\\120.0", false);
         s.Register(kLM, kBeta, "C:\\gone\\121.0", false);
       },
       "the WebView2 Runtime registered at C:\\gone\\120.0 is missing or incomplete; reinstall it from " + link},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSource source;
    c.setup(source);
    Result<Runtime> found = Find(source);
    ASSERT_FALSE(found.ok());
    EXPECT_EQ(found.Err().Text(), c.want);
  }
}

TEST(FindTest, VariableFolder) {
  FakeSource source;
  source.Register(kLM, kStable, "C:\\rt\\120.0");
  // A complete registered runtime exists, yet a set variable pointing at an empty folder still
  // fails.
  source.env[std::string(kFolderVariable)] = "D:\\portable";
  Result<Runtime> found = Find(source);
  ASSERT_FALSE(found.ok());
  EXPECT_EQ(found.Err().Text(),
            "WEBVIEW2_BROWSER_EXECUTABLE_FOLDER=D:\\portable holds no WebView2 Runtime: no msedgewebview2.exe, or no "
            "EBWebView\\x64\\EmbeddedBrowserWebView.dll");
  EXPECT_EQ(source.registry_reads, 0) << "a set variable is the only place looked at";

  // Once both files exist in the variable's folder, the same source succeeds, still without a
  // registry read.
  source.Install("D:\\portable");
  found = Find(source);
  ASSERT_TRUE(found.ok()) << found.Err().Text();
  EXPECT_EQ(found->Folder, "D:\\portable");
  EXPECT_TRUE(found->FromVariable);
  EXPECT_EQ(source.registry_reads, 0);
}

TEST(ClientDLLTest, PathOrEmpty) {
  FakeSource source;
  source.Install("C:\\rt\\120.0");
  EXPECT_EQ(ClientDLL("C:\\rt\\120.0", source), "C:\\rt\\120.0\\EBWebView\\x64\\EmbeddedBrowserWebView.dll");
  // A trailing backslash on the folder still yields a single separator in the DLL path.
  EXPECT_EQ(ClientDLL("C:\\rt\\120.0\\", source), "C:\\rt\\120.0\\EBWebView\\x64\\EmbeddedBrowserWebView.dll");
  EXPECT_EQ(ClientDLL("C:\\rt\\121.0", source), "");
}

TEST(VersionTest, ParseAndCompare) {
  using V = std::vector<uint64_t>;
  struct {
    std::string_view text;
    V want;
  } parses[] = {
      {"120.0.2210.91", {120, 0, 2210, 91}}, {"7", {7}}, {"", {}}, {"1..2", {}}, {"1.", {}}, {".1", {}},
      {"1.x", {}}, {"-1", {}}, {"18446744073709551615", {18446744073709551615u}}, {"18446744073709551616", {}},
  };
  // The last two cases sit on either side of the largest 64-bit value: it parses, one more does
  // not.
  for (const auto& p : parses) EXPECT_EQ(ParseVersion(p.text), p.want) << p.text;

  struct {
    V a, b;
    int want;
  } compares[] = {
      {{1, 2}, {1, 2, 0}, 0}, {{1, 2}, {1, 2, 1}, -1}, {{2}, {1, 9, 9}, 1}, {{}, {0}, 0}, {{}, {0, 0, 1}, -1},
  };
  for (const auto& c : compares) {
    EXPECT_EQ(CompareVersions(c.a, c.b), c.want);
    // Each comparison is also checked with its arguments swapped, which must flip the sign.
    EXPECT_EQ(CompareVersions(c.b, c.a), -c.want);
  }
  // A trailing forward slash is trimmed too, so the element parsed is "120.0.1".
  EXPECT_EQ(FolderVersion("C:\\x\\Application\\120.0.1/"), (V{120, 0, 1}));
  EXPECT_EQ(FolderVersion("C:\\x\\Application"), V{});
}

}  // namespace
}  // namespace wisp::webview2
