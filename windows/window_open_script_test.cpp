/*
 * Checks the JavaScript that WindowOpenScript builds from a list of URL schemes, first by
 * searching its text and then by running it under node. The node test writes a driver that swaps
 * in a fake window before each case, so the script wraps a fresh open every time. It then compares
 * the printed lines with the URLs each case expects.
 */
#include "windows/window_open_script.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "testing/scratch_folder.h"

namespace wisp::windows {
namespace {

TEST(WindowOpenScript, DeclaresTheSchemes) {
  std::string script = WindowOpenScript({"wisp", "docs-app"});
  EXPECT_TRUE(script.starts_with("(() => {")) << script;
  EXPECT_NE(script.find("const schemes = [\"wisp\",\"docs-app\"];"), std::string::npos) << script;
  EXPECT_NE(script.find(R"(new RegExp("^(?=.{1,253}$)[a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?(\\.[a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?)*$"))"),
            std::string::npos);
}

// Runs the script in node against a stand-in window and reports each URL that
// reached the saved window.open, one per line.
TEST(WindowOpenScript, RewritesAppURLsInNode) {
#ifdef _WIN32
  GTEST_SKIP() << "node runs on the build machine only";
#endif
  const std::filesystem::path node = "/usr/bin/node";
  std::error_code ec;
  // The error_code overload turns a failing existence check into a skip instead of a thrown
  // exception.
  if (!std::filesystem::exists(node, ec)) GTEST_SKIP() << "no node here";
  struct Case {
    const char* base;
    const char* url;
    const char* want;
  };
  const Case cases[] = {
      {"http://wisp.localhost/", "wisp://localhost/help.html?x=1#top", "http://wisp.localhost/help.html?x=1#top"},
      {"http://wisp.localhost/", "wisp://Docs/a/b", "http://docs.wisp.localhost/a/b"},
      {"http://wisp.localhost/", "docs-app://localhost/x", "http://docs-app.localhost/x"},
      {"wisp://localhost/index.html", "rel/page.html", "http://wisp.localhost/rel/page.html"},
      {"http://wisp.localhost/index.html", "/page.html", "/page.html"},  // already web form
      {"http://wisp.localhost/", "wisp://localhost:8080/a", "wisp://localhost:8080/a"},
      {"http://wisp.localhost/", "wisp://user@localhost/a", "wisp://user@localhost/a"},
      {"http://wisp.localhost/", "wisp://-bad/a", "wisp://-bad/a"},
      {"http://wisp.localhost/", "other://localhost/a", "other://localhost/a"},
      {"http://wisp.localhost/", "https://example.com/", "https://example.com/"},
      {"http://wisp.localhost/", "", ""},
  };
  testing::ScratchFolder scratch;
  std::ofstream js(scratch / "run.js");
  // `script` is declared after `run` but before any run( call is written, so it is initialized by
  // the time eval reads it.
  js << "const lines = [];\n"
        "function run(base, url) {\n"
        "  globalThis.window = {location: {href: base}, open(u, target) { lines.push(String(u) + ' ' + target); }};\n"
        "  eval(" << "script" << ");\n"
        "  window.open(url, '_blank');\n"
        "}\n"
        "const script = " << "require('fs').readFileSync(__dirname + '/script.js', 'utf8');\n";
  // Values go into double-quoted JS literals as they are, so case strings must hold no double
  // quote or backslash.
  for (const Case& c : cases) js << "run(" << '"' << c.base << "\", \"" << c.url << "\");\n";
  js << "console.log(lines.join('\\n'));\n";
  js.close();
  // node reads script.js only when run.js executes, so writing it after run.js is fine. The
  // temporary stream flushes when the statement ends.
  std::ofstream(scratch / "script.js") << WindowOpenScript({"wisp", "docs-app"});

  // 2>&1 folds node's errors into `text`, so a thrown error shows in the pclose failure message.
  std::string command = node.string() + " " + (scratch / "run.js").string() + " 2>&1";
  FILE* out = popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string text;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, out)) > 0;) text.append(buf, n);
  ASSERT_EQ(pclose(out), 0) << text;

  std::string want;
  // Every case yields exactly one line, in case order. The empty URL gives " _blank", and
  // console.log supplies the last newline.
  for (const Case& c : cases) want += std::string(c.want) + " _blank\n";
  EXPECT_EQ(text, want);
}

}  // namespace
}  // namespace wisp::windows
