#!/usr/bin/env bash
# Runs one Windows program under Wine for ctest: quiet, bounded in time, with the
# project's prefix (crash dialogs off, so a crash exits non-zero instead of hanging).
set -u
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine-wisp}"
exec timeout --kill-after=10 "${WISP_WINE_TIMEOUT:-280}" wine "$@"
