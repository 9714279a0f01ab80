#!/bin/bash
# Commands that walk many files in a real terminal (tmux), where the ESC check between files
# reads the terminal: a copy of 1,000 marked files completes, ESC typed during one stops it
# with "User Break", and the directory tree of a drive with many files is built and shown.
# How fast they run is measured by bench/terminal_walks.sh, not here.
source "$(dirname "$0")/../support/scenario.sh"
source "$(dirname "$0")/../support/tmux_session.sh"
src=$TEST_DIR/src
mkdir -p "$src" "$TEST_DIR/tree"
for i in $(seq -w 1 1000); do printf '%0100d' "$((10#$i))" > "$src/f$i.dat"; done
for d in $(seq -w 1 20); do
    mkdir "$TEST_DIR/tree/dir$d"
    for f in $(seq -w 1 50); do : > "$TEST_DIR/tree/dir$d/file$f.txt"; done
done

file_count() { find "$1" -type f | wc -l; }

# start NAME DIR DRIVES...: QUEN in DIR, with the list on the screen.
start() {
    local name=$1 dir=$2
    shift 2
    tmux_session "$name" "cd '$dir' && '$QUEN' $* '$dir'"
    wait_for 'Marked Files' "$name: the list"
}

# ---- a copy of every file ----
mkdir "$TEST_DIR/dst"
start copy "$src" --drive "A=$src" --drive "B=$TEST_DIR/dst"
tmux send-keys -t $session Home
wait_for 'Marked Files:1,000' "HOME/CLR marks the 1,000 files"
tmux send-keys -t $session c 'B:\' Enter
wait_for 'OK \(y/n\)' "the copy asks"
tmux send-keys -t $session Enter
# The copy is over once all 1,000 are there and its screen ("bytes Free") has gone: a file
# is copied under a temporary name where the disk cannot make one without a name, so a count
# alone may take that name for the last copy.
for _ in $(seq 200); do
    [ "$(file_count "$TEST_DIR/dst")" -eq 1000 ] && ! pane | matches 'bytes Free' && break
    sleep 0.1
done
[ "$(file_count "$TEST_DIR/dst")" -eq 1000 ] || fail "1,000 files copied, not $(file_count "$TEST_DIR/dst")"
diff -r "$src" "$TEST_DIR/dst" > /dev/null || fail "the copies hold their sources' bytes"

# ---- ESC during a copy ----
mkdir "$TEST_DIR/stopped"
start stop "$src" --drive "A=$src" --drive "B=$TEST_DIR/stopped"
tmux send-keys -t $session Home c 'B:\' Enter
wait_for 'OK \(y/n\)' "the second copy asks"
# RETURN and ESC in one write: ESC comes as a key once the terminal has had its pause to
# tell it from a key sequence, while the copy is on its way.
tmux send-keys -t $session Enter Escape
wait_for 'User Break' "ESC during the copy stops it"
[ "$(file_count "$TEST_DIR/stopped")" -lt 1000 ] || fail "the copy stopped at ESC, yet all 1,000 files were copied"

# ---- the directory tree ----
start tree "$TEST_DIR/tree" --drive "A=$TEST_DIR/tree"
tmux send-keys -t $session l
wait_for 'Input New Drive' "the change-directory prompt"
tmux send-keys -t $session Tab
wait_for '─ DIR01' "TAB builds and shows the tree"
pane | matches 'Now Making Directory Tree' && fail "the tree is still being built"

finish
