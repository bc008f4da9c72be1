# Shared by the package tests: failing with a reason, the files every installation holds, and the
# Debian package made from a build.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Paths below the prefix, each file once; the symlink shown with its target.
readonly INSTALLED_FILES=(
    "bin/pimzel -> ../lib/pimzel/pimzel"
    lib/pimzel/pimzel
    lib/pimzel/pimzel-sound.so
    lib/pimzel/pimzel-sound-card.so
    lib/pimzel/pimzel-wayland.so
    lib/pimzel/pimzel-x11.so
    lib/pimzel/pimzel-text.so
    share/applications/pimzel.desktop
    share/wayland-sessions/pimzel.desktop
    share/xsessions/pimzel.desktop
    share/icons/hicolor/16x16/apps/pimzel.png
    share/icons/hicolor/32x32/apps/pimzel.png
    share/icons/hicolor/48x48/apps/pimzel.png
    share/icons/hicolor/64x64/apps/pimzel.png
    share/icons/hicolor/128x128/apps/pimzel.png
    share/icons/hicolor/256x256/apps/pimzel.png
    share/icons/hicolor/scalable/apps/pimzel.svg
    share/doc/pimzel/changelog.Debian.gz
    share/doc/pimzel/changelog.gz
    share/doc/pimzel/copyright
    share/doc/pimzel/examples/pimzel.ini
    share/lintian/overrides/pimzel
    share/man/man6/pimzel.6.gz
    share/metainfo/org.pimzel.Pimzel.metainfo.xml
)

# Fails unless the listed paths (one a line, any order) are exactly INSTALLED_FILES.
expect_installed_files() {
    local expected
    expected=$(printf '%s\n' "${INSTALLED_FILES[@]}" | sort)
    diff -u <(echo "$expected") <(sort <<<"$1") >&2 ||
        fail "the installed files differ (- expected, + found)"
}

# pack_debian_package BUILD VERSION: packs the build into a scratch folder that is removed at
# exit; sets scratch to that folder and DEB to the package's path.
pack_debian_package() {
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    (cd "$1" && cpack -G DEB -B "$scratch" >/dev/null)
    DEB=$scratch/pimzel_${2}_$(dpkg --print-architecture).deb
    [ -f "$DEB" ] || fail "no $(basename "$DEB"); made: $(cd "$scratch" && echo *.deb)"
}
