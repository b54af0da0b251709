#!/usr/bin/env bash
# Regenerates the i18n tables from the pinned CLDR packages into a scratch folder
# and compares them byte for byte with the committed ones in i18n/data.
#   scripts/i18n-regen-check.sh <scratch folder>
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
work="${1:?usage: i18n-regen-check.sh <scratch folder>}"
mkdir -p "$work"
cp "$repo/i18n/gen/package.json" "$repo/i18n/gen/package-lock.json" "$work/"
# Reuse an install that matches the lock file; a changed pin reinstalls.
if ! cmp -s "$repo/i18n/gen/package-lock.json" "$work/node_modules/.installed-lock" 2>/dev/null; then
  (cd "$work" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
  cp "$repo/i18n/gen/package-lock.json" "$work/node_modules/.installed-lock"
fi
rm -rf "$work/out"
node "$repo/i18n/gen/generate.mjs" --modules "$work/node_modules" --out "$work/out"
if ! diff -r "$repo/i18n/data" "$work/out"; then
  echo "i18n/data differs from what the generator makes; run node generate.mjs in i18n/gen" >&2
  exit 1
fi
echo "i18n/data matches the generator"
