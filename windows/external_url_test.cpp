/*
 * Runs a table of addresses through CheckExternalURL and expects only https addresses with a host
 * and no user information to pass. A second test checks that the refusal text carries the address
 * in double quotes.
 */
#include "windows/external_url.h"

#include <gtest/gtest.h>

namespace wisp::windows {
namespace {

TEST(CheckExternalURL, OpensOnlyHttpsAddressesWithAHost) {
  struct Case {
    const char* url;
    bool opened;
  };
  // An upper-case scheme and a bracketed IPv6 host with a port still pass. Refusals cover other
  // schemes, local and UNC paths, https without a host, https with user information, the empty
  // string and plain text.
  const Case cases[] = {
      {"https://forum.pello-l10n.org/t/pello-rezozaze-chinese-localization", true},
      {"HTTPS://Example.org/a%20b?q=1#top", true},
      {"https://[::1]:8443/", true},
      {"http://example.org/", false},
      {"file:///C:/Windows/System32/calc.exe", false},
      {"file://server/share/x.exe", false},
      {"\\\\server\\share\\x.exe", false},
      {"C:\\Windows\\notepad.exe", false},
      {"mailto:someone@example.org", false},
      {"ms-settings:display", false},
      {"https:example.org", false},
      {"https:///path-only", false},
      {"https://user:pw@example.org/", false},
      {"", false},
      {"not a url at all", false},
  };
  for (const Case& c : cases) {
    Status s = CheckExternalURL(c.url);
    EXPECT_EQ(s.ok(), c.opened) << c.url;
  }
}

TEST(CheckExternalURL, RefusalNamesTheAddress) {
  Status s = CheckExternalURL("file:///C:/x.exe");
  ASSERT_FALSE(s.ok());
  // GoQuote wraps the address in double quotes, as this expected text shows.
  EXPECT_EQ(s.Err().Text(), "wisp: refusing to open \"file:///C:/x.exe\": only https addresses are opened");
}

}  // namespace
}  // namespace wisp::windows
