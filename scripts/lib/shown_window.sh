# shellcheck shell=bash
# The window program started with SCHLAGMERGE_SHOWN_WINDOW=PICTURE.png saves a picture of its
# window there, and the folders it offers, one a line, beside it in PICTURE.txt. The test under
# Xvfb (tests/ui/window_starts.sh) and the check of the installed package (scripts/check-package.sh)
# judge both here. Meant to be sourced after scripts/lib/common.sh (for fail).

# The screen of the X server the window is shown on (xvfb-run -s).
# shellcheck disable=SC2034 # used by the scripts that source this
shown_window_screen="-screen 0 1024x768x24"

# check_shown_window PICTURE FOLDER: PICTURE is a PNG picture and the window offered the folders
# FOLDER/Quelle1, FOLDER/Quelle2 and FOLDER/Ziel; each failure through fail.
check_shown_window() {
  local picture=$1 folder=$2 offered
  [ "$(head -c 8 "$picture" 2>/dev/null | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] ||
    fail "no picture of the window"
  offered=$(cat "${picture%.png}.txt" 2>/dev/null) || offered="" # no list: judged below
  [ "$offered" = "$(printf '%s\n' "$folder/Quelle1" "$folder/Quelle2" "$folder/Ziel")" ] ||
    fail "the window offered other folders: $offered"
}
