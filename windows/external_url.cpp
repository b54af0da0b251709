#include "windows/external_url.h"

#include "base/quote.h"
#include "base/url.h"

namespace wisp::windows {

Status CheckExternalURL(std::string_view url) {
  auto parsed = ParseURL(url);
  // User information is how "https://good.example@evil.example/" misleads a
  // reader about the host; nothing this program opens carries any.
  if (parsed.ok() && parsed->scheme == "https" && !parsed->Hostname().empty() && !parsed->user &&
      parsed->opaque.empty()) {
    return {};
  }
  return Errorf("wisp: refusing to open {}: only https addresses are opened", GoQuote(url));
}

}  // namespace wisp::windows
