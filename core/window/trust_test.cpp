#include "core/window/trust.h"

#include <gtest/gtest.h>

#include "core/scheme/frontend.h"

namespace wisp {
namespace {

TEST(Trust, Table) {
  struct Case {
    const char* name;
    TrustPolicy policy;
    int dev;  // development mode
    const char* url;
    bool want;
  } cases[] = {
      {"app scheme", {}, 0, "wisp://localhost/index.html", true},
      {"about", {}, 0, "about:blank", true},
      {"file", {}, 0, "file:///C:/x.html", true},
      {"unlisted web", {}, 0, "https://example.org/", false},
      {"listed with slash, upper case page", {{"https://example.org/"}, false}, 0, "HTTPS://EXAMPLE.ORG/any/path", true},
      {"listed other port", {{"https://example.org"}, false}, 0, "https://example.org:8443/", false},
      {"star", {{"*"}, false}, 0, "https://anything.example/", true},
      {"untrusted beats star", {{"*"}, true}, 0, "https://anything.example/", false},
      {"untrusted app scheme", {{}, true}, 0, "wisp://localhost/", false},
      {"loopback in development", {}, 1, "http://localhost:5173/", true},
      {"ipv6 loopback in development", {}, 1, "http://[::1]:3000/", true},
      {"127 in development", {}, 1, "https://127.0.0.1/", true},
      {"loopback in production", {}, 0, "http://localhost:5173/", false},
      {"loopback listed in production", {{"http://localhost:5173"}, false}, 0, "http://localhost:5173/x", true},
      {"unparsable", {{"*"}, false}, 0, "http://[::1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetDevelopmentModeForTesting(c.dev);
    EXPECT_EQ(IsTrusted(c.policy, c.url), c.want);
  }
  SetDevelopmentModeForTesting(-1);
}

TEST(Trust, ShippedBuildsAreProduction) {
  // Development behaviour is opt-in at build time: a program built without the
  // development option never trusts loopback pages, whatever WISP_ENV says.
#if !defined(WISP_DEVELOPMENT_BUILD)
  EXPECT_FALSE(IsDevelopmentBuild());
  EXPECT_FALSE(DevelopmentMode());
  EXPECT_FALSE(IsTrusted({}, "http://localhost:5173/"));
  EXPECT_EQ(DevURL(), "");
#else
  GTEST_SKIP() << "a development build";
#endif
}

TEST(PageOrigin, Table) {
  EXPECT_EQ(PageOrigin("HTTPS://Example.org:8443/a?b"), "https://example.org:8443");
  EXPECT_EQ(PageOrigin("blob:https://example.org/5b1c-uuid"), "https://example.org");
  EXPECT_EQ(PageOrigin("BLOB:https://Example.org/x"), "https://example.org");
  EXPECT_EQ(PageOrigin("wisp://localhost/"), "wisp://localhost");
  EXPECT_EQ(PageOrigin("http://[::1"), "");
}

}  // namespace
}  // namespace wisp
