#!/bin/bash
# The installer on a freshly generated demo game.
#
# With a display: opens the installer beside a new demo game folder; when the
# window is closed, prints what changed in the folder.
# Without one: runs it under Xvfb, clicks through an install over WebDriver,
# saves the screenshots and prints what changed.
#
#   scripts/demo.sh [BUILD_DIR]      (default build/linux; built here if needed)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh  # a fresh machine gets its packages, PowerShell and the rest first
build=${1:-build/linux}
[ -f "$build/build.ninja" ] || cmake --preset linux -B "$build" >/dev/null
cmake --build "$build" --target pello_installer pello-payload-builder -j2
installer="$build/installer/pello-installer"
builder="$build/installer/payload/builder/pello-payload-builder"
export PATH="$HOME/.dotnet/tools:$PATH"  # pwsh runs the install script on Linux

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  work=$(mktemp -d /tmp/pello-demo-XXXXXX)
  "$builder" demo-game "$work/game"
  cp "$installer" "$work/game/"
  (cd "$work/game" && find . -type f -exec sha256sum {} + | sort -k2) >"$work/before.txt"
  echo "demo game: $work/game"
  "$work/game/pello-installer" || true
  (cd "$work/game" && find . -type f -exec sha256sum {} + | sort -k2) >"$work/after.txt"
  echo "what changed (- before, + after):"
  diff "$work/before.txt" "$work/after.txt" | grep '^[<>]' | sed 's/^</-/; s/^>/+/' || echo "  nothing"
else
  artifacts="$build/demo-artifacts"
  timeout 600 tests/e2e/xvfb-run.sh python3 tests/e2e/installer_e2e.py --only install --verbose \
    --installer "$installer" --builder "$builder" --artifacts "$artifacts"
  echo "screenshots: $artifacts/install-*.png"
fi
