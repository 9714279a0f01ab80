# A tmux server of its own for a scenario: tmux_session NAME COMMAND [COLUMNS ROWS] starts a
# session of that size (100x30 unless given) running COMMAND; `pane` prints it and `wait_for REGEX DESCRIPTION` polls it until a line
# matches (at most 20 s). The server goes with the test directory. Source after scenario.sh.
command -v tmux >/dev/null || { fail "tmux is not installed"; finish; }

export TMUX_TMPDIR=$TEST_DIR
trap 'tmux kill-server 2>/dev/null; sleep 0.3; rm -rf "$TEST_DIR"' EXIT

tmux_session() {
    session=$1
    tmux -f /dev/null new-session -d -s "$session" -x "${3:-100}" -y "${4:-30}" "$2"
}

pane() { tmux capture-pane -t "$session" -p; }

wait_for() {
    for _ in $(seq 200); do
        pane | matches -E -- "$1" && return 0
        sleep 0.1
    done
    fail "$2: the pane never showed '$1'"
    pane | sed 's/^/    /' >&2
    return 1
}
