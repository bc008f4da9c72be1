#!/usr/bin/env bash
# Draws the program's icon for the hicolor theme: resources/icons/pimzel.svg and a PNG for each size
# desktops look up. The files are committed so that a build needs no image tools; run this after
# changing the drawing below. Needs ImageMagick (Debian package imagemagick).
set -euo pipefail
cd "$(dirname "$0")/../resources/icons"

# The drawing on a 64-unit square, like the executable's own icon: a short trail of circles.
readonly GREY="rgb(240,240,240)"
readonly CORNER=6
readonly OUTLINE=2.5
readonly CIRCLES=("23 23 15" "33 33 15" "43 43 14") # centre x, centre y, radius

{
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">'
    echo "  <rect width=\"64\" height=\"64\" rx=\"$CORNER\" fill=\"$GREY\"/>"
    echo "  <g fill=\"#fff\" stroke=\"#000\" stroke-width=\"$OUTLINE\">"
    for circle in "${CIRCLES[@]}"; do
        read -r x y r <<<"$circle"
        echo "    <circle cx=\"$x\" cy=\"$y\" r=\"$r\"/>"
    done
    echo '  </g>'
    echo '</svg>'
} >pimzel.svg

# Each size is drawn eight times as large and scaled down, so small sizes stay smooth. The PNGs are
# drawn rather than read from the SVG: ImageMagick's own SVG reader leaves dark seams at the edges.
for size in 16 32 48 64 128 256; do
    scale=$(awk "BEGIN { print $size * 8 / 64 }")
    draw=(-fill "$GREY" -stroke none -draw "roundrectangle 0,0 $((size * 8 - 1)),$((size * 8 - 1)) \
$(awk "BEGIN { print $CORNER * $scale }"),$(awk "BEGIN { print $CORNER * $scale }")"
        -fill white -stroke black -strokewidth "$(awk "BEGIN { print $OUTLINE * $scale }")")
    for circle in "${CIRCLES[@]}"; do
        read -r x y r <<<"$circle"
        draw+=(-draw "$(awk "BEGIN { s = $scale; printf \"circle %g,%g %g,%g\", \
$x * s, $y * s, ($x + $r) * s, $y * s }")")
    done
    convert -size "$((size * 8))x$((size * 8))" xc:none "${draw[@]}" -resize "${size}x${size}" \
        -strip "png32:pimzel-${size}.png"
done
