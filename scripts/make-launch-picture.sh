#!/usr/bin/env bash
# Makes resources/Default.png, the 320x480 picture shown while Sweepgraph launches:
# a calm blue gradient, a faint pair of axes, a family of damped curves with one drawn bright,
# and the program's name below them. Needs ImageMagick and the Liberation fonts.
set -euo pipefail

cd "$(dirname "$0")/.."
out=resources/Default.png
convert=/usr/bin/convert
width=320
height=480

[ -x "$convert" ] || { echo "ImageMagick is needed (scripts/install-deps.sh)" >&2; exit 1; }
font_bold=$(fc-match -f '%{file}' 'Liberation Sans:bold')
case "$font_bold" in *Liberation*) ;; *) echo "Liberation Sans is needed (fonts-liberation2)" >&2; exit 1 ;; esac
mkdir -p resources

# The graph area: x from 30 to 290, axis at y = 200.
left=30
right=290
axis=200

# Points of y = a * sin(k * x) * e^(-x / 3) for x in [0, 2 pi], scaled into the graph area.
# $1 = amplitude in pixels, $2 = k.
curve() {
  awk -v a="$1" -v k="$2" -v left="$left" -v right="$right" -v axis="$axis" 'BEGIN {
    pi = atan2(0, -1)
    n = 120
    for (i = 0; i <= n; i++) {
      t = 2 * pi * i / n
      x = left + (right - left) * i / n
      y = axis - a * sin(k * t) * exp(-t / 3)
      printf "%s%.1f,%.1f", (i ? " L " : "M "), x, y
    }
  }'
}

args=(-size "${width}x${height}" gradient:'#1b2a41-#24506a'
  -fill none -strokewidth 1 -stroke 'rgba(220,235,245,0.25)'
  -draw "line $left,$axis $right,$axis"
  -draw "line $left,90 $left,310"
  -strokewidth 1.5 -stroke 'rgba(150,210,230,0.30)')
for k in 0.6 0.8 1.2 1.4 1.6; do
  args+=(-draw "stroke-linejoin round stroke-linecap round path '$(curve 80 "$k")'")
done
args+=(-strokewidth 3 -stroke '#8fe3e0' -draw "stroke-linejoin round stroke-linecap round path '$(curve 80 1.0)'"
  -stroke none -fill '#eef6fa' -font "$font_bold" -pointsize 38
  -gravity north -annotate +0+350 Sweepgraph
  -depth 8 -strip "PNG24:$out")
"$convert" "${args[@]}"

echo "$out: $("$convert" "$out" -format '%wx%h' info:)"
