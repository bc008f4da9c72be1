#!/usr/bin/env bash
# Builds the Debian package from the build and checks what dpkg would see: its name, its files
# under /usr, Depends naming the package of every library the program loads, and Recommends the
# fonts the message box draws with. It is not installed here.
#   DebianPackage.sh <build dir> <package version>
set -euo pipefail
source "$(dirname "$0")/Checks.sh"
readonly BUILD=$1 VERSION=$2
pack_debian_package "$BUILD" "$VERSION"
[ "$(dpkg-deb -f "$DEB" Package)" = pimzel ] || fail "the package is not named pimzel"
[ "$(dpkg-deb -f "$DEB" Version)" = "$VERSION" ] || fail "the package's version is not $VERSION"

# Listed as "./usr/bin/pimzel -> ../lib/pimzel/pimzel"; directories end in a slash.
files=$(dpkg-deb -c "$DEB" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' |
    grep -v '/$' || true)
grep -qv '^\./usr/' <<<"$files" && fail "files outside /usr: $(grep -v '^\./usr/' <<<"$files")"
expect_installed_files "$(sed 's|^\./usr/||' <<<"$files")"

depends=$(dpkg-deb -f "$DEB" Depends)
echo "Depends: $depends"
# Package names alone, one a line, without versions or architecture.
readonly DEPENDED=$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*)//; s/:.*//; s/ //g' | sort -u)
depends_on() { grep -qx "$1" <<<"$DEPENDED"; }

recommends=$(dpkg-deb -f "$DEB" Recommends)
grep -qw fonts-dejavu-core <<<"$recommends" ||
    fail "Recommends lacks fonts-dejavu-core: $recommends"
depends_on libasound2 || fail "Depends lacks libasound2"
# The sound card is played through alsa-lib itself: SDL and what it brings stay out.
! depends_on libsdl2-2.0-0 || fail "Depends names libsdl2-2.0-0"
dpkg-deb -x "$DEB" "$scratch/root"

# The example names sounds that come with the package's Depends or Recommends, so that copied as
# it is, it plays: a path is a file of one of those packages, a bare name a sound of the theme.
readonly RECOMMENDED=$(tr ',|' '\n\n' <<<"$recommends" | sed 's/(.*)//; s/ //g')
example=$scratch/root/usr/share/doc/pimzel/examples/pimzel.ini
for key in left right middle; do
    sound=$(sed -n "s/^$key=//p" "$example")
    [[ $sound == /* ]] || sound=/usr/share/sounds/freedesktop/stereo/$sound.oga
    owner=$(dpkg -S "$sound" 2>/dev/null | sed 's/:.*//') || fail "no package has $sound"
    depends_on "$owner" || grep -qx "$owner" <<<"$RECOMMENDED" ||
        fail "the example's $key sound, $sound, comes from $owner, which the package names not"
done
# The program and its modules name their libraries themselves; those they load in turn are their
# packages' to depend on.
for binary in pimzel pimzel-sound.so pimzel-sound-card.so pimzel-wayland.so pimzel-text.so; do
    path=$scratch/root/usr/lib/pimzel/$binary
    libraries=$(readelf -d "$path" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    [ -n "$libraries" ] || fail "the packed $binary names no libraries"
    for library in $libraries; do
        found=$(ldd "$path" | awk -v name="$library" '$1 == name && $2 == "=>" { print $3 }')
        [ -n "$found" ] || fail "$library is not installed here"
        # With /usr merged, the library's path may be the one dpkg knows with or without /usr.
        owner=$(dpkg -S "*${found#/usr}" | head -n1 | sed 's/[:,].*//')
        depends_on "$owner" || fail "$library comes from $owner, which Depends lacks"
    done
done
echo "the package's name, files and Depends are right"
