#!/usr/bin/env bash
# SkipReasons.sh on a log of a ctest run written here: it names each skipped test with its
# reason, cuts a long one short, and fails where a skip gives none.
set -euo pipefail
readonly SCRIPT=$(dirname "$0")/SkipReasons.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# log TEST-OUTPUT-AND-VERDICT...: a build whose last run's log holds these tests, one per
# argument, each its output and then its verdict line as ctest writes it.
log() {
    mkdir -p "$scratch/build/Testing/Temporary"
    local number=0 test
    for test in "$@"; do
        number=$((number + 1))
        printf '%s\n' "$number/$# Testing: T$number" "$number/$# Test: T$number" "Output:" \
            "----------------------------------------------------------" "${test%|*}" \
            "<end of output>" "Test Pass Reason:" "${test#*|}"
    done >"$scratch/build/Testing/Temporary/LastTest.log"
}
readonly SKIPPED='Skip regular expression found in output. Regex=[\[  SKIPPED \]]'
skip() { printf '[ RUN      ] T\nT.cpp:1: Skipped\n%s\n[  SKIPPED ] T (0 ms)|%s' "$1" "$SKIPPED"; }

log "$(skip 'needs weston')" "[       OK ] T (3 ms)|Test Passed." "$(skip "$(printf 'line one\nline two')")"
out=$("$SCRIPT" "$scratch/build") || fail "it failed on skips that all give a reason: $out"
expected=$(printf '\nWhy the skipped tests were skipped:\n\tT1: needs weston\n\tT3: line one line two')
[ "$out" = "$expected" ] || fail "it said: $out"

log "$(skip "$(printf 'x%.0s' {1..400})")"
out=$("$SCRIPT" "$scratch/build")
[[ $out == *"T1: $(printf 'x%.0s' {1..300})…" ]] || fail "a long reason was not cut at 300: $out"

log "[       OK ] T (3 ms)|Test Passed."
out=$("$SCRIPT" "$scratch/build") && [ -z "$out" ] || fail "without skips it said: $out"

log "$(skip '')"
! out=$("$SCRIPT" "$scratch/build") || fail "a skip without a reason passed: $out"
[[ $out == *"T1: no reason given"* ]] || fail "a skip without a reason said: $out"
echo "skip reasons are told, and a skip without one fails"
