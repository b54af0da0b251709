#pragma once
// Whether a page is the application's own. Only trusted pages get the bridge
// with full rights, cross-origin access to app-scheme responses, dropped-file
// events and default permission grants.
//
// Trusted: "about", "file" and app-scheme URLs, the development server, listed
// origins ("*" lists every origin) and, in development mode only, http(s) pages
// on a loopback host. Nothing is trusted in a window opened as untrusted.
//
// Any thread; pure apart from reading the development settings and the scheme
// table.

#include <string>
#include <string_view>
#include <vector>

namespace wisp {

struct TrustPolicy {
  std::vector<std::string> trusted_origins;
  bool untrusted = false;
};

bool IsTrusted(const TrustPolicy& policy, std::string_view url);

// scheme "://" host (with port), lower-cased; a blob URL gives its inner URL's
// origin; "" when the URL does not parse.
std::string PageOrigin(std::string_view url);

}  // namespace wisp
