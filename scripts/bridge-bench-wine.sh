#!/usr/bin/env bash
# The bridge's native dispatch cost natively and under Wine, side by side:
# runs bridge_dispatch_bench from a Linux build and bridge_dispatch_bench.exe
# from a Windows build one after the other and prints ns per call (median of
# the repetitions, minimum in brackets) with the Wine/Linux ratio of medians.
#
#   scripts/bridge-bench-wine.sh build/linux build/windows
#
# No display needed: the program opens no window. Run it on a quiet machine;
# the figures of both sides move with the load.
set -euo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: $0 <linux build dir> <windows build dir>" >&2
  exit 2
fi
here="$(cd "$(dirname "$0")" && pwd)"
native="$1/core/bridge/bridge_dispatch_bench"
exe="$2/core/bridge/bridge_dispatch_bench.exe"
for f in "$native" "$exe"; do
  if [[ ! -f "$f" ]]; then
    echo "$0: $f is missing; build the bridge_dispatch_bench target in that build" >&2
    exit 1
  fi
done

linux_out="$(timeout --kill-after=10 120 "$native")"
# wine-run.sh sets the quiet, prefixed, bounded Wine run; the Windows C runtime
# ends lines with CR LF.
wine_out="$(WISP_WINE_TIMEOUT=180 "$here/wine-run.sh" "$exe" | tr -d '\r')"

# Lines: case=<name> median_ns=<x> min_ns=<y> ...; the Linux lines come first,
# tagged L, then the Wine lines, tagged W.
{ sed 's/^/L /' <<<"$linux_out"; sed 's/^/W /' <<<"$wine_out"; } | awk '
  function field(key,   i, kv) {
    for (i = 2; i <= NF; ++i) { split($i, kv, "="); if (kv[1] == key) return kv[2] }
    return ""
  }
  /case=/ {
    name = field("case")
    if (!(name in seen)) { seen[name] = 1; order[++n] = name }
    med[$1, name] = field("median_ns"); min[$1, name] = field("min_ns")
  }
  END {
    printf "%-18s %22s %22s %7s\n", "case", "Linux ns/call", "Wine ns/call", "ratio"
    for (i = 1; i <= n; ++i) {
      c = order[i]
      l = (("L", c) in med) ? sprintf("%.1f (%.1f)", med["L", c], min["L", c]) : "-"
      w = (("W", c) in med) ? sprintf("%.1f (%.1f)", med["W", c], min["W", c]) : "-"
      r = (("L", c) in med && ("W", c) in med && med["L", c] > 0) ? sprintf("%.2f", med["W", c] / med["L", c]) : "-"
      printf "%-18s %22s %22s %7s\n", c, l, w, r
    }
  }'
