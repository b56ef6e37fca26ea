#!/usr/bin/env bash
# Makes the PNG icons, at the usual hicolor sizes, from the drawn icon data/icons/sweepgraph.svg:
# data/icons/sweepgraph-<size>.png. The PNGs are kept in the repository so that building needs no
# SVG renderer; run this again after changing the SVG. Needs rsvg-convert (librsvg2-bin).
set -euo pipefail

cd "$(dirname "$0")/.."
command -v rsvg-convert >/dev/null || { echo "rsvg-convert is needed (librsvg2-bin)" >&2; exit 1; }

# Keep in step with the sizes that CMakeLists.txt installs.
for size in 16 24 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" --keep-aspect-ratio \
    data/icons/sweepgraph.svg --output "data/icons/sweepgraph-$size.png"
done
