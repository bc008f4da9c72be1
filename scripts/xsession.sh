# An X server of the script's own for running Pimzel unseen; sourced by the scripts that need one.
#   start_xserver WIDTH HEIGHT   starts Xvfb on a free display and exports DISPLAY
#   start_background COMMAND...  starts a process that ends with the script; sets STARTED_PID
#   wait_for_window              prints the id of Pimzel's window once it is mapped, within 10 s
# Processes end in the reverse order of their start, so the program goes before its X server and
# does not report the lost connection.

SESSION_PIDS=()
end_session() {
    for ((i = ${#SESSION_PIDS[@]} - 1; i >= 0; i--)); do
        kill "${SESSION_PIDS[i]}" 2>/dev/null && wait "${SESSION_PIDS[i]}" 2>/dev/null || true
    done
}

start_background() {
    "$@" &
    STARTED_PID=$!
    SESSION_PIDS+=("$STARTED_PID")
}

start_xserver() {
    local displayfd number
    exec {displayfd}<> <(:)
    # Without -noreset the server resets whenever its last client leaves, and drops a client
    # still connecting then: a window check that ends as the program connects would fail it.
    start_background Xvfb -displayfd "$displayfd" -screen 0 "$1x$2x24" -nolisten tcp -noreset \
        2>/dev/null
    read -r -t 10 -u "$displayfd" number || { echo "Xvfb did not start" >&2; return 1; }
    export DISPLAY=:$number
    # What is started on it goes there, not to the desktop's Wayland compositor.
    unset WAYLAND_DISPLAY
}

wait_for_window() {
    local window
    for _ in $(seq 100); do
        window=$(xwininfo -root -tree | awk '/"Pimzel"/ && !found { print $1; found = 1 }')
        [ -n "$window" ] && echo "$window" && return
        sleep 0.1
    done
    return 1
}
