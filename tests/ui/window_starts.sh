#!/usr/bin/env bash
# The program on a real X server: it must start, show its window and save its picture, and its
# build folder is its own, so the data folders it offers lie beside it.
# Usage: window_starts.sh XVFB_RUN PROGRAM OUTPUT_FOLDER
set -euo pipefail
lib=$(dirname "$0")/../../scripts/lib
# shellcheck source=scripts/lib/common.sh
source "$lib/common.sh"
# shellcheck source=scripts/lib/shown_window.sh
source "$lib/shown_window.sh"
xvfb_run=$1 program=$2 out=$3
mkdir -p "$out"
rm -f "$out/window.png" "$out/window.txt"
"$xvfb_run" -a -s "$shown_window_screen" \
  env QT_QPA_PLATFORM=xcb QT_FONT_DPI=96 LC_ALL=C SCHLAGMERGE_SHOWN_WINDOW="$out/window.png" \
  "$program"
check_shown_window "$out/window.png" "$(dirname "$program")"
((failures == 0)) || exit 1
echo "window shown with the folders beside the program"
