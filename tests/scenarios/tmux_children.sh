#!/bin/bash
# Child programs in a real terminal (tmux): the terminal's interrupt and stop keys reach the
# child, the shell's job control stops and continues QUEN with it, a terminating signal ends
# the child and leaves the terminal as it was, and a program that is not found leaves its
# message on the screen with the pause.
source "$(dirname "$0")/../support/scenario.sh"
source "$(dirname "$0")/../support/tmux_session.sh"
mkdir -p "$TEST_DIR/bin" "$TEST_DIR/files"
echo hello > "$TEST_DIR/files/a.txt"
cd "$TEST_DIR/files"
# The viewer adapter miel hands over to $PAGER, which names no program here.
tmux_session children "env -i PATH=$TEST_DIR/bin:$PATH PAGER=$TEST_DIR/bin/miel TERM=tmux-256color HOME=$TEST_DIR PS1='shell> ' bash --norc --noprofile"
wait_for '^shell>' "the shell starts"
tmux send-keys -t $session "stty -g > '$TEST_DIR/modes-before'; '$QUEN'" Enter
wait_for '^  A +\.TXT +6 ' "the directory is listed"

# run_sleep SECONDS: H runs a sleep of SECONDS, and it runs.
run_sleep() {
    tmux send-keys -t $session h
    wait_for '\[Dos Command\] >' "H asks for a command"
    tmux send-keys -t $session "sleep $1" Enter
    wait_until 10 running sleep "$1" || fail "the sleep $1 never ran"
}
long=$((300 + $$ % 100)).$RANDOM   # a duration that no other process has

# Ctrl+C ends the child alone; QUEN shows its pause.
run_sleep "$long"
tmux send-keys -t $session C-c
wait_for 'Hit Any Key !' "after Ctrl+C QUEN waits for a key"
wait_until 2 gone sleep "$long" || fail "Ctrl+C did not reach the child"
tmux send-keys -t $session x
wait_for 'QUEN Ver 4.30' "the list comes back after the child's Ctrl+C"

# Ctrl+Z stops the child and QUEN with it; fg continues both.
run_sleep "$long"
tmux send-keys -t $session C-z
wait_for 'Stopped' "Ctrl+Z gives the terminal back to the shell"
stopped sleep "$long" || fail "the child is stopped with QUEN"
tmux send-keys -t $session "fg" Enter
wait_until 5 eval '! stopped sleep "$long"' || fail "fg continues the child"
tmux send-keys -t $session C-c
wait_for 'Hit Any Key !' "the continued child takes Ctrl+C"
tmux send-keys -t $session x
wait_for 'QUEN Ver 4.30' "the list comes back after fg"

# T with no viewer installed: the shell's message stays, with the pause.
tmux send-keys -t $session Down t
wait_for 'miel: not found' "the viewer's not-found message is shown"
wait_for 'Hit Any Key !' "and stays until a key"
tmux send-keys -t $session x
wait_for 'QUEN Ver 4.30' "the list comes back after the failed viewer"

# SIGTERM to QUEN while the child runs: the child goes, QUEN goes, the terminal is as before.
run_sleep "$long"
quen=$(pid_of "$QUEN") || fail "QUEN's process is found"
kill -TERM "$quen"
wait_for 'Terminated' "the shell has the terminal after SIGTERM"
wait_until 3 gone sleep "$long" || fail "the child outlived QUEN"
tmux send-keys -t $session "stty -g > '$TEST_DIR/modes-after'" Enter
wait_until 5 test -s "$TEST_DIR/modes-after" || fail "the shell runs commands after SIGTERM"
cmp -s "$TEST_DIR/modes-before" "$TEST_DIR/modes-after" || fail "the terminal modes are not restored"
finish
