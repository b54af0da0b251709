/*
 * Table tests for ParseURL, URL::String, Hostname, Port and the component escapers, comparing
 * stored fields and whole error texts. ParseAndString also parses each canonical output again and
 * requires the same text, so String and Parse must stay inverse; Errors compares the full wrapped
 * message, so rewording any reason breaks it.
 */
#include "base/url.h"

#include <gtest/gtest.h>

namespace wisp {
namespace {

// Expected values follow Go's net/url for the same inputs.
TEST(URLTest, ParseAndString) {
  // One row per input: the fields as ParseURL stores them (host keeps port and brackets, path and
  // fragment are decoded, query stays escaped) and the canonical String output.
  const struct {
    const char* in;
    const char* scheme;
    const char* host;
    const char* path;
    const char* query;
    const char* fragment;
    const char* user;  // nullptr: none
    const char* out;
  } cases[] = {
      {"https://example.org", "https", "example.org", "", "", "", nullptr, "https://example.org"},
      {"HTTPS://Example.org/Topic", "https", "Example.org", "/Topic", "", "", nullptr, "https://Example.org/Topic"},
      {"https://forum.example.org:8443/t/pello?page=2#post-7", "https", "forum.example.org:8443", "/t/pello",
       "page=2", "post-7", nullptr, "https://forum.example.org:8443/t/pello?page=2#post-7"},
      {"https://user:pw@host/", "https", "host", "/", "", "", "user:pw", "https://user:pw@host/"},
      {"https://@host/", "https", "host", "/", "", "", "", "https://@host/"},
      {"https://a%20b@host", "https", "host", "", "", "", "a%20b", "https://a%20b@host"},
      {"https://host/a%20b/c%2Fd", "https", "host", "/a b/c/d", "", "", nullptr, "https://host/a%20b/c%2Fd"},
      {"https://host/a b", "https", "host", "/a b", "", "", nullptr, "https://host/a%20b"},
      {"https://host/发布", "https", "host", "/发布", "", "", nullptr, "https://host/%E5%8F%91%E5%B8%83"},
      {"https://host/?", "https", "host", "/", "", "", nullptr, "https://host/?"},
      {"https://host/#a b", "https", "host", "/", "", "a b", nullptr, "https://host/#a%20b"},
      {"https://host#%7e", "https", "host", "", "", "~", nullptr, "https://host#%7e"},
      {"https://[::1]:8080/x", "https", "[::1]:8080", "/x", "", "", nullptr, "https://[::1]:8080/x"},
      {"https://例子.org/", "https", "例子.org", "/", "", "", nullptr, "https://%E4%BE%8B%E5%AD%90.org/"},
      {"https:///path", "https", "", "/path", "", "", nullptr, "https:///path"},
      {"file:/etc/hosts", "file", "", "/etc/hosts", "", "", nullptr, "file:/etc/hosts"},
      {"mailto:someone@example.org", "mailto", "", "", "", "", nullptr, "mailto:someone@example.org"},
      {"wisp://localhost/app.js?v=1", "wisp", "localhost", "/app.js", "v=1", "", nullptr,
       "wisp://localhost/app.js?v=1"},
      {"/relative/path?x", "", "", "/relative/path", "x", "", nullptr, "/relative/path?x"},
      {"./a:b", "", "", "./a:b", "", "", nullptr, "./a:b"},
      {"forum.example.org/t", "", "", "forum.example.org/t", "", "", nullptr, "forum.example.org/t"},
      {"//host/p", "", "host", "/p", "", "", nullptr, "//host/p"},
      {"", "", "", "", "", "", nullptr, ""},
  };
  // The rows cover the edges of Parse: a lone trailing '?', an empty authority, omit_host in
  // "file:/etc/hosts", an opaque URL, a colon after "./", and the empty string, whose every field
  // stays empty.
  for (const auto& c : cases) {
    auto u = ParseURL(c.in);
    ASSERT_TRUE(u.ok()) << c.in << ": " << u.Err().Text();
    EXPECT_EQ(u->scheme, c.scheme) << c.in;
    EXPECT_EQ(u->host, c.host) << c.in;
    EXPECT_EQ(u->path, c.path) << c.in;
    EXPECT_EQ(u->raw_query, c.query) << c.in;
    EXPECT_EQ(u->fragment, c.fragment) << c.in;
    EXPECT_EQ(u->user.has_value(), c.user != nullptr) << c.in;
    if (u->user && c.user) {
      EXPECT_EQ(u->user->String(), c.user) << c.in;
    }
    EXPECT_EQ(u->String(), c.out) << c.in;
    // The canonical form reads back to itself.
    auto again = ParseURL(u->String());
    ASSERT_TRUE(again.ok()) << c.in;
    EXPECT_EQ(again->String(), c.out) << c.in;
  }
}

// Each row pins the exact reason text; a null error marks input that must parse.
TEST(URLTest, Errors) {
  const struct {
    const char* in;
    const char* error;
  } cases[] = {
      {":no-scheme", R"(wisp: parse ":no-scheme": missing protocol scheme)"},
      {"https://host/%zz", R"(wisp: parse "https://host/%zz": invalid URL escape "%zz")"},
      {"https://host/%4", R"(wisp: parse "https://host/%4": invalid URL escape "%4")"},
      {"https://host:port/", R"(wisp: parse "https://host:port/": invalid port ":port" after host)"},
      {"https://[::1/", R"(wisp: parse "https://[::1/": missing ']' in host)"},
      {"https://ho st/", R"(wisp: parse "https://ho st/": invalid character " " in host name)"},
      {"https://host%41/", R"(wisp: parse "https://host%41/": invalid URL escape "%41")"},
      {"https://a b@host/", R"(wisp: parse "https://a b@host/": invalid userinfo)"},
      {"https://host/\n", R"(wisp: parse "https://host/\n": invalid control character in URL)"},
      {"a:b/c:d", nullptr},  // a scheme "a": fine
      {"1a:b", R"(wisp: parse "1a:b": first path segment in URL cannot contain colon)"},
      {"https://host/#%", R"(wisp: parse "https://host/#%": invalid URL escape "%")"},
  };
  for (const auto& c : cases) {
    auto u = ParseURL(c.in);
    if (c.error == nullptr) {
      EXPECT_TRUE(u.ok()) << c.in;
      continue;
    }
    // The streamed message is built only when the assertion fails, which is when u holds a value
    // to print.
    ASSERT_FALSE(u.ok()) << c.in << " parsed as " << u->String();
    EXPECT_EQ(u.Err().Text(), c.error);
  }
}

// Hostname strips brackets and port: the zone row shows "%25en0" decoded to "%en0", and ":443" an
// empty hostname with a port.
TEST(URLTest, HostnameAndPort) {
  const struct {
    const char* in;
    const char* hostname;
    const char* port;
  } cases[] = {
      {"https://example.org:443/", "example.org", "443"},
      {"https://example.org/", "example.org", ""},
      {"https://[::1]:80/", "::1", "80"},
      {"https://[fe80::1%25en0]/", "fe80::1%en0", ""},
      {"https://:443/", "", "443"},
      {"https:///x", "", ""},
  };
  for (const auto& c : cases) {
    auto u = ParseURL(c.in);
    ASSERT_TRUE(u.ok()) << c.in << ": " << u.Err().Text();
    EXPECT_EQ(u->Hostname(), c.hostname) << c.in;
    EXPECT_EQ(u->Port(), c.port) << c.in;
  }
}

// Segment escaping turns '/', '?' and ';' into escapes; query escaping does so for '&', '=' and
// '/' and writes a space as '+'; both escape non-ASCII bytes as UTF-8.
TEST(URLTest, ComponentEscaping) {
  EXPECT_EQ(PathEscape("a b/c?d;é"), "a%20b%2Fc%3Fd%3B%C3%A9");
  EXPECT_EQ(QueryEscape("a b&c=d/é"), "a+b%26c%3Dd%2F%C3%A9");
  EXPECT_EQ(WISP_MUST(QueryUnescape("a+b%26c")), "a b&c");
  // PathUnescape keeps '+' literal, unlike QueryUnescape.
  EXPECT_EQ(WISP_MUST(PathUnescape("a+b%2F")), "a+b/");
  // 'g' is no hex digit, so the escape fails.
  EXPECT_FALSE(PathUnescape("%g0").ok());
}

}  // namespace
}  // namespace wisp
