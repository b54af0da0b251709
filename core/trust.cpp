#include "core/trust.h"

#include "base/url.h"
#include "core/frontend.h"
#include "core/scheme_serve.h"

namespace wisp {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

bool IsTrusted(const TrustPolicy& policy, std::string_view url) {
  if (policy.untrusted) return false;
  auto u = ParseURL(url);
  if (!u.ok()) return false;
  const std::string scheme = Lower(u->scheme);
  // Local and app schemes, and any scheme the protocol module handles, pass before any origin
  // check.
  if (scheme == "about" || scheme == "file" || scheme == kAppScheme || ProtocolModule::Get().IsHandled(scheme))
    return true;
  const std::string origin = scheme + "://" + Lower(u->host);
  if (IsDevOrigin(origin)) return true;
  for (const auto& entry : policy.trusted_origins) {
    if (entry == "*") return true;
    std::string e = entry;
    if (!e.empty() && e.back() == '/') e.pop_back();
    if (Lower(e) == origin) return true;
  }
  // Loopback hosts over http or https are trusted only in development mode.
  if (DevelopmentMode() && (scheme == "http" || scheme == "https")) {
    std::string host = Lower(u->Hostname());
    if (host == "::1" || host == "127.0.0.1" || host == "localhost") return true;
  }
  return false;
}

std::string PageOrigin(std::string_view url) {
  auto u = ParseURL(url);
  if (!u.ok()) return "";
  if (Lower(u->scheme) == "blob") {
    u = ParseURL(u->opaque);
    if (!u.ok()) return "";
  }
  return Lower(u->scheme + "://" + u->host);
}

}  // namespace wisp
