/*
 * Table tests for the two release-link steps: trimming and byte-order-mark removal in
 * ReleaseLinkCandidate, and the scheme, host and user rules plus canonical output of
 * AcceptReleaseLink.
 */
#include "installer/release_link.h"

#include <gtest/gtest.h>

namespace wisp::installer {
namespace {

// A partial mark is kept because it is not valid UTF-8 and does not match the three-byte mark, and
// inner spaces as in "a b" are untouched.
TEST(ReleaseLinkTest, Candidate) {
  const struct {
    const char* content;
    const char* candidate;
  } cases[] = {
      {"https://a.example/t", "https://a.example/t"},
      {"  https://a.example/t \r\n", "https://a.example/t"},
      {"\xEF\xBB\xBFhttps://a.example/t", "https://a.example/t"},
      {"\xEF\xBB\xBF \t\nhttps://a.example/t\n", "https://a.example/t"},
      {"\n\xEF\xBB\xBF https://a.example/t", "https://a.example/t"},
      {"\xC2\xA0\xE3\x80\x80https://a.example/t\xE2\x80\xA8", "https://a.example/t"},  // NBSP, ideographic space, LS
      {"\xEF\xBB\xBF\xEF\xBB\xBFhttps://a.example/t", "\xEF\xBB\xBFhttps://a.example/t"},  // only one mark dropped
      {"\xEF\xBB", "\xEF\xBB"},
      {"\xEF\xBB\xBF", ""},
      {"a b", "a b"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ReleaseLinkCandidate(c.content), c.candidate) << c.content;
}

TEST(ReleaseLinkTest, Accept) {
  const struct {
    const char* candidate;
    const char* accepted;
  } cases[] = {
      {"https://forum.example.org/t/42", "https://forum.example.org/t/42"},
      {"HTTPS://forum.example.org/t/42", "https://forum.example.org/t/42"},
      {"HtTpS://forum.example.org:8443", "https://forum.example.org:8443"},
      {"https://forum.example.org/a b", "https://forum.example.org/a%20b"},
      {"https://[::1]/x", "https://[::1]/x"},
      {"http://forum.example.org/", ""},
      {"https://u:p@forum.example.org/", ""},
      {"https:forum.example.org", ""},
      {"https://", ""},
      {"https://:1/", ""},
      {"\xEF\xBB\xBFhttps://forum.example.org/", ""},
      {"https://forum.example.org/%zz", ""},
      {"", ""},
  };
  // Rejected cases include a missing host after the colon, an empty host with only a port, a
  // leading mark (Accept does no trimming) and an invalid percent escape; accepted ones show the
  // scheme lower-cased and a space escaped as %20.
  for (const auto& c : cases) EXPECT_EQ(AcceptReleaseLink(c.candidate), c.accepted) << c.candidate;
}

}  // namespace
}  // namespace wisp::installer
