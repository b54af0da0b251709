#!/usr/bin/env bash
# Checks the include rules, then builds every preset and runs every test: the unit
# tests natively, under ASan+UBSan and ThreadSanitizer, the portable ones as
# Windows programs under Wine, the script tests under PowerShell 7, the end-to-end
# tests of real pages under Xvfb, a short fuzzing run, and the check that Windows
# programs import only system DLLs. Runs select their tests by ctest label.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
export PATH="$PATH:$HOME/.dotnet/tools"
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine-wisp}"
jobs="${WISP_JOBS:-2}"
# One compiler cache for every clone of the repository: paths are taken relative
# to the checkout, so a fresh clone in another folder still hits.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
failed=()

step() { echo; echo "=== $*"; }
run_ctest() {  # preset, extra ctest args...
  local preset=$1; shift
  if ! ctest --test-dir "build/$preset" --output-on-failure --no-tests=error -j "$jobs" "$@"; then
    failed+=("ctest $preset")
  fi
}

step "include rules: which folder may include which"
# Fast and needs no build: a file that includes a folder its layer may not use
# fails the run here, before the builds.
python3 scripts/check_includes.py || failed+=("include rules")

step "linux: build and test"
cmake --preset linux >/dev/null
cmake --build build/linux -j "$jobs"
run_ctest linux

step "sanitize (ASan + UBSan): build and test"
cmake --preset sanitize >/dev/null
# The unit tests only (ctest label "unit"): the end-to-end, page and script runs
# gain nothing from it.
cmake --build build/sanitize -j "$jobs" --target unit_tests
ASAN_OPTIONS=detect_leaks=1 run_ctest sanitize -L '^unit$'

step "tsan: build and test the core"
cmake --preset tsan >/dev/null
# Only the tests labelled "threads": the threads live in base, the core and the bridge.
cmake --build build/tsan -j "$jobs" --target threads_tests
TSAN_OPTIONS=halt_on_error=1 run_ctest tsan -L '^threads$'

step "windows: cross build and test under Wine"
archive="$PWD/build/linux/installer/payload/patch.zip"
cmake --preset windows -DWISP_PAYLOAD_ARCHIVE="$archive" >/dev/null
cmake --build build/windows -j "$jobs"
# Only the Windows programs: the script tests already ran under the linux preset.
WINEDEBUG=-all run_ctest windows -j 1 -L wine
timeout 60 wineserver -k 2>/dev/null || true
scripts/check-imports.sh build/windows || failed+=("windows imports")

step "fuzz: libFuzzer targets, briefly"
cmake --preset fuzz >/dev/null
cmake --build build/fuzz -j "$jobs" --target fuzz_tests
run_ctest fuzz -L '^fuzz$'

echo
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "all test runs passed"
