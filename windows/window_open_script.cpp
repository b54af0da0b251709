#include "windows/window_open_script.h"

#include "base/json.h"

namespace wisp::windows {

namespace {

// A URL is rewritten only when it would map back unchanged: no port, no user
// information, one of the schemes, and a host that is "localhost" or a valid
// host name (lower-cased first, as the native mapping does).
constexpr std::string_view kBody = R"JS(
  const validHost = new RegExp("^(?=.{1,253}$)[a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?(\\.[a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?)*$");
  const open = window.open;
  window.open = function (url, ...rest) {
    if (url !== undefined && url !== null && String(url) !== "") {
      try {
        const u = new URL(String(url), window.location.href);
        const scheme = u.protocol.slice(0, -1);
        const host = u.hostname.toLowerCase();
        if (u.port === "" && u.username === "" && u.password === "" && schemes.includes(scheme) &&
            (host === "localhost" || validHost.test(host))) {
          const webHost = host === "localhost" ? scheme + ".localhost" : host + "." + scheme + ".localhost";
          url = "http://" + webHost + u.pathname + u.search + u.hash;
        }
      } catch (e) {
        // Not a URL: the engine decides, as it would without this script.
      }
    }
    return open.call(window, url, ...rest);
  };
})();
)JS";

}  // namespace

std::string WindowOpenScript(const std::vector<std::string>& schemes) {
  std::string list = "[";
  for (size_t i = 0; i < schemes.size(); ++i) {
    if (i > 0) list += ",";
    list += json::Quote(schemes[i]);
  }
  list += "]";
  std::string out = "(() => {\n  const schemes = " + list + ";";
  out.append(kBody);
  return out;
}

}  // namespace wisp::windows
