#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test: once in the normal build and
# once more built with AddressSanitizer and UndefinedBehaviorSanitizer (there without the
# real-fault tests, which drive the program from outside and time their kills, and without the
# four crash replays of 100,000 and more crash states each: they run in the normal build, and
# under the sanitizers each would take longer than all the other tests together; the smaller
# replays, which pass through the same code, run under the sanitizers as well).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

cmake --preset build
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake --preset asan
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE realfault \
  -E "IntoAFullHistory|IntoARestoredFolder|IntoEarlierMergeWithBackups|SavingSource1CorrectionsFirst"
