/*
 * Checks both mapping directions against fixed tables, with a scheme test that accepts "wisp" and
 * the hyphenated "docs-app". Round-trip cases require that a mapped app URL maps back exactly. The
 * other cases cover lowercasing, web-form URLs that must come back unchanged, AppHost's
 * longest-suffix rule, origin mapping and the length limits of ValidHost.
 */
#include "schemehost/url_mapping.h"

#include <gtest/gtest.h>

namespace wisp {
namespace {

bool IsWindowScheme(std::string_view s) { return s == "wisp" || s == "docs-app"; }

TEST(URLMapping, RoundTrips) {
  struct Case {
    const char* app;
    const char* web;  // nullptr: not mapped
  } cases[] = {
      {"wisp://localhost/app.js", "http://wisp.localhost/app.js"},
      {"wisp://localhost/a/b.html?x=1#top", "http://wisp.localhost/a/b.html?x=1#top"},
      {"wisp://docs/index.html", "http://docs.wisp.localhost/index.html"},
      {"wisp://a.b/c", "http://a.b.wisp.localhost/c"},
      {"docs-app://localhost/", "http://docs-app.localhost/"},
      {"wisp://localhost:8080/app.js", nullptr},
      {"wisp://user@localhost/app.js", nullptr},
      {"wisp://-bad/x", nullptr},
      {"wisp:opaque", nullptr},
      {"other://localhost/x", nullptr},
      {"https://example.org/", nullptr},
  };
  // A case with a web form must also come back from AppURLOf as the exact app URL, which shows the
  // two directions are inverses; unmapped cases must pass through untouched.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.app);
    std::string web = WebURLOf(c.app, kWebScheme, IsWindowScheme);
    if (!c.web) {
      EXPECT_EQ(web, c.app);
      continue;
    }
    EXPECT_EQ(web, c.web);
    EXPECT_EQ(AppURLOf(web, kWebScheme, IsWindowScheme), c.app);
  }
}

TEST(URLMapping, HostsAreLowerCasedBeforeValidation) {
  EXPECT_EQ(WebURLOf("wisp://Docs/x", kWebScheme, IsWindowScheme), "http://docs.wisp.localhost/x");
  EXPECT_EQ(AppURLOf("http://DOCS.WISP.LOCALHOST/x", kWebScheme, IsWindowScheme), "wisp://docs/x");
}

TEST(URLMapping, WebFormsThatAreNotAppURLs) {
  // Each is refused for one reason: a port, user information, a bare localhost with no scheme
  // label, a host outside .localhost, a scheme other than http, a label starting with "-", and the
  // unknown scheme "other".
  for (const char* web : {"http://wisp.localhost:81/x", "http://u@wisp.localhost/x", "http://localhost/x",
                          "http://example.org/x", "https://wisp.localhost/x", "http://-a.wisp.localhost/x",
                          "http://other.localhost/x"}) {
    SCOPED_TRACE(web);
    EXPECT_EQ(AppURLOf(web, kWebScheme, IsWindowScheme), web);
  }
}

TEST(AppHost, LongestSchemeSuffixWins) {
  auto is_scheme = [](std::string_view s) { return s == "app" || s == "b.app"; };
  auto r = AppHost("a.b.app.localhost", is_scheme);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.scheme, "b.app");
  EXPECT_EQ(r.host, "a");
  // ".localhost" has nothing before the suffix and "localhost" is shorter than it, so both fail
  // the suffix check.
  EXPECT_FALSE(AppHost(".localhost", is_scheme).ok);
  EXPECT_FALSE(AppHost("localhost", is_scheme).ok);
}

TEST(AppOrigin, Table) {
  auto is_app = [](std::string_view s) { return s == "wisp"; };
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {
      {"http://wisp.localhost", "wisp://localhost"},
      {"http://wisp.localhost/", "wisp://localhost"},
      {"http://docs.wisp.localhost", "wisp://docs"},
      {"http://wisp.localhost:8080", "http://wisp.localhost:8080"},
      {"http://wisp.localhost/path", "http://wisp.localhost/path"},
      {"https://wisp.localhost", "https://wisp.localhost"},
      {"null", "null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(AppOrigin(c.in, is_app), c.want);
  }
}

TEST(ValidHost, Table) {
  EXPECT_TRUE(ValidHost("a"));
  EXPECT_TRUE(ValidHost("a-b.c9"));
  EXPECT_FALSE(ValidHost(""));
  EXPECT_FALSE(ValidHost("a..b"));
  EXPECT_FALSE(ValidHost("-a"));
  EXPECT_FALSE(ValidHost("a-"));
  EXPECT_FALSE(ValidHost("A"));
  EXPECT_FALSE(ValidHost("a_b"));
  EXPECT_FALSE(ValidHost(std::string(64, 'a')));
  EXPECT_TRUE(ValidHost(std::string(63, 'a')));
  const std::string l63(63, 'a');
  // Three 63-character labels, one of 61 characters and three dots make 253 characters; the next
  // line's 62-character label makes 254.
  EXPECT_TRUE(ValidHost(l63 + "." + l63 + "." + l63 + "." + std::string(61, 'b')));  // 253 is the most
  EXPECT_FALSE(ValidHost(l63 + "." + l63 + "." + l63 + "." + std::string(62, 'b')));
}

}  // namespace
}  // namespace wisp
