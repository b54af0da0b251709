/*
 * Checks the installer service without running PowerShell: how script output maps to problem
 * codes, the name and busy checks, which game folders are refused, how the release link is read
 * and checked, how a close and an Apply order themselves, and which archives extraction must
 * refuse before writing anything. Service builds an installer over scratch root and temp folders
 * with a recording opener, so each case can look at what was opened and what landed in the temp
 * folder. Extraction is reached through InstallerTestPeer::ExtractPatch, which unpacks straight
 * into the folder it is given.
 */
#include "installer/installer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <iostream>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "base/json.h"
#include "installer/files.h"
#include "installer/problem.h"
#include "installer/test_support.h"
#include "installer/zip/zip_writer.h"

namespace wisp::installer {
namespace {

namespace fs = std::filesystem;

// Passed to every Service as the build's link, so cases without a readable link file expect this
// one to be opened.
constexpr char kDefaultLink[] = "https://forum.example.org/t/default";

// Matching is exact, including case and the final period. When output carries several messages,
// the game-open one outranks a wrong build, and a wrong build outranks another installer running.
// Empty or unmatched output is kFailed.
TEST(ProblemTest, ClassifiesScriptOutput) {
  const struct {
    const char* output;
    std::string_view code;
  } cases[] = {
      {"Close Pello Rezozaze first.", kGameOpen},
      {"Unsupported game build 123 (want 1.0.2)", kWrongBuild},
      {"x Unexpected game assembly Assembly-CSharp.dll. Restore the matching game version first.", kWrongBuild},
      {"Unrecognized localization runtime", kWrongBuild},
      {"Another patch installer is running.", kBusy},
      {"Unsupported game build\nClose Pello Rezozaze first.", kGameOpen},
      {"Another patch installer is running.\nUnexpected game assembly", kWrongBuild},
      {"close pello rezozaze first.", kFailed},
      {"Close Pello Rezozaze first", kFailed},
      {"", kFailed},
  };
  for (const auto& c : cases) EXPECT_EQ(ClassifyFailure(c.output), c.code) << c.output;
}

// Members are built in declaration order: the folders and the archive bytes exist before
// installer, which keeps a reference to opener and a view of archive, and they are destroyed after
// it. No game executable is written, so an Apply that passes the name and busy checks gets
// kWrongFolder unless a case writes one.
struct Service {
  ScratchFolder root, temp;
  RecordingOpener opener;
  std::string archive;
  Installer installer;
  Service(std::string archive_bytes, bool restore = false)
      : archive(std::move(archive_bytes)), installer(root.path(), restore, archive, opener, temp.path(), kDefaultLink) {}
};

TEST(InstallerTest, NameIsCheckedBeforeBusy) {
  Service s("");
  // busy is set by hand to stand for a running Apply. The refused names still get kChooseName, so
  // the name is checked first, and the comparison is exact: a capital letter or a trailing space
  // is refused.
  s.installer.busy = true;
  EXPECT_EQ(s.installer.Apply("Pello"), kChooseName);
  EXPECT_EQ(s.installer.Apply(""), kChooseName);
  EXPECT_EQ(s.installer.Apply("pello "), kChooseName);
  EXPECT_EQ(s.installer.Apply("pello"), kBusy);
  EXPECT_EQ(s.installer.Apply("tuffa"), kBusy);
  // The refused calls never claimed busy, so no scope guard cleared it.
  EXPECT_TRUE(s.installer.busy);  // a refused call leaves the running one's flag alone

  Service restore("", true);
  restore.installer.busy = true;
  // Restore mode skips the name check, so even "Pello" reaches the busy check.
  EXPECT_EQ(restore.installer.Apply("Pello"), kBusy);  // any name in restore mode
}

TEST(InstallerTest, WrongFolder) {
  const struct {
    const char* what;
    std::function<bool(const fs::path&)> make;  // false: not possible here
  } cases[] = {
      {"missing", [](const fs::path&) { return true; }},
      {"folder", [](const fs::path& exe) { return fs::create_directory(exe); }},
      {"link to a folder",
       [](const fs::path& exe) {
         fs::create_directory(exe.parent_path() / "real");
         std::error_code ec;
         // The error_code overloads report an unsupported link instead of throwing, and the case
         // is then skipped.
         fs::create_directory_symlink(exe.parent_path() / "real", exe, ec);
         return !ec;
       }},
      {"dangling link",
       [](const fs::path& exe) {
         std::error_code ec;
         fs::create_symlink(exe.parent_path() / "gone.exe", exe, ec);
         return !ec;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Service s(MakeArchive({{"gui-install.ps1", "exit 0"}}));
    // Each case gets its own Service, so the executable path starts out empty; the missing case
    // needs no setup.
    if (!c.make(s.root / std::string(kGameExecutable))) {
      std::cout << "skipped (no symbolic links here): " << c.what << "\n";
      continue;
    }
    EXPECT_EQ(s.installer.Apply("pello"), kWrongFolder);
    EXPECT_FALSE(s.installer.busy);
    // Apply returns kWrongFolder before RunPatch, so no temporary folder is made and no log is
    // written.
    EXPECT_TRUE(fs::is_empty(s.temp.path()));  // nothing unpacked, no log
  }
}

TEST(InstallerTest, ReleaseLink) {
  const std::string link = "https://forum.example.org/t/pello-zh/42";
  // exact starts with the link and is padded with spaces to 4096 bytes, which is
  // kMaxReleaseLinkFile and the longest file still read. With one more byte the file is ignored
  // and the default link stays.
  std::string exact(4096, ' ');
  exact.replace(0, link.size(), link);
  const struct {
    const char* what;
    std::optional<std::string> file;  // empty: no file
    bool folder;                      // a folder in the file's place
    const char* want;                 // "" means no usable link
  } cases[] = {
      {"no file", std::nullopt, false, kDefaultLink},
      {"folder in its place", std::nullopt, true, kDefaultLink},
      {"4096 bytes", exact, false, link.c_str()},
      {"4097 bytes", exact + " ", false, kDefaultLink},
      {"byte-order mark, spaces, link", "\xEF\xBB\xBF \t\r\n" + link + "\r\n", false, link.c_str()},
      {"spaces, byte-order mark, link", "  \xEF\xBB\xBF" + link, false, link.c_str()},
      {"upper-case scheme", std::string("HTTPS://Forum.Example.org/t/x?a=1#top"), false,
       "https://Forum.Example.org/t/x?a=1#top"},
      {"path written back escaped", std::string("https://forum.example.org/发布 页"), false,
       "https://forum.example.org/%E5%8F%91%E5%B8%83%20%E9%A1%B5"},
      {"http", std::string("http://forum.example.org/t"), false, ""},
      {"user information", std::string("https://user@forum.example.org/t"), false, ""},
      {"empty user information", std::string("https://@forum.example.org/t"), false, ""},
      {"blank", std::string(" \r\n\t "), false, ""},
      {"empty", std::string(), false, ""},
      {"no host", std::string("https:///t"), false, ""},
      {"only a port", std::string("https://:443/t"), false, ""},
      {"not a URL", std::string("https://forum example/t"), false, ""},
      {"no scheme", std::string("forum.example.org/t"), false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Service s("");
    const fs::path file = s.root / std::string(kReleaseLinkFile);
    if (c.file) WriteTextFile(file, *c.file);
    // A folder in the file's place fails ReadFilePrefix's open or its regular-file check, so the
    // default link is used.
    if (c.folder) fs::create_directory(file);
    // A file that was read but holds no usable link does not fall back to the default: those cases
    // want "", and Init then reports release as false.
    const std::string want = c.want;
    const std::string init = WISP_MUST(json::Write(s.installer.Init()));
    EXPECT_EQ(init, want.empty() ? R"({"restore":false,"release":false})" : R"({"restore":false,"release":true})");
    EXPECT_EQ(s.installer.OpenRelease(), want.empty() ? kPending : kOK);
    // opener records each link it is asked to open; an empty want means it was never called.
    EXPECT_EQ(s.opener.opened, want.empty() ? std::vector<std::string>{} : std::vector<std::string>{want});
  }
}

#ifndef _WIN32
// A FIFO at the link file's name counts as no file, and Init answers at once
// instead of waiting for a writer that never comes.
TEST(InstallerTest, ReleaseLinkFifoIsNoFile) {
  Service s("");
  const fs::path fifo = s.root / std::string(kReleaseLinkFile);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // std::async lets the wait time out. Otherwise an Init blocked on the FIFO would hang the test,
  // and the future's destructor would wait for it too.
  auto init = std::async(std::launch::async, [&] { return WISP_MUST(json::Write(s.installer.Init())); });
  if (init.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    ADD_FAILURE() << "Init blocked on the FIFO";
    // Let the blocked open through, so the test can end.
    close(open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
  }
  // ReadFilePrefix refuses the FIFO as not a regular file, which ReleaseLink treats like a missing
  // file.
  EXPECT_EQ(init.get(), R"({"restore":false,"release":true})");  // the default link
  EXPECT_EQ(s.installer.OpenRelease(), kOK);
  EXPECT_EQ(s.opener.opened, std::vector<std::string>{kDefaultLink});
}
#endif

// A close that arrives while an Apply runs is refused; one that got through
// first keeps a later Apply (sent by the page just before the close) from
// starting, so no install runs behind a closed window and vetoes the quit.
TEST(InstallerTest, CloseAndApplyInEitherOrder) {
  {
    SCOPED_TRACE("Apply first");
    Service s(MakeArchive({{"gui-install.ps1", "exit 0"}}));
    // Setting busy by hand stands for an Apply in progress; while it is set, RefuseToClose keeps
    // answering true and leaves closed_ unset.
    s.installer.busy = true;  // an Apply holds the service
    EXPECT_TRUE(s.installer.RefuseToClose());
    EXPECT_TRUE(s.installer.RefuseToClose());  // asked again by the quit veto
    s.installer.busy = false;                  // the Apply ended
    EXPECT_FALSE(s.installer.RefuseToClose());
  }
  {
    SCOPED_TRACE("close first");
    Service s(MakeArchive({{"gui-install.ps1", "exit 0"}}));
    // With the executable present, only closed_ can stop this Apply. It answers kBusy without
    // claiming busy, so the quit that follows is not vetoed.
    WriteTextFile(s.root / std::string(kGameExecutable), "MZ");
    EXPECT_FALSE(s.installer.RefuseToClose());
    EXPECT_EQ(s.installer.Apply("pello"), kBusy);
    EXPECT_FALSE(s.installer.busy);
    EXPECT_TRUE(fs::is_empty(s.temp.path()));  // nothing unpacked, nothing logged
    EXPECT_FALSE(s.installer.RefuseToClose());  // and the quit that follows passes
  }
}

TEST(InstallerTest, InitAndOpenReleaseFailure) {
  // Restore mode with no link file: Init reports restore as true, and release as true for the
  // default link.
  Service s("", true);
  EXPECT_EQ(WISP_MUST(json::Write(s.installer.Init())), R"({"restore":true,"release":true})");
  // A failing opener still records the link it was handed; OpenRelease maps the failure to
  // kLinkError.
  s.opener.fail = true;
  EXPECT_EQ(s.installer.OpenRelease(), kLinkError);
  EXPECT_EQ(s.opener.opened, std::vector<std::string>{kDefaultLink});
  EXPECT_TRUE(fs::is_empty(s.temp.path()));  // nothing logged
}

// Every damaged archive starts with a good install script, so each refusal comes from the entries
// fill adds, or from end's options, rather than from a missing script.
std::string Damaged(const std::function<void(zip::ZipWriter&)>& fill, const zip::EndOptions& end = {}) {
  zip::ZipWriter w;
  WISP_MUST(w.Add("gui-install.ps1", "exit 0"));
  fill(w);
  return WISP_MUST(w.Finish(end));
}

// Archives that must be refused before anything is written.
TEST(InstallerTest, BadArchivesWriteNothing) {
  // Adds one entry with the given name; the content defaults to "x".
  auto add = [](std::string name, std::string content = "x") {
    return [=](zip::ZipWriter& w) { WISP_MUST(w.Add(name, content)); };
  };
  auto add_with = [](std::string name, zip::EntryOptions o) {
    return [=](zip::ZipWriter& w) { WISP_MUST(w.Add(name, "some content", zip::Method::kDeflate, o)); };
  };
  zip::EntryOptions folder_attr, symlink, wrong_crc, encrypted;
  // The Unix type and mode go in the upper 16 bits of the external attributes: a folder with mode
  // 0755 here, and a symbolic link with mode 0777 below.
  folder_attr.external_attributes = (zip::kUnixDirectory | 0755) << 16;
  symlink.external_attributes = (zip::kUnixSymlink | 0777) << 16;
  // The declared CRC-32 is set by hand, so it disagrees with the content and only the
  // inflate-and-check pass finds it.
  wrong_crc.crc32 = 0x12345678;
  encrypted.flags = zip::kFlagEncrypted;
  // A sound archive with a 5000-byte entry. The truncated case drops its last 30 bytes, which cuts
  // off the end record, so the reader finds no archive.
  const std::string good = MakeArchive({{"gui-install.ps1", "exit 0"}, {"zh-CN.tsv", std::string(5000, 'z')}});
  zip::EndOptions split;
  split.disk_number = 2;

  // Names are refused by their shape: any parent, dot or empty element, a leading slash, a
  // backslash, a colon, a device name such as con, a trailing dot, a control character, or an
  // entry marked as a folder by name or attribute.
  const struct {
    const char* what;
    std::string archive;
    const char* error;
  } cases[] = {
      {"parent element", Damaged(add("../evil.txt")), R"(invalid bundled patch path "../evil.txt")"},
      {"inner parent element", Damaged(add("a/../../evil.txt")), R"(invalid bundled patch path "a/../../evil.txt")"},
      {"dot element", Damaged(add("a/./b")), R"(invalid bundled patch path "a/./b")"},
      {"absolute", Damaged(add("/etc/evil")), R"(invalid bundled patch path "/etc/evil")"},
      {"empty element", Damaged(add("a//b")), R"(invalid bundled patch path "a//b")"},
      {"backslash", Damaged(add("..\\evil.txt")), R"(invalid bundled patch path "..\\evil.txt")"},
      {"colon", Damaged(add("C:evil.txt")), R"(invalid bundled patch path "C:evil.txt")"},
      {"device name", Damaged(add("fonts/con.txt")), R"(invalid bundled patch path "fonts/con.txt")"},
      {"trailing dot", Damaged(add("fonts/a.")), R"(invalid bundled patch path "fonts/a.")"},
      {"control character", Damaged(add("a\tb")), R"(invalid bundled patch path "a\tb")"},
      {"folder entry", Damaged(add("signs/", "")), R"(invalid bundled patch path "signs/")"},
      {"folder attribute", Damaged(add_with("signs", folder_attr)), R"(invalid bundled patch path "signs")"},
      {"symbolic link", Damaged(add_with("link", symlink)), R"(invalid bundled patch path "link")"},
      {"variant twice", Damaged([](zip::ZipWriter& w) {
         // The same variant path twice is reported as a bad variant path rather than as a
         // duplicate.
         WISP_MUST(w.Add("names/tuffa/zh-CN.tsv", "1"));
         WISP_MUST(w.Add("names/tuffa/zh-CN.tsv", "2"));
       }),
       R"(invalid bundled name variant path "names/tuffa/zh-CN.tsv")"},
      {"variant folder entry", Damaged(add("names/tuffa/", "")), R"(invalid bundled patch path "names/tuffa/")"},
      {"names differing in case", Damaged([](zip::ZipWriter& w) {
         // Duplicates are found ignoring case, and the second name is the one reported.
         WISP_MUST(w.Add("zh-CN.tsv", "1"));
         WISP_MUST(w.Add("ZH-cn.tsv", "2"));
       }),
       R"(duplicate bundled patch path "ZH-cn.tsv")"},
      {"same name twice", Damaged([](zip::ZipWriter& w) {
         WISP_MUST(w.Add("zh-CN.tsv", "1"));
         WISP_MUST(w.Add("zh-CN.tsv", "2"));
       }),
       R"(duplicate bundled patch path "zh-CN.tsv")"},
      {"file is another's folder", Damaged([](zip::ZipWriter& w) {
         // signs is a file, and Signs is a folder in the other entry's path; ignoring case they
         // clash, and this too counts as a duplicate.
         WISP_MUST(w.Add("signs", "1"));
         WISP_MUST(w.Add("Signs/zh-CN/index.tsv", "2"));
       }),
       R"(duplicate bundled patch path "Signs/zh-CN/index.tsv")"},
      {"corrupt CRC", Damaged(add_with("zh-CN.tsv", wrong_crc)), R"(wisp: zip: entry "zh-CN.tsv": checksum mismatch)"},
      {"truncated", good.substr(0, good.size() - 30), "wisp: zip: not a zip archive"},
      {"encrypted", Damaged(add_with("zh-CN.tsv", encrypted)),
       R"(wisp: zip: entry "zh-CN.tsv": encrypted entries are not supported)"},
      {"multi-disk", Damaged(add("a"), split), "wisp: zip: multi-disk archives are not supported"},
      {"empty archive bytes", "", "wisp: zip: not a zip archive"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both choices are tried, since each choice plans different entries and every refusal must
    // hold for either.
    for (const char* choice : {"pello", "tuffa"}) {
      Service s(c.archive);
      Status st = InstallerTestPeer::ExtractPatch(s.installer, s.temp.path(), choice);
      ASSERT_FALSE(st.ok());
      EXPECT_NE(st.Err().Text().find(c.error), std::string::npos) << st.Err().Text();
      // The temp folder itself is the target, so its staying empty shows that every check ran
      // before the first file was written.
      EXPECT_TRUE(fs::is_empty(s.temp.path()));
    }
  }
}

TEST(InstallerTest, FailedUnpackingIsLoggedAndCleanedUp) {
  // a/../b passes the zip reader and is refused by the patch plan, after RunPatch has already made
  // its temporary folder.
  Service s(Damaged([](zip::ZipWriter& w) { WISP_MUST(w.Add("a/../b", "x")); }));
  WriteTextFile(s.root / std::string(kGameExecutable), "MZ");
  // The earlier log is longer than the new one, so the exact match below shows it was replaced,
  // not overwritten in place with its tail left behind.
  WriteTextFile(s.temp / std::string(kLogFile), "an earlier, longer log that must be replaced entirely\n");
  EXPECT_EQ(s.installer.Apply("tuffa"), kFailed);
  EXPECT_FALSE(s.installer.busy);
  EXPECT_TRUE(PatchFoldersIn(s.temp.path()).empty());
  // The run produced no output, so the log is only the error text and its newline.
  EXPECT_EQ(ReadTextFile(s.temp / std::string(kLogFile)), "invalid bundled patch path \"a/../b\"\n");
  EXPECT_EQ(FilesBelow(s.temp.path()).size(), 1u);  // only the log
}

TEST(InstallerTest, NameVariants) {
  const std::string archive = MakeArchive({
      {"gui-install.ps1", "script"},
      {"cow-name.txt", "pello\n"},
      {"zh-CN.tsv", "pello cn"},
      {"signs/zh-TW/index.tsv", "pello index"},
      {"names/tuffa/cow-name.txt", "tuffa\n"},
      {"names/tuffa/zh-CN.tsv", "tuffa cn"},
      {"names/tuffa/signs/zh-TW/index.tsv", "tuffa index"},
      {"names/tuffa/only-in-variant.txt", "never unpacked"},
      {"names/other/readme.txt", "never unpacked"},
      {"字体/说明.txt", "unicode"},
  });
  // Under tuffa, a names/tuffa/ entry replaces the base entry at the same path. A variant with no
  // base entry, such as only-in-variant.txt, is never unpacked, and neither is any other names/
  // folder; files outside names/ are shared by both choices.
  const std::map<std::string, std::string> common = {{"gui-install.ps1", "script"}, {"字体/说明.txt", "unicode"}};
  const struct {
    const char* choice;
    std::map<std::string, std::string> want;
  } cases[] = {
      {"pello", {{"cow-name.txt", "pello\n"}, {"zh-CN.tsv", "pello cn"}, {"signs/zh-TW/index.tsv", "pello index"}}},
      {"tuffa", {{"cow-name.txt", "tuffa\n"}, {"zh-CN.tsv", "tuffa cn"}, {"signs/zh-TW/index.tsv", "tuffa index"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice);
    Service s(archive);
    ASSERT_TRUE(InstallerTestPeer::ExtractPatch(s.installer, s.temp.path(), c.choice).ok());
    auto want = c.want;
    want.insert(common.begin(), common.end());
    EXPECT_EQ(FilesBelow(s.temp.path()), want);
#ifndef _WIN32
    // Folders are made with mode 0700 and files are created with mode 0600, so on POSIX only the
    // owner can reach the unpacked patch.
    EXPECT_EQ(fs::status(s.temp / "signs/zh-TW").permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(s.temp / "signs/zh-TW/index.tsv").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
#endif
  }
}

TEST(InstallerTest, ExtractionRefusesBadChoiceAndExistingFiles) {
  Service s(MakeArchive({{"cow-name.txt", "pello\n"}}));
  // The choice is compared exactly, and the error quotes it.
  Status bad = InstallerTestPeer::ExtractPatch(s.installer, s.temp.path(), "Tuffa");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.Err().Text(), "invalid cow name choice \"Tuffa\"");

  // A file already at a target path makes NewFile::Create fail, since it never opens an existing
  // entry. The error names the path, and the file keeps its content.
  WriteTextFile(s.temp / "cow-name.txt", "already here");
  Status exists = InstallerTestPeer::ExtractPatch(s.installer, s.temp.path(), "pello");
  ASSERT_FALSE(exists.ok());
  EXPECT_NE(exists.Err().Text().find("cow-name.txt"), std::string::npos) << exists.Err().Text();
  EXPECT_EQ(ReadTextFile(s.temp / "cow-name.txt"), "already here");
}

TEST(InstallerTest, LogReplacesALinkInsteadOfFollowingIt) {
  ScratchFolder temp;
  WriteTextFile(temp / "victim.txt", "keep me");
  std::error_code ec;
  // The log's name is made a link to another file before the log is written.
  fs::create_symlink(temp / "victim.txt", temp / std::string(kLogFile), ec);
  if (ec) GTEST_SKIP() << "no symbolic links here: " << ec.message();
  WriteInstallerLog(temp.path(), "output", Error("exit status 2"));
  EXPECT_EQ(ReadTextFile(temp / "victim.txt"), "keep me");
  EXPECT_FALSE(fs::is_symlink(temp / std::string(kLogFile)));
  // The link itself was replaced by a regular file, and the output was appended as given, so no
  // newline follows it.
  EXPECT_EQ(ReadTextFile(temp / std::string(kLogFile)), "exit status 2\noutput");
}

}  // namespace
}  // namespace wisp::installer
