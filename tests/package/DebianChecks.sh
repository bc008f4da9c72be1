#!/usr/bin/env bash
# Builds the Debian package and has Debian's own checkers judge it: lintian (any error or warning
# fails; overrides need a reason beside them, in resources/pimzel.lintian-overrides), the
# AppStream and desktop entry validators, the login sessions' files, and man, which must find and
# render the manual page without a warning, in the sections a manual page has and with what a
# user looks it up for.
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
lexgrog "$page" >&2 || fail "lexgrog cannot read the manual page's NAME"
text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null)
# The text as one line, each run of blanks one space, for sentences that lines break.
flat=$(tr -s ' \n' '  ' <<<"$text")
# The sections a manual page has, in the order man-pages(7) gives them, the page's own two among
# them.
sections=$(grep -E '^[A-Z][A-Z ]+$' <<<"$text" | tr '\n' ,)
expected=NAME,SYNOPSIS,DESCRIPTION,OPTIONS,SOUNDS,"LOGIN SESSION","EXIT STATUS",ENVIRONMENT,FILES
[ "$sections" = "$expected,SEE ALSO," ] || fail "the manual page's sections are: $sections"
# Each "see SECTION" leads to a section the page has.
while read -r seen; do
    grep -qx "$seen" <<<"$text" || fail "the manual page says \"see $seen\", a section it lacks"
done < <(grep -oE 'see [A-Z][A-Z ]*[A-Z]' <<<"$flat" | sed 's/^see //')
# The page is for users: nothing of building, testing, benchmarks or how compositors are tried,
# no HTML or images, and no table header read as an entry ("where  whose pimzel.ini it is").
for developers_text in '<' '.png' './build.sh' 'cmake ' 'ctest' 'tests/' 'bench' 'Xvfb' \
    'XTest' 'XWayland' 'weston' 'kwin' 'mutter' 'whose pimzel.ini it is' 'what Pimzel does'; do
    ! grep -qiF -- "$developers_text" <<<"$text" ||
        fail "the manual page says \"$developers_text\":" \
            "$(grep -iF -- "$developers_text" <<<"$text")"
done
# What a user looks it up for: the places pimzel.ini is read from, in the order they are tried
# (the first numbered list), and how a parent sets up the login session.
places=$(grep -oE '^ +[1-3]\. +[^ ]+' <<<"$text" | head -n3 | awk '{ print $2 }' | tr '\n' ' ')
[ "$places" = "pimzel.ini ~/.config/pimzel/pimzel.ini /etc/xdg/pimzel/pimzel.ini " ] ||
    fail "the manual page's places for pimzel.ini are: $places"
for said in 'pimzel.ini in the folder the program file lies in (/usr/lib/pimzel/' 'adduser' \
    'the session Pimzel' 'Alt+F4 with no box open ends Pimzel and with it the session' \
    'cage(1)' '/usr/share/xsessions/pimzel.desktop' '/usr/share/wayland-sessions/pimzel.desktop'; do
    grep -qF -- "$said" <<<"$flat" || fail "the manual page does not say \"$said\""
done
echo "lintian, appstreamcli, desktop-file-validate and man accept the package"
