#!/usr/bin/env bash
# Bytes the generated i18n tables and the compiled plural rules take in a
# linked program (or a library): every symbol of the wisp::i18n::data namespace
# and the rule functions, largest first, then the total.
#   i18n/bench/table_sizes.sh build/linux/i18n/i18n_bench
set -euo pipefail
binary="${1:?usage: table_sizes.sh <program or library>}"
nm --print-size --size-sort --demangle --radix=d "$binary" |
  grep -E ' wisp::i18n::(data::|CardinalRule|OrdinalRule)' |
  awk '{ size = $2 + 0; $1 = $2 = ""; sub(/^ +/, ""); rows[n++] = sprintf("%8d  %s", size, $0); total += size }
       END { for (i = n - 1; i >= 0; i--) print rows[i]; printf "%8d  total\n", total }'
