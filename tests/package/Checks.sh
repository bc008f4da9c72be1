# Shared by the package tests: failing with a reason, and the files every installation holds.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Paths below the prefix, each file once; the symlink shown with its target.
readonly INSTALLED_FILES=(
    "bin/pimzel -> ../lib/pimzel/pimzel"
    lib/pimzel/pimzel
    lib/pimzel/pimzel.ini.example
    lib/pimzel/pimzel-sound.so
    share/applications/pimzel.desktop
    share/icons/hicolor/16x16/apps/pimzel.png
    share/icons/hicolor/32x32/apps/pimzel.png
    share/icons/hicolor/48x48/apps/pimzel.png
    share/icons/hicolor/64x64/apps/pimzel.png
    share/icons/hicolor/128x128/apps/pimzel.png
    share/icons/hicolor/256x256/apps/pimzel.png
    share/icons/hicolor/scalable/apps/pimzel.svg
)

# Fails unless the listed paths (one a line, any order) are exactly INSTALLED_FILES.
expect_installed_files() {
    local expected
    expected=$(printf '%s\n' "${INSTALLED_FILES[@]}" | sort)
    diff -u <(echo "$expected") <(sort <<<"$1") >&2 ||
        fail "the installed files differ (- expected, + found)"
}
