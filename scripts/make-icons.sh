#!/usr/bin/env bash
# Makes the PNG icons from the drawn icon data/icons/sweepgraph.svg:
#   data/icons/sweepgraph-<size>.png        the usual hicolor sizes, and 192 and 512 for the web
#                                           app manifest;
#   data/icons/sweepgraph-maskable-512.png  the drawing at 75 % on a square of the tile's colours,
#                                           for a home screen that cuts icons to its own shape
#                                           (everything that matters inside the middle circle of
#                                           80 % of the side);
#   data/icons/sweepgraph-touch-180.png     iOS's home screen picture: the drawing filling the
#                                           same square, opaque (iOS fills transparency black).
# The PNGs are kept in the repository so that building needs no SVG renderer; run this again after
# changing the SVG. Needs rsvg-convert (librsvg2-bin) and ImageMagick.
set -euo pipefail

cd "$(dirname "$0")/.."
command -v rsvg-convert >/dev/null || { echo "rsvg-convert is needed (librsvg2-bin)" >&2; exit 1; }
convert=/usr/bin/convert
[ -x "$convert" ] || { echo "ImageMagick is needed (scripts/install-deps.sh)" >&2; exit 1; }
svg=data/icons/sweepgraph.svg

# Keep the first seven in step with the sizes that cmake/Install.cmake installs, the rest with the
# page's (cmake/WebPage.cmake).
for size in 16 24 32 48 64 128 192 256 512; do
  rsvg-convert --width "$size" --height "$size" --keep-aspect-ratio "$svg" --output "data/icons/sweepgraph-$size.png"
done

# The colour at row $3 of a side of $1 px on which the drawing, $2 px, is centred: the drawing's
# tile runs from #35507a at its top (4/128 of the drawing) to #1d2a40 at its bottom (124/128),
# and the square's background carries that gradient on beyond the tile, so that the tile's edge
# does not show.
tile_colour() {
  awk -v side="$1" -v d="$2" -v y="$3" 'BEGIN {
    split("53 80 122", top, " "); split("29 42 64", bottom, " ")
    o = (side - d) / 2; t0 = o + d * 4 / 128; t1 = o + d * 124 / 128
    f = (y - t0) / (t1 - t0)
    printf "#%02x%02x%02x", top[1] + (bottom[1] - top[1]) * f + 0.5, top[2] + (bottom[2] - top[2]) * f + 0.5,
      top[3] + (bottom[3] - top[3]) * f + 0.5
  }'
}

# $1 = side, $2 = the drawing's side on it, $3 = output: the drawing centred on the tile's gradient,
# without an alpha channel.
on_tile() {
  local background
  background="$(tile_colour "$1" "$2" 0)-$(tile_colour "$1" "$2" $(($1 - 1)))"
  rsvg-convert --width "$2" --height "$2" --keep-aspect-ratio "$svg" \
    | "$convert" -size "$1x$1" gradient:"$background" png:- -gravity center -composite \
        -alpha off -depth 8 -strip "PNG24:$3"
}
on_tile 512 384 data/icons/sweepgraph-maskable-512.png
on_tile 180 180 data/icons/sweepgraph-touch-180.png
