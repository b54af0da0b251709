#!/usr/bin/env bash
# Runs one Windows program under Wine with an X server of its own, for ctest:
# under Wine every window that is not message-only needs a display. The Wine
# server is stopped before that X server goes, since the prefix's desktop
# process keeps its connection to the display it started with.
set -u
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine-wisp}"
exec "$here/../tests/e2e/xvfb-run.sh" bash -c \
  '"$0" "$@"; status=$?; timeout 60 wineserver -k 2>/dev/null; exit $status' "$here/wine-run.sh" "$@"
