#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks the tree: the command on the PATH leads to the
# real executable, whose folder is where pimzel.ini is looked for; the desktop entry is valid and
# its icon is there at every size; the command line is answered without a display; started from
# the PATH, the window carries the entry's class.
#   InstalledTree.sh <build dir> <version>
set -euo pipefail
source "$(dirname "$0")/Checks.sh"
readonly BUILD=$1 VERSION=$2

source "$(dirname "$0")/../../scripts/xsession.sh"
scratch=$(mktemp -d)
trap 'end_session; rm -rf "$scratch"' EXIT
readonly PREFIX=$scratch/prefix
cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null

expect_installed_files "$(cd "$PREFIX" && find . ! -type d -printf '%P' \
    \( -type l -printf ' -> %l' , -true \) -printf '\n')"
[ "$(readlink -f "$PREFIX/bin/pimzel")" = "$PREFIX/lib/pimzel/pimzel" ] ||
    fail "bin/pimzel does not lead to lib/pimzel/pimzel"
[ -x "$PREFIX/lib/pimzel/pimzel" ] || fail "lib/pimzel/pimzel is not executable"

example=$PREFIX/share/doc/pimzel/examples/pimzel.ini
grep -qx '\[Sound\]' "$example" || fail "the example has no [Sound] section"
for key in left right middle; do
    grep -q "^$key=" "$example" || fail "the example sets no $key sound"
done

entry=$PREFIX/share/applications/pimzel.desktop
desktop-file-validate --no-hints "$entry" >&2 || fail "the desktop entry is not valid"
for line in Name=Pimzel Exec=pimzel Icon=pimzel StartupWMClass=pimzel; do
    grep -qx "$line" "$entry" || fail "the desktop entry lacks $line"
done

# A PNG's width and height are the big-endian words at bytes 16 and 20.
for size in 16 32 48 64 128 256; do
    icon=$PREFIX/share/icons/hicolor/${size}x${size}/apps/pimzel.png
    read -r width height < <(od -An -j16 -N8 -tu1 "$icon" |
        awk '{ for (i = 1; i <= 8; i++) n[int((i - 1) / 4)] = n[int((i - 1) / 4)] * 256 + $i
               print n[0], n[1] }')
    [ "$width $height" = "$size $size" ] || fail "the ${size}px icon is ${width}x${height}"
done

# --help and --version answer on stdout and open nothing, so they need no display; anything else
# is one line on stderr and status 2.
without_display() { env -u DISPLAY -u WAYLAND_DISPLAY "$PREFIX/bin/pimzel" "$@"; }
version=$(without_display --version) || fail "pimzel --version failed"
[ "$version" = "pimzel $VERSION" ] || fail "pimzel --version says: $version"
without_display --help >"$scratch/help" || fail "pimzel --help failed"
grep -q '^usage: pimzel ' "$scratch/help" || fail "pimzel --help says: $(cat "$scratch/help")"
status=0
without_display --paint >"$scratch/stdout" 2>"$scratch/stderr" || status=$?
[ "$status" -eq 2 ] || fail "pimzel --paint exited $status, not 2"
[ ! -s "$scratch/stdout" ] && [ "$(wc -l <"$scratch/stderr")" -eq 1 ] ||
    fail "pimzel --paint did not say one line on stderr alone:" \
        "$(cat "$scratch/stdout" "$scratch/stderr")"

# Started the way a desktop starts it: by name, from the PATH, on an X server of its own.
start_xserver 640 400 || fail "Xvfb did not start"
PATH=$PREFIX/bin:$PATH start_background pimzel 2>"$scratch/stderr"
readonly PIMZEL=$STARTED_PID
window=$(wait_for_window) || fail "no window appeared; the program said: $(cat "$scratch/stderr")"
class=$(xprop -id "$window" WM_CLASS)
[ "$class" = 'WM_CLASS(STRING) = "pimzel", "pimzel"' ] || fail "the window's class is: $class"
# The executable's own path is what the program takes the folder of pimzel.ini from.
[ "$(readlink "/proc/$PIMZEL/exe")" = "$PREFIX/lib/pimzel/pimzel" ] ||
    fail "the process runs $(readlink "/proc/$PIMZEL/exe"), so would not find lib/pimzel/pimzel.ini"
echo "installed tree and window class are right"
