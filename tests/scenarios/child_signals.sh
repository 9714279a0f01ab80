#!/bin/bash
# A terminating signal sent to QUEN while a child program runs ends the child's whole process
# group first (SIGKILL after a short grace when it will not go), then QUEN by that signal.
source "$(dirname "$0")/../support/scenario.sh"
set -m   # QUEN in a job of its own, so that SIGINT is not ignored there as in a background command
dir=$TEST_DIR/files
mkdir -p "$dir"

# signal_while_child_runs SIGNAL [COMMANDS]: H runs COMMANDS (if any), then a sleep whose
# duration no other process has; SIGNAL goes to QUEN once the sleep runs. QUEN must end by
# SIGNAL, and the child's shell and its sleep with it.
signal_while_child_runs() {
    local signal=$1 seconds="40.$$$RANDOM"
    local line="${2:-}sleep $seconds"
    (cd "$dir" && exec "$QUEN" --headless --drive "A=$dir" --child-log "$TEST_DIR/child" \
        --keys "h \"$line\" RET x" > "$TEST_DIR/out") &
    local quen=$!
    wait_until 10 running sleep "$seconds" || { fail "$signal: the child never started"; kill -KILL $quen; return; }
    kill -"$signal" $quen
    local status=0
    wait $quen 2> /dev/null || status=$?
    [ "$status" -eq $((128 + $(kill -l "$signal"))) ] || fail "$signal: QUEN ended with $status, not by the signal"
    wait_until 2 gone sleep "$seconds" || fail "$signal: the child's sleep outlived QUEN"
    wait_until 2 gone /bin/sh -c "$line" || fail "$signal: the child's shell outlived QUEN"
}

signal_while_child_runs TERM
signal_while_child_runs HUP
signal_while_child_runs INT

# A child that ignores SIGTERM is killed after the grace period.
start=$SECONDS
signal_while_child_runs TERM "trap '' TERM; "
[ $((SECONDS - start)) -lt 10 ] || fail "the stubborn child kept QUEN for $((SECONDS - start)) s"

finish
