#!/bin/bash
# A directory deeper than a DOS path in a real terminal (tmux): RETURN makes it a drive of its
# own, listed at once; BS at that drive's root goes back to its parent, the cursor on it.
source "$(dirname "$0")/../support/scenario.sh"
source "$(dirname "$0")/../support/tmux_session.sh"
deep=$TEST_DIR/deep
# 62 characters after A:\ down to LEVEL007; SERVICE1 below it would make 71.
level7=$deep/level001/level002/level003/level004/level005/level006/level007
mkdir -p "$level7/service1/impl"
cd "$level7"
tmux_session deep "env -i PATH=$PATH TERM=tmux-256color HOME=$TEST_DIR '$QUEN' --drive A=$deep"
wait_for 'Path = A:\\\.\.\.\\.*LEVEL007 ' "started in LEVEL007"
tmux send-keys -t $session Down
wait_for 'File:  SERVICE1 ' "the cursor on SERVICE1"
tmux send-keys -t $session Enter
wait_for 'Path = B:\\ ' "RETURN on SERVICE1 makes it drive B:"
wait_for '^  IMPL +< dir >' "B: lists SERVICE1's directory"
tmux send-keys -t $session BSpace
wait_for 'File:  SERVICE1 ' "BS at B:\\ goes back to LEVEL007, the cursor on SERVICE1"
pane | matches 'Path = A:\\\.\.\.\\.*LEVEL007 ' || fail "the path line shows LEVEL007 again"
pane | matches -E '^  B: ' && fail "B: is given back"
tmux send-keys -t $session Escape
wait_for 'Quit Quen   OK' "ESC asks to quit"
tmux send-keys -t $session Enter
finish
