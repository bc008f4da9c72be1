#!/usr/bin/env bash
# Says why each test of ctest's last run in a build was skipped: ctest itself lists a skipped
# test as "Skipped" and no more, even with --output-on-failure, and shows nothing that a command
# it runs after the tests prints. Run after ctest (build.sh does). The reason is what GTEST_SKIP()
# was given, from the test's output in the run's log; a skip that gives none fails, so that none
# is left unexplained.
#   SkipReasons.sh <build dir>
set -euo pipefail
log=$(ls -t "$1"/Testing/Temporary/LastTest*.log 2>/dev/null | head -n1) || true
[ -n "$log" ] || exit 0
# A test's part of the log runs from "N/M Test: NAME" to its pass reason; gtest writes a skip as
# "FILE:LINE: Skipped", the reason's lines, then "[  SKIPPED ] NAME (T ms)".
awk '
    /^[0-9]+\/[0-9]+ Test: / { name = substr($0, index($0, ": ") + 2); reason = ""; inside = cut = 0 }
    /: Skipped$/ { inside = 1; next }
    /^\[  SKIPPED \] .* \([0-9]+ ms\)$/ { inside = 0 }
    # A long reason, such as the log of a server, is cut short: the log of the run has it whole.
    inside && NF && length(reason) < 300 { reason = reason (reason == "" ? "" : " ") $0 }
    inside && length(reason) >= 300 && !cut { reason = substr(reason, 1, 300) "…"; cut = 1 }
    /^Skip regular expression found in output/ {
        if (!header++)
            print "\nWhy the skipped tests were skipped:"
        if (reason == "") {
            print "\t" name ": no reason given (GTEST_SKIP() << \"why\")"
            unexplained = 1
        } else {
            print "\t" name ": " reason
        }
    }
    END { exit unexplained }
' "$log"
