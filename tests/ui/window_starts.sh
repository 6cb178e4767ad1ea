#!/usr/bin/env bash
# The program on a real X server: it must start, show its window and save its picture, and its
# build folder is its own, so the data folders it offers lie beside it.
# Usage: window_starts.sh XVFB_RUN PROGRAM OUTPUT_FOLDER
set -euo pipefail
xvfb_run=$1 program=$2 out=$3
mkdir -p "$out"
rm -f "$out/window.png" "$out/window.txt"
"$xvfb_run" -a -s "-screen 0 1024x768x24" \
  env QT_QPA_PLATFORM=xcb QT_FONT_DPI=96 LC_ALL=C SCHLAGMERGE_SHOWN_WINDOW="$out/window.png" \
  "$program"
[ -s "$out/window.png" ] || { echo "no picture of the window"; exit 1; }
folder=$(dirname "$program")
expected=$(printf '%s\n' "$folder/Quelle1" "$folder/Quelle2" "$folder/Ziel")
if [ "$(cat "$out/window.txt")" != "$expected" ]; then
  echo "the window offered other folders:"
  cat "$out/window.txt"
  exit 1
fi
echo "window shown with the folders beside the program"
