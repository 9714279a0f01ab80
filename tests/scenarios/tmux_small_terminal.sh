#!/bin/bash
# A terminal smaller than the screen: the notice is shown and keys do nothing until the
# screen fits again (a delete typed meanwhile deletes nothing).
source "$(dirname "$0")/../support/scenario.sh"
source "$(dirname "$0")/../support/tmux_session.sh"
mkdir -p "$TEST_DIR/files"
echo keep > "$TEST_DIR/files/keep.txt"
cd "$TEST_DIR/files"
tmux_session quen "env -i PATH=$PATH TERM=tmux-256color '$QUEN'"
wait_for '^  KEEP +\.TXT' "the directory is listed"
tmux send-keys -t $session DOWN
wait_for 'File:  KEEP +\.TXT' "the cursor is on the file"

tmux resize-window -t $session -x 60 -y 20
wait_for 'QUEN needs' "the notice of a too small terminal"
tmux send-keys -t $session d
sleep 0.3
tmux send-keys -t $session Enter
sleep 0.3
tmux send-keys -t $session y
sleep 0.5
tmux resize-window -t $session -x 100 -y 30
wait_for '^  KEEP +\.TXT' "the list comes back"
[ -f "$TEST_DIR/files/keep.txt" ] || fail "keys typed while the notice was up deleted the file"
pane | grep -q 'Delete' && fail "no delete question was asked"

tmux send-keys -t $session Escape
wait_for 'Quit Quen   OK' "keys work again once the screen fits"
tmux send-keys -t $session Enter
finish
