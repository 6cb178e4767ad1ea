#!/usr/bin/env bash
# Makes the Debian package with CPack from the normal build and lints it:
# build/package/schlagmerge_<version>_<arch>.deb. It builds only what the package holds (the
# programs, manual pages and icons), not the tests. Errors from lintian fail the script; the
# path of the package is the last line of the output.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh packaging
jobs=$(nproc)
started=$SECONDS

cmake --preset build
cmake --build build -j "$jobs" --target package_contents
rm -rf build/package
(cd build && cpack -G DEB -B package)
debs=(build/package/schlagmerge_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || {
  echo "expected one package in build/package" >&2
  exit 1
}

echo "lintian:"
lintian --fail-on error --display-info --pedantic --show-overrides "${debs[0]}"
echo "package made in $((SECONDS - started)) s"
echo "$PWD/${debs[0]}"
