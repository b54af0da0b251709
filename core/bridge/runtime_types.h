#pragma once
// The framework's own records that pages already know from the page-side
// module "wisp-runtime": declarations import them by name instead of
// describing them again. Include where such a record is bound or encoded.

#include "core/bridge/codec.h"
#include "core/bridge/page_scripts.h"

namespace wisp {

WISP_DOC(Preferences, "The user's theme preferences, as the \"wisp:preferences\" event delivers them.")
WISP_RUNTIME_TYPE(Preferences, "ThemePreferences")
WISP_RECORD(Preferences, (accent, "accent"), (reduceMotion, "reduceMotion"), (reduceTransparency, "reduceTransparency"),
            (highContrast, "highContrast"), (textScale, "textScale"))

}  // namespace wisp
