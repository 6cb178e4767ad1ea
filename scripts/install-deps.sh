#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs; does nothing when they are all there.
# With the argument "packaging" also what making and checking the Debian package needs
# (scripts/package.sh, scripts/check-package.sh); with "windows" what the Windows build needs
# (scripts/build-windows.sh: the MinGW-w64 cross compiler, Wine with its fonts, GoogleTest's source,
# NSIS for the setup program).
set -euo pipefail
packages=(
  build-essential g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev xvfb xauth fonts-dejavu-core fonts-liberation2
  clang libclang-rt-14-dev time strace e2fsprogs
  libacl1-dev acl attr libssl-dev libxxhash-dev
)
case "${1:-}" in
  "") ;;
  packaging) packages+=(dpkg-dev file lintian desktop-file-utils librsvg2-bin debootstrap) ;;
  windows)
    packages=(cmake ninja-build g++-mingw-w64-x86-64-posix wine wine64 googletest util-linux fonts-wine nsis
      libxxhash-dev)
    ;;
  *)
    echo "usage: $0 [packaging|windows]" >&2
    exit 2
    ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
