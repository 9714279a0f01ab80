#!/bin/bash
# Long work in a real terminal (tmux), on drives that take writes at 2 MB a second
# (--write-rate): the line a command draws is on the terminal while its file is copied, the
# progress figure follows it, and ESC stops the work in the middle of the file with
# "User Break" and nothing of it left, for a copy, a copy onto a file, a move, a directory copy
# (whose "is Made." notice shows) and a split; a short directory copy shows both its notices. How soon ESC stops is measured by
# bench/terminal_walks.sh, not here.
source "$(dirname "$0")/../support/scenario.sh"
source "$(dirname "$0")/../support/tmux_session.sh"
src=$TEST_DIR/src
mkdir -p "$src/tree" "$src/zsmall" "$TEST_DIR/dst"
echo small > "$src/zsmall/small.txt"
# 4 MB: two seconds of writing.
head -c 4000000 /dev/urandom > "$src/big.bin"
cp "$src/big.bin" "$src/tree/big.bin"
cp "$src/big.bin" "$TEST_DIR/big.orig"
FIGURE='[0-9]+%  [0-9.]+[KM]/3\.8M'

left_in() { ls -A "$1" | tr '\n' ' '; }

# start NAME: QUEN on the source as A: and the target as B:, the cursor on the row of $2.
start() {
    tmux_session "$1" "cd '$src' && '$QUEN' --write-rate 2000000 --drive 'A=$src' --drive 'B=$TEST_DIR/dst' '$src'"
    wait_for '^  BIG +\.BIN' "$1: the list"
}

# stop_at_figure NAME LINE: the command's line on the screen during the work, then the figure
# after it, then ESC, "User Break", and the end of the command. Whether the file was left
# unfinished is told by what is on the disk afterwards.
stop_at_figure() {
    wait_for "$2" "$1: the command's line during the work"
    wait_for "$2  $FIGURE" "$1: the progress figure after it"
    tmux send-keys -t "$session" Escape
    wait_for 'User Break' "$1: ESC stops the work"
    tmux send-keys -t "$session" Enter
    # The command ends with a pause that drops keys; the bottom rule is drawn again after it.
    for _ in $(seq 200); do
        pane | matches 'bytes Free' || return 0
        sleep 0.1
    done
    fail "$1: the command never ended"
}

# ---- a copy, stopped ----
start copy
tmux send-keys -t "$session" Down Down c
wait_for '\[Copy\] Input Drive, Path >' "the copy prompt"
tmux send-keys -t "$session" 'B:\' Enter
wait_for 'OK \(y/n\)' "the question"
tmux send-keys -t "$session" Enter
stop_at_figure copy 'Copying BIG\.BIN to B:\\'
[ -z "$(left_in "$TEST_DIR/dst")" ] || fail "a stopped copy leaves nothing: $(left_in "$TEST_DIR/dst")"

# ---- onto an existing file, stopped ----
printf 'the old file' > "$TEST_DIR/dst/big.bin"
touch -d 2001-01-01 "$TEST_DIR/dst/big.bin"
tmux send-keys -t "$session" c
wait_for '\[Copy\] Input Drive, Path >' "the second copy prompt"
tmux send-keys -t "$session" 'B:\' Enter
wait_for 'OK \(y/n\)' "the second question"
tmux send-keys -t "$session" Enter
wait_for 'Choose File Copy Condition' "the same-name menu"
tmux send-keys -t "$session" Enter
stop_at_figure overwrite 'Copying BIG\.BIN to B:\\'
[ "$(left_in "$TEST_DIR/dst")" = "big.bin " ] || fail "a stopped overwrite leaves no temporary file: $(left_in "$TEST_DIR/dst")"
[ "$(cat "$TEST_DIR/dst/big.bin")" = "the old file" ] || fail "a stopped overwrite leaves the old file"
rm "$TEST_DIR/dst/big.bin"

# ---- a move, stopped ----
tmux send-keys -t "$session" v
wait_for '\[Move\] Input Drive, Path >' "the move prompt"
tmux send-keys -t "$session" 'B:\' Enter
wait_for 'OK \(y/n\)' "the move question"
tmux send-keys -t "$session" Enter
stop_at_figure move 'Copying BIG\.BIN to B:\\'
[ -z "$(left_in "$TEST_DIR/dst")" ] || fail "a stopped move leaves nothing at the target: $(left_in "$TEST_DIR/dst")"
cmp -s "$src/big.bin" "$TEST_DIR/big.orig" || fail "a stopped move keeps its source"

# ---- a directory copy, stopped ----
tmux send-keys -t "$session" Down c
wait_for '\[Dircopy\] Input Drive, Path >' "the directory copy prompt"
tmux send-keys -t "$session" 'B:\NEW' Enter
wait_for 'OK \(y/n\)' "the directory copy question"
tmux send-keys -t "$session" Enter
wait_for 'Directory B:\\NEW is Made\.' "the directory copy's notice"
stop_at_figure dircopy 'Copying BIG\.BIN to B:\\NEW\\'
[ -z "$(left_in "$TEST_DIR/dst/new")" ] || fail "a stopped directory copy leaves no part of the file: $(left_in "$TEST_DIR/dst/new")"

# ---- a split, stopped ----
tmux send-keys -t "$session" Up k
wait_for 'File Catenate or Split' "the catenate and split menu"
tmux send-keys -t "$session" Down Down Down Enter
wait_for 'To Drive, Path >' "the split prompt"
tmux send-keys -t "$session" 'B:\' Enter
wait_for 'OK \(y/n\)' "the split question"
tmux send-keys -t "$session" Enter
wait_for 'Input desired Number' "the number box"
tmux send-keys -t "$session" BSpace BSpace BSpace 1000 Enter
stop_at_figure split 'Making split file B:\\BIG\.000'
[ "$(left_in "$TEST_DIR/dst")" = "new " ] || fail "a stopped split leaves no piece: $(left_in "$TEST_DIR/dst")"

# ---- the notices of a short directory copy, each shown for 20 frames ----
tmux send-keys -t "$session" Down Down c
wait_for '\[Dircopy\] Input Drive, Path >' "the second directory copy prompt"
tmux send-keys -t "$session" 'B:\SMALL' Enter
wait_for 'OK \(y/n\)' "the second directory copy question"
tmux send-keys -t "$session" Enter
wait_for 'Directory B:\\SMALL is Made\.' "the notice of the directory made"
wait_for 'Directory Copy Success' "the notice of the end"
[ "$(cat "$TEST_DIR/dst/small/small.txt")" = small ] || fail "the short directory copy is done"

finish
