#!/usr/bin/env bash
# The pictures of the Qt window in docs/: window.png (a merge of the sample data) and history.png
# (the dialog "Verlauf" after a second merge), taken on an X server (Xvfb) at 96 dpi.
# Usage: scripts/window-screenshot.sh [BUILD_DIR]   (after cmake --build BUILD_DIR)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
for picture in window history; do
  work=$(mktemp -d)
  "$build/src/app/schlagmerge-sample-data" "$work" >/dev/null
  flag=()
  [ "$picture" = history ] && flag=(--history)
  xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" \
    env QT_QPA_PLATFORM=xcb QT_FONT_DPI=96 LC_ALL=C.UTF-8 \
    "$build/tests/ui/window_picture" "$work" "$PWD/docs/$picture.png" "${flag[@]}"
  rm -rf "$work"
  echo "docs/$picture.png written"
done
