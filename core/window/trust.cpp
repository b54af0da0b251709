#include "core/window/trust.h"

#include "base/ascii.h"
#include "base/url.h"
#include "core/scheme/frontend.h"
#include "core/scheme/scheme_serve.h"

namespace wisp {
namespace {

}  // namespace

bool IsTrusted(const TrustPolicy& policy, std::string_view url) {
  if (policy.untrusted) return false;
  auto u = ParseURL(url);
  if (!u.ok()) return false;
  const std::string scheme = AsciiLower(u->scheme);
  if (scheme == "about" || scheme == "file" || scheme == kAppScheme || ProtocolModule::Get().IsHandled(scheme))
    return true;
  const std::string origin = scheme + "://" + AsciiLower(u->host);
  if (IsDevOrigin(origin)) return true;
  for (const auto& entry : policy.trusted_origins) {
    if (entry == "*") return true;
    std::string e = entry;
    if (!e.empty() && e.back() == '/') e.pop_back();
    if (AsciiLower(e) == origin) return true;
  }
  if (DevelopmentMode() && (scheme == "http" || scheme == "https")) {
    std::string host = AsciiLower(u->Hostname());
    if (host == "::1" || host == "127.0.0.1" || host == "localhost") return true;
  }
  return false;
}

std::string PageOrigin(std::string_view url) {
  auto u = ParseURL(url);
  if (!u.ok()) return "";
  if (AsciiLower(u->scheme) == "blob") {
    u = ParseURL(u->opaque);
    if (!u.ok()) return "";
  }
  return AsciiLower(u->scheme + "://" + u->host);
}

}  // namespace wisp
