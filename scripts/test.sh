#!/usr/bin/env bash
# Builds every preset and runs every test: the unit tests natively, under ASan+UBSan
# and ThreadSanitizer, the portable ones as Windows programs under Wine, the
# script tests under PowerShell 7, the end-to-end tests of real pages under Xvfb,
# a short fuzzing run, and the check that Windows programs import only system DLLs.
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

step "linux: build and test"
cmake --preset linux >/dev/null
cmake --build build/linux -j "$jobs"
run_ctest linux

step "sanitize (ASan + UBSan): build and test"
cmake --preset sanitize >/dev/null
# The unit tests only: the end-to-end, page and script runs gain nothing from it.
unit_tests=(base_test platform_test testing_test core_app_test core_window_test core_scheme_test
            schemehost_test schemestream_test bridge_test zip_test installer_test payload_builder_test)
cmake --build build/sanitize -j "$jobs" --target "${unit_tests[@]}" process_test_helper
ASAN_OPTIONS=detect_leaks=1 run_ctest sanitize -R "^($(IFS='|'; echo "${unit_tests[*]}"))\$"

step "tsan: build and test the core"
cmake --preset tsan >/dev/null
# Only the programs whose tests run here: the threads live in base, the core and the bridge.
tsan_tests=(base_test core_app_test core_window_test core_scheme_test bridge_test testing_test)
cmake --build build/tsan -j "$jobs" --target "${tsan_tests[@]}"
TSAN_OPTIONS=halt_on_error=1 run_ctest tsan -R "^($(IFS='|'; echo "${tsan_tests[*]}"))\$"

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
cmake --build build/fuzz -j "$jobs" --target zip_reader_fuzz zip_fuzz_seeds bridge_fuzz json_fuzz url_fuzz hostile_json_seeds
run_ctest fuzz -L fuzz

echo
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "all test runs passed"
