#pragma once
// The app scheme's front end and development settings.
//
// Every page is loaded from the app-private scheme "wisp" (default origin
// "wisp://localhost/"). The application hands over its front-end tree once with
// `SetFrontend`; relative window URLs resolve against the app scheme, or against
// the development server in development mode.
//
// Development mode is the one switch of core/app/dev_mode.h (DevelopmentMode):
// outside it, "WISP_DEV_URL" and "WISP_FRONTEND_DIST" are ignored and loopback
// pages are not trusted.
//
// Any thread.

#include <string>
#include <string_view>
#include <vector>

#include "base/file_tree.h"
#include "base/result.h"
#include "core/app/dev_mode.h"
#include "core/scheme/scheme_http.h"
#include "platform/scheme.h"

namespace wisp {

using platform::kAppScheme;
inline constexpr std::string_view kAppBaseURL = "wisp://localhost/";

void SetFrontend(FileTree tree);
void ClearFrontendForTesting();

// A relative URL resolved against the development server or the app scheme;
// a URL with a scheme comes back unchanged.
Result<std::string> ResolveURL(std::string_view url);
// The development server's base URL, or "".
std::string DevURL();
bool IsDevOrigin(std::string_view origin);

// The handler of the built-in scheme for this request: the front-end tree, the
// development folder, or `NoFrontend`.
HttpHandler FrontendHandler();
void NoFrontend(ResponseWriter& w, const HttpRequest& r);

// RFC 3986 reference resolution of `ref` against `base`.
wisp::URL ResolveReference(const wisp::URL& base, const wisp::URL& ref);

}  // namespace wisp
