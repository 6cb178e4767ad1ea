#!/usr/bin/env bash
# The pictures of the Win32 window in docs/: window-windows.png (a merge of the sample data) and
# history-windows.png (the dialog "Verlauf" after a second merge), shown under Wine on an X server
# (Xvfb), with Wine's fonts at 96 dpi, each saved by the window program itself.
# Usage: scripts/windows-screenshot.sh [BUILD_DIR]   (after scripts/build-windows.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-windows}
export WINEPREFIX=$PWD/$build/wine-x11 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" sh -c '
  set -e
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1
    wine reg add "HKCU\\Control Panel\\Desktop" /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
    mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
    cp -n /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
  fi
  # No window manager runs on Xvfb: Wine draws the frames and captions itself.
  wine reg add "HKCU\\Software\\Wine\\X11 Driver" /v Decorated /d N /f >/dev/null 2>&1
  wine reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N /f >/dev/null 2>&1
  wine "$1/src/app/schlagmerge-sample-data.exe" "$(winepath -w "$2")" >/dev/null
  picture="$1/tests/win32_window/window_picture.exe"
  wine "$picture" "$(winepath -w "$2")" "$(winepath -w "$2/window.bmp")"
  wine "$picture" "$(winepath -w "$2")" "$(winepath -w "$2/history.bmp")" --history
  wineserver -w
' sh "$build" "$work"
python3 - "$work/window.bmp" docs/window-windows.png "$work/history.bmp" docs/history-windows.png <<'PY'
import struct, sys, zlib
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
def convert(bmp, target):
    data = open(bmp, "rb").read()
    offset, = struct.unpack_from("<I", data, 10)
    w, h = struct.unpack_from("<ii", data, 18)
    stride = (w * 3 + 3) & ~3
    rows = []
    for y in range(h - 1, -1, -1):  # bottom-up, BGR
        row = data[offset + y * stride: offset + y * stride + w * 3]
        rows.append(b"\0" + bytes(b for i in range(0, len(row), 3) for b in (row[i + 2], row[i + 1], row[i])))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
    open(target, "wb").write(png)
convert(sys.argv[1], sys.argv[2])
convert(sys.argv[3], sys.argv[4])
PY
echo "docs/window-windows.png and docs/history-windows.png written"
