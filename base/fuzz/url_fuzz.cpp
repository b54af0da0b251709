// libFuzzer target: arbitrary text into the URL parser and the escaping
// helpers. A parsed URL must serialise and answer its accessors; escaping
// then unescaping any text must give the text back.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/url.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto url = wisp::ParseURL(text); url.ok()) {
    (void)url->String();
    (void)url->Hostname();
    (void)url->Port();
    (void)url->EscapedPath();
    (void)url->EscapedFragment();
    if (url->user) (void)url->user->String();
  }
  (void)wisp::PathUnescape(text);
  (void)wisp::QueryUnescape(text);
  auto path = wisp::PathUnescape(wisp::PathEscape(text));
  if (!path.ok() || *path != text) std::abort();
  auto query = wisp::QueryUnescape(wisp::QueryEscape(text));
  if (!query.ok() || *query != text) std::abort();
  return 0;
}
