#!/usr/bin/env bash
# Makes src/app/schlagmerge.ico (16, 32, 48 and 256 pixels, PNG inside) from the program's icon
# drawing packaging/schlagmerge.svg. Run after changing the drawing; the result is kept in the
# repository so that the Windows build needs no image tools.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for size in 16 32 48 256; do
  rsvg-convert -w $size -h $size packaging/schlagmerge.svg -o "$work/$size.png"
done
python3 - "$work" src/app/schlagmerge.ico <<'PY'
import struct, sys
work, out = sys.argv[1], sys.argv[2]
sizes = [16, 32, 48, 256]
images = [open(f"{work}/{s}.png", "rb").read() for s in sizes]
data = struct.pack("<HHH", 0, 1, len(sizes))
offset = 6 + 16 * len(sizes)
for s, img in zip(sizes, images):
    data += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(img), offset)
    offset += len(img)
open(out, "wb").write(data + b"".join(images))
PY
