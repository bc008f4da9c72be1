#!/usr/bin/env bash
# Sets up a Debian machine for Pimzel, builds it and runs it or its tests.
#   ./build.sh run     install what is missing, build, start pimzel
#   ./build.sh test    install what is missing, build, run every test (Xvfb ones included)
#   ./build.sh bench   install what is missing, build, run the benchmarks
set -euo pipefail
cd "$(dirname "$0")"

readonly RUN_PACKAGES=(cmake g++ make pkgconf libsdl2-dev libsndfile1-dev libpulse-dev
    libx11-dev libxrandr-dev libxinerama-dev libxft-dev libfontconfig-dev
    libwayland-dev libwayland-bin wayland-protocols libxkbcommon-dev libfreetype-dev
    sound-theme-freedesktop fonts-dejavu-core)
readonly TEST_PACKAGES=(googletest libgtest-dev libgmock-dev libbenchmark-dev
    xvfb libxtst-dev openbox x11-utils x11-xkb-utils weston sway clang libclang-rt-dev
    kwin-wayland plasma-wayland-protocols # a touch screen: kwin and its fake input
    xwayland # X11 clients on the nested weston, for the benchmark of both paths
    dpkg-dev file lintian appstream desktop-file-utils man-db # packing and judging the package
    pulseaudio pulseaudio-utils # a private sound server for the sound tests
    pipewire pipewire-pulse wireplumber dbus-daemon) # and for the sound benchmark

source scripts/packages.sh

build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DPIMZEL_WERROR="${PIMZEL_WERROR:-OFF}" "$@" >/dev/null
    cmake --build "$dir" --parallel "$(nproc)"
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
        ctest --test-dir build-asan --output-on-failure --timeout 300 -j "$(nproc)"
    if compgen -G "$reports/*" >/dev/null; then
        cat "$reports"/*
        echo "sanitizer reports above" >&2
        return 1
    fi
}

# Each fuzz target for a bounded time from its seed corpus (fuzz/corpus/<target>).
fuzz() {
    build build-fuzz -DPIMZEL_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
    ctest --test-dir build-fuzz --output-on-failure --timeout 300 -j "$(nproc)"
}

case "${1:-}" in
run)
    install_missing "${RUN_PACKAGES[@]}"
    build build -DPIMZEL_TESTS=OFF
    exec ./build/pimzel
    ;;
test)
    install_missing "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    build build
    ctest --test-dir build --output-on-failure --timeout 300 -j "$(nproc)"
    sanitized_tests
    fuzz
    ;;
bench)
    install_missing "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    build build
    cmake --build build --target run-benchmarks
    ;;
*)
    echo "usage: $0 run|test|bench" >&2
    exit 2
    ;;
esac
