#!/usr/bin/env bash
# Takes docs/screenshot.png: the built program on an X server of its own, with a trail of circles
# drawn by moving the pointer through it; then docs/messagebox.png: the same with the box that
# Escape shows, framed by a window manager. Installs what it needs beyond the build (Debian);
# build first with ./build.sh test.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
start_log build/screenshot.log

# xwd comes with x11-apps; xdotool moves the pointer; ImageMagick turns the dump into a PNG.
install_missing xvfb x11-apps x11-utils xdotool imagemagick openbox
[ -x build/pimzel ] || { echo "no build/pimzel: run ./build.sh test first" >&2; exit 1; }

readonly WIDTH=640 HEIGHT=400
source scripts/xsession.sh
trap end_session EXIT
start_xserver $WIDTH $HEIGHT
start_background openbox --sm-disable >/dev/null 2>&1
sleep 0.5
start_background ./build/pimzel
wait_for_window >/dev/null
sleep 0.5

# A loose spiral out from the middle of the screen, where Xvfb puts the pointer, in steps wide
# enough that the circles stay a little apart.
awk -v w=$WIDTH -v h=$HEIGHT 'BEGIN {
    for (t = 0; t < 5 * 3.14159; t += 0.12) {
        r = 4 + t * 11
        printf "%d %d\n", w / 2 + r * cos(t) * 1.3, h / 2 + r * sin(t)
    }
}' | while read -r x y; do
    xdotool mousemove "$x" "$y"
    sleep 0.01
done
sleep 0.3
xwd -root -silent | convert xwd:- -strip docs/screenshot.png
echo "wrote docs/screenshot.png"

xdotool key Escape
for _ in $(seq 50); do
    [[ $(xwininfo -root -tree) == *'"Pimzel V0.01 Beta"'* ]] && break
    sleep 0.1
done
sleep 0.5
xwd -root -silent | convert xwd:- -strip docs/messagebox.png
echo "wrote docs/messagebox.png"
