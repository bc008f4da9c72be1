#!/usr/bin/env bash
# Sets up a Debian machine for Pimzel, builds it and runs it, its tests or its benchmarks, or packs
# it. Each phase is one line on the terminal; what apt and the compiler say goes to build/setup.log,
# shown only where a phase fails. The tests and benchmarks print their results as they run.
#   ./build.sh run       install what is missing, build, start pimzel
#   ./build.sh test      install what is missing, build, run every test (Xvfb ones included)
#   ./build.sh bench     install what is missing, build, run the benchmarks
#   ./build.sh package   install what is missing, build without the tests, pack the Debian package
set -euo pipefail
cd "$(dirname "$0")"

readonly RUN_PACKAGES=(cmake g++ make pkgconf libsndfile1-dev libpulse-dev libasound2-dev
    libx11-dev libxrandr-dev libxinerama-dev libfontconfig-dev
    libwayland-dev libwayland-bin wayland-protocols libxkbcommon-dev libfreetype-dev
    sound-theme-freedesktop fonts-dejavu-core)
# What cpack needs to find the libraries the package depends on.
readonly PACKAGE_PACKAGES=(dpkg-dev)
readonly TEST_PACKAGES=(googletest libgtest-dev libgmock-dev libbenchmark-dev
    xvfb libxtst-dev openbox x11-utils x11-xkb-utils clang libclang-rt-dev
    kwin-x11 xfwm4 i3-wm fluxbox icewm # X11 window managers the message box is tried under
    weston sway kwin-wayland mutter gnome-shell cage # compositors the Wayland tests nest in Xvfb
    xdotool # a window manager's iconify request, as its button or key sends it
    plasma-wayland-protocols # kwin's fake input, for a touch screen
    xwayland # X11 clients on the nested weston, for the benchmark of both paths
    "${PACKAGE_PACKAGES[@]}" lintian appstream desktop-file-utils man-db # judging the package
    pulseaudio pulseaudio-utils # a private sound server for the sound tests
    pipewire pipewire-pulse wireplumber dbus-daemon) # and for the sound benchmark

source scripts/packages.sh

# build DIR CMAKE-OPTION...: configures and compiles in DIR, as one phase.
build() {
    local dir=$1
    shift
    phase "building in $dir/" compile "$dir" "$@"
}

compile() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DPIMZEL_WERROR="${PIMZEL_WERROR:-OFF}" "$@"
    cmake --build "$dir" --parallel "$(nproc)"
}

# Runs the tests of a build; their results go to the terminal, with why each skipped test was
# skipped, which ctest does not say.
run_tests() {
    echo "running the tests in $1/…"
    local status=0
    ctest --test-dir "$1" --output-on-failure --timeout 300 -j "$(nproc)" || status=$?
    tests/SkipReasons.sh "$1" || status=1
    return "$status"
}

# The whole suite again with AddressSanitizer and UndefinedBehaviorSanitizer, the programs the
# end-to-end tests start included. Reports go to files, so that one from a child whose output
# nobody reads still fails the run.
sanitized_tests() {
    build build-asan -DPIMZEL_SANITIZE=ON
    local reports=$PWD/build-asan/sanitizer-reports
    rm -rf "$reports"
    mkdir -p "$reports"
    ASAN_OPTIONS="log_path=$reports/asan:detect_stack_use_after_return=1" \
        UBSAN_OPTIONS="log_path=$reports/ubsan:print_stacktrace=1" \
        LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
        run_tests build-asan
    if compgen -G "$reports/*" >/dev/null; then
        cat "$reports"/*
        echo "sanitizer reports above" >&2
        return 1
    fi
}

# Each fuzz target for a bounded time from its seed corpus (fuzz/corpus/<target>).
fuzz() {
    build build-fuzz -DPIMZEL_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
    run_tests build-fuzz
}

case "${1:-}" in
run)
    start_log build/setup.log
    install_missing "${RUN_PACKAGES[@]}"
    build build -DPIMZEL_TESTS=OFF
    echo "starting pimzel: it covers the whole screen, and Alt+F4 ends it"
    exec ./build/pimzel
    ;;
test)
    start_log build/setup.log
    install_missing "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    build build -DPIMZEL_TESTS=ON
    run_tests build
    sanitized_tests
    fuzz
    ;;
bench)
    start_log build/setup.log
    install_missing "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    build build -DPIMZEL_TESTS=ON
    cmake --build build --target run-benchmarks
    ;;
package)
    start_log build/setup.log
    install_missing "${RUN_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
    build build -DPIMZEL_TESTS=OFF
    phase "packing the Debian package" cpack --config build/CPackConfig.cmake -B build -G DEB
    deb=$(ls -t build/pimzel_*.deb | head -n1)
    echo "made $deb; install it with: sudo apt-get install ./$deb"
    ;;
*)
    echo "usage: $0 run|test|bench|package" >&2
    exit 2
    ;;
esac
