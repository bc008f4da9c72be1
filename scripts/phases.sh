# The long steps of a script, each told in one line, their whole output kept in one log; sourced by
# the scripts that install or build.
#   start_log FILE        empties FILE, the log of every phase after it, and names it once
#   phase TEXT COMMAND... says TEXT, runs COMMAND with its output in the log; where it fails, shows
#                         the log's last lines (in CI, where nobody can open the log, all of it)
#                         and returns its status

PHASE_LOG=

start_log() {
    PHASE_LOG=$1
    mkdir -p "$(dirname "$PHASE_LOG")"
    : >"$PHASE_LOG"
    echo "The full output goes to $PHASE_LOG"
}

phase() {
    local text=$1
    shift
    echo "$text…"
    echo "=== $text: $*" >>"$PHASE_LOG"
    local status=0
    "$@" >>"$PHASE_LOG" 2>&1 </dev/null || status=$?
    [ "$status" -eq 0 ] && return
    if [ -n "${CI:-}" ]; then
        echo "failed (status $status); the whole log, $PHASE_LOG:" >&2
        cat "$PHASE_LOG" >&2
    else
        echo "failed (status $status); the last lines of $PHASE_LOG:" >&2
        tail -n 40 "$PHASE_LOG" >&2
    fi
    return "$status"
}
