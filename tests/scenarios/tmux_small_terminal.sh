#!/bin/bash
# A terminal smaller than the screen: the notice is shown and keys do nothing until the
# screen fits again (a delete typed meanwhile deletes nothing). An 80x24 terminal gets the
# 20-line screen; one of fewer than 20 rows is told of --lines 20.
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
pane | matches 'Delete' && fail "no delete question was asked"

tmux send-keys -t $session Escape
wait_for 'Quit Quen   OK' "keys work again once the screen fits"
tmux send-keys -t $session Enter

# 80x24: the 20-line screen, its label row on the last but four rows.
tmux_session short "env -i PATH=$PATH TERM=tmux-256color '$QUEN'" 80 24
wait_for '^  KEEP +\.TXT' "80x24: the directory is listed"
pane | matches 'QUEN needs' && fail "80x24 shows the list, not the notice"
label_row=$(pane | grep -n 'Docmnt' | cut -d: -f1)
[ "$label_row" = 20 ] || fail "80x24: the label row is row 20 of the 20-line screen, not ${label_row:-none}"
tmux send-keys -t $session DOWN
wait_for 'File:  KEEP +\.TXT' "80x24: keys work"
tmux send-keys -t $session Escape
wait_for 'Quit Quen   OK' "80x24: ESC asks to quit"
tmux send-keys -t $session Enter

# --lines 25 asked for in 80x24, and 80x18 with no --lines: the notice names --lines 20.
tmux_session asked "env -i PATH=$PATH TERM=tmux-256color '$QUEN' --lines 25" 80 24
wait_for 'QUEN needs a terminal of 80x25, or 80x20 with --lines 20 \(this one is 80x24\)' "--lines 25 in 80x24"
tmux_session tiny "env -i PATH=$PATH TERM=tmux-256color '$QUEN'" 80 18
wait_for 'QUEN needs a terminal of 80x25, or 80x20 with --lines 20 \(this one is 80x18\)' "80x18: --lines named"
finish
