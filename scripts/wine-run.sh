#!/usr/bin/env bash
# Runs one Windows program under Wine for ctest: quiet, bounded in time, with the
# project's prefix (crash dialogs off, so a crash exits non-zero instead of hanging).
#
# Wine now and then fails to start a process at all (the previous program's
# wineserver is still shutting down): the run then ends at once without a byte
# of output. Our programs always print (gtest announces itself first), so such a
# run is started again, up to three times; a program that failed after printing
# anything is never rerun.
set -u
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine-wisp}"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
for attempt in 1 2 3; do
  timeout --kill-after=10 "${WISP_WINE_TIMEOUT:-280}" wine "$@" > >(tee "$out") 2>&1
  rc=$?
  wait  # let tee finish writing before the size check
  if [ "$rc" = 0 ] || [ -s "$out" ] || [ "$attempt" = 3 ]; then
    exit "$rc"
  fi
  echo "wine-run: $1 exited $rc before printing anything; starting it again" >&2
  sleep 2
done
