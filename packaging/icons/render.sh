#!/usr/bin/env bash
# Renders the icon's PNG sizes from its SVG drawings, into this folder. The PNGs are committed,
# so building needs no SVG renderer; run this again after changing a drawing (needs rsvg-convert,
# Debian's librsvg2-bin). The smallest sizes come from the drawing made for them.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 22 24; do
  rsvg-convert -w "$size" -h "$size" small-sizes.svg -o "$size.png"
done
for size in 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" io.github.rivavaru.rivavaru.svg -o "$size.png"
done
# The Windows icon holds the same sizes in one file (needs ImageMagick's convert).
convert 16.png 24.png 32.png 48.png 64.png 128.png 256.png rivavaru.ico
