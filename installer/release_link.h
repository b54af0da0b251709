#pragma once
// The release link: the page the installer's footer button opens.
//
// Any thread.

#include <optional>
#include <string>
#include <string_view>

namespace wisp::installer {

// The candidate link from the content of a release-link file: white space
// trimmed at both ends, then a UTF-8 byte-order mark dropped, then trimmed
// again. White space is what Unicode calls white space (as Go's TrimSpace).
std::string ReleaseLinkCandidate(std::string_view content);

// The link in canonical form when it is acceptable to open: it parses as a
// URL, its scheme is https (any letter case), it names a host, and it carries
// no user information. Otherwise empty.
std::string AcceptReleaseLink(std::string_view candidate);

}  // namespace wisp::installer
