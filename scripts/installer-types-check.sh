#!/usr/bin/env bash
# Generates the installer's page-side declarations the way a development tool
# does (the program itself, started with WISP_GENERATE), then type-checks the
# generated module and the installer page's script against it.
#   scripts/installer-types-check.sh <installer program> <scratch folder>
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
program="${1:?usage: installer-types-check.sh <installer program> <scratch folder>}"
work="${2:?usage: installer-types-check.sh <installer program> <scratch folder>}"
mkdir -p "$work/tmp"
work="$(cd "$work" && pwd)"
module="$work/gen/installer-api.ts"
rm -rf "$work/gen" "$work/tmp"/*

# The installer logs a failed run to its temporary folder and exits 0, so the
# module's presence is the verdict.
TMPDIR="$work/tmp" WISP_GENERATE="$module" timeout 60 "$program"
if [[ ! -s "$module" ]]; then
  echo "installer-types-check: $program wrote no module" >&2
  cat "$work/tmp/Pello-Installer.log" >&2 2>/dev/null || true
  exit 1
fi
# Generating again over an unchanged program leaves the file alone.
before="$(stat -c %y "$module")"
sleep 1
TMPDIR="$work/tmp" WISP_GENERATE="$module" timeout 60 "$program"
after="$(stat -c %y "$module")"
if [[ "$before" != "$after" ]]; then
  echo "installer-types-check: a second run rewrote an unchanged module" >&2
  exit 1
fi

"$repo/scripts/ts-check.sh" "$work/ts" --module installer-api="$module" --js \
  "$module" "$repo/installer/types/page.d.ts" "$repo/installer/web/app.js"
