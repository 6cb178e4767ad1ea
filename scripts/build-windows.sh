#!/usr/bin/env bash
# The Windows flavour: installs what it needs (MinGW-w64, Wine, GoogleTest's source, NSIS),
# cross-builds the core, the command line, the Win32 window and the sample-data maker, runs every
# test under Wine (the window's in-process under the null display driver), makes the setup
# program, installs and uninstalls it silently under Wine, and puts the programs and the setup
# program into dist/windows/, ready to copy to a Windows machine.
# Usage: scripts/build-windows.sh [BUILD_DIR]   (default build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh windows
build=${1:-build-windows}
jobs=$(nproc)

cmake --preset windows -B "$build"

# One Wine server for the whole run, from before the build on: the build lists each test
# program's tests by running it under Wine, with a time limit that a first start making the
# prefix on a busy machine overruns, and without a running server every test program pays for
# Wine's start. Its background services start here, with no terminal or pipe of CTest's open:
# CTest would wait for a pipe they inherited until they end.
export WINEPREFIX=$PWD/$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
[ -f "$WINEPREFIX/system.reg" ] || cmake/wine-prefix.sh </dev/null
wineserver -p
wineboot -i </dev/null >/dev/null 2>&1
trap 'wineserver -k || true' EXIT

cmake --build "$build" -j "$jobs"

log=$build/ctest-windows.log
status=0
ctest --test-dir "$build" --output-on-failure -j "$jobs" 2>&1 | tee "$log" || status=$?
total=$(sed -n 's/^.* tests failed out of \([0-9]*\)$/\1/p' "$log")
failed=$(sed -n 's/^.*, \([0-9]*\) tests failed out of .*$/\1/p' "$log")
# Skipped tests (what Windows lacks) count as not failed; they are not counted as passed.
skipped=$(grep -c '^[[:space:]]*[0-9]* - .* (Skipped)$' "$log" || true)
echo "Windows flavour under Wine: $((${total:-0} - ${failed:-0} - skipped)) tests passed," \
  "${failed:-0} failed, $skipped skipped (each with its reason)"

(cd "$build" && cpack -G NSIS >cpack.log 2>&1) || { cat "$build/cpack.log"; status=1; }
setup=$build/schlagmerge-setup-$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt").exe
scripts/check-windows-setup.sh "$setup" "$build/_CPack_Packages/win64/NSIS/project.nsi" || status=1

dist=dist/windows
rm -rf "$dist"
mkdir -p "$dist"
# Without the debugging information the build keeps for the tests.
for exe in src/app/schlagmerge.exe src/cli/schlagmerge-cli.exe src/app/schlagmerge-sample-data.exe; do
  x86_64-w64-mingw32-strip -o "$dist/$(basename "$exe")" "$build/$exe"
done
[ -f "$setup" ] && cp "$setup" "$dist/"
echo "Programs for Windows in $dist/:"
ls -l "$dist"
exit $status
