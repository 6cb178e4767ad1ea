#!/usr/bin/env bash
# The Windows flavour: installs what it needs (MinGW-w64, Wine, GoogleTest's source), cross-builds
# the core, the command line and the sample-data maker, runs every core and command-line test
# under Wine and puts the programs into dist/windows/, ready to copy to a Windows machine.
# Usage: scripts/build-windows.sh [BUILD_DIR]   (default build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh windows
build=${1:-build-windows}
jobs=$(nproc)

cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$jobs"

# One Wine server for the whole run: without it every test program pays for Wine's start. Its
# background services start here, with no terminal or pipe of CTest's open: CTest would wait for
# a pipe they inherited until they end.
export WINEPREFIX=$PWD/$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
wineserver -p
wineboot -i </dev/null >/dev/null 2>&1
trap 'wineserver -k || true' EXIT

log=$build/ctest-windows.log
status=0
ctest --test-dir "$build" --output-on-failure -j "$jobs" 2>&1 | tee "$log" || status=$?
total=$(sed -n 's/^.* tests failed out of \([0-9]*\)$/\1/p' "$log")
failed=$(sed -n 's/^.*, \([0-9]*\) tests failed out of .*$/\1/p' "$log")
# Skipped tests (what Windows lacks) count as not failed; they are not counted as passed.
skipped=$(grep -c '^[[:space:]]*[0-9]* - .* (Skipped)$' "$log" || true)
echo "Windows flavour under Wine: $((${total:-0} - ${failed:-0} - skipped)) tests passed," \
  "${failed:-0} failed, $skipped skipped (each with its reason)"

dist=dist/windows
rm -rf "$dist"
mkdir -p "$dist"
# Without the debugging information the build keeps for the tests.
for exe in src/cli/schlagmerge-cli.exe src/app/schlagmerge-sample-data.exe; do
  x86_64-w64-mingw32-strip -o "$dist/$(basename "$exe")" "$build/$exe"
done
echo "Programs for Windows in $dist/:"
ls -l "$dist"
exit $status
