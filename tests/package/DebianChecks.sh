#!/usr/bin/env bash
# Builds the Debian package and has Debian's own checkers judge it: lintian (any error or warning
# fails; overrides need a reason beside them, in resources/pimzel.lintian-overrides), the
# AppStream and desktop entry validators, and man, which must find and render the manual page
# without a warning.
#   DebianChecks.sh <build dir> <package version> hardened|sanitized
set -euo pipefail
source "$(dirname "$0")/Checks.sh"
readonly BUILD=$1 VERSION=$2 KIND=$3
pack_debian_package "$BUILD" "$VERSION"

# Tags of every level are shown, so that a failure shows them all; errors and warnings fail, and
# so do the info tags of a build that is not hardened or stripped as Debian's own packages are
# (a sanitizer build is not hardened: there only the stripping counts).
lintian --fail-on error,warning --info --display-info --pedantic "$DEB" \
    >"$scratch/lintian" 2>&1 ||
    fail "lintian found errors or warnings, or could not check the package:" \
        "$(cat "$scratch/lintian")"
cat "$scratch/lintian" >&2
unhardened_tags=(binary-has-unneeded-section)
[ "$KIND" = sanitized ] ||
    unhardened_tags+=(hardening-no-bindnow hardening-no-fortify-functions)
for tag in "${unhardened_tags[@]}"; do
    ! grep -q " $tag " "$scratch/lintian" || fail "lintian says $tag"
done
# The program's modules are its own, opened by their path: nothing for ldconfig, nor any other
# maintainer script, to do.
scripts=$(dpkg-deb --ctrl-tarfile "$DEB" | tar -t | grep -E 'inst$|rm$' || true)
[ -z "$scripts" ] || fail "the package has maintainer scripts: $scripts"

readonly ROOT=$scratch/root
dpkg-deb -x "$DEB" "$ROOT"
appstreamcli validate --no-net "$ROOT/usr/share/metainfo/org.pimzel.Pimzel.metainfo.xml" >&2 ||
    fail "the AppStream metadata is not valid"
grep -q '<launchable type="desktop-id">pimzel.desktop</launchable>' \
    "$ROOT/usr/share/metainfo/org.pimzel.Pimzel.metainfo.xml" ||
    fail "the AppStream metadata does not launch pimzel.desktop"
desktop-file-validate "$ROOT/usr/share/applications/pimzel.desktop" >&2 ||
    fail "the desktop entry is not valid"
# The login sessions: "Pimzel" alone, under cage where cage is installed, else on the X server
# with nothing else; a display manager runs the Exec line as the session, which ends with it.
for session in wayland-sessions/pimzel.desktop:'Exec=cage -- pimzel':TryExec=cage \
    xsessions/pimzel.desktop:Exec=pimzel:TryExec=pimzel; do
    IFS=: read -r file exec tryexec <<<"$session"
    entry=$ROOT/usr/share/$file
    desktop-file-validate "$entry" >&2 || fail "the session $file is not valid"
    for line in Type=Application Name=Pimzel "$exec" "$tryexec"; do
        grep -qx -- "$line" "$entry" || fail "the session $file lacks $line"
    done
done

# As "man pimzel" finds it once the package is installed, rendered as lintian does, but with
# every warning groff has (-ww).
page=$(MANPATH=$ROOT/usr/share/man man -w pimzel) || fail "man does not find pimzel"
[ "$page" = "$ROOT/usr/share/man/man6/pimzel.6.gz" ] || fail "man finds $page, not pimzel(6)"
LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings=w -E UTF-8 -l -Tutf8 -Z "$page" \
    >/dev/null 2>"$scratch/man-warnings"
[ ! -s "$scratch/man-warnings" ] ||
    fail "the manual page renders with warnings: $(cat "$scratch/man-warnings")"
text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null)
for heading in NAME SYNOPSIS DESCRIPTION OPTIONS 'CHOOSING THE SOUNDS' ENVIRONMENT \
    'EXIT STATUS' FILES; do
    grep -qx "$heading" <<<"$text" || fail "the manual page has no $heading section"
done
# The README's HTML, images and instructions for developers have no place in it.
for text_of_the_readme in '<' '.png' './build.sh' 'cmake ' 'ctest' 'tests/'; do
    ! grep -qF -- "$text_of_the_readme" <<<"$text" ||
        fail "the manual page says \"$text_of_the_readme\":" \
            "$(grep -F -- "$text_of_the_readme" <<<"$text")"
done
# Each table keeps the header that says what its columns are.
for header in 'name (any folder, any case' 'given' 'variable' 'status'; do
    grep -qF "$header" <<<"$text" || fail "the manual page lacks the table header \"$header\""
done
echo "lintian, appstreamcli, desktop-file-validate and man accept the package"
