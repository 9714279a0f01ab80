#!/bin/bash
# Copies stopped from outside, in real processes: SIGTERM while an existing file is being
# replaced, headless and in a real terminal (tmux), and the file-size limit (ulimit -f). None
# leaves a temporary file, and the old target stays as it was.
source "$(dirname "$0")/../support/scenario.sh"
source "$(dirname "$0")/../support/tmux_session.sh"
a=$TEST_DIR/a
b=$TEST_DIR/b
out=$TEST_DIR/out
mkdir -p "$a" "$b"
# The cursor file copied to B:, over the file of the same name there (Overwrite Copy).
OVERWRITE='DOWN DOWN c "B:" RET RET WAIT:1 DOWN DOWN RET WAIT:5 SCREEN'
left_in_b() { ls -A "$b" | tr '\n' ' '; }

# The copy is under way once process $1 has a file of B: open.
wait_until_writing() {
    for _ in $(seq 500); do
        ls -l "/proc/$1/fd" 2> /dev/null | matches -- "-> $b/" && return 0
        sleep 0.02
    done
    fail "the copy got under way"
}

# ---- SIGTERM ----
# The source is a FIFO that gives nothing yet, so the copy waits in its first read.
head -c 300000 /dev/urandom > "$TEST_DIR/old.bin"
cp "$TEST_DIR/old.bin" "$b/big.bin"
mkfifo "$a/big.bin"
exec 3<> "$a/big.bin"
"$QUEN" --headless --drive "A=$a" --drive "B=$b" --keys "$OVERWRITE" "$a" > "$out" 2>&1 &
quen=$!
wait_until_writing "$quen"
kill -TERM "$quen"
status=0
wait "$quen" || status=$?
[ "$status" = 143 ] || fail "SIGTERM ends the program (status $status)"
[ "$(left_in_b)" = "big.bin " ] || fail "a stopped overwrite leaves no temporary file: $(left_in_b)"
cmp -s "$b/big.bin" "$TEST_DIR/old.bin" || fail "a stopped overwrite leaves the old target"

# The same in a real terminal.
tmux_session quen "'$QUEN' --drive 'A=$a' --drive 'B=$b' '$a'; echo exit=\$?; sleep 30"
wait_for '^  BIG +\.BIN' "the list is shown"
tmux send-keys -t "$session" Down Down c
wait_for '\[Copy\] Input Drive, Path >' "the copy prompt"
tmux send-keys -t "$session" B: Enter
wait_for 'to B:' "the question"
tmux send-keys -t "$session" Enter
wait_for 'Choose File Copy Condition' "the same-name menu"
tmux send-keys -t "$session" Down Down Enter
quen=$(pgrep -f "^$QUEN --drive")
wait_until_writing "$quen"
kill -TERM "$quen"
wait_for '^exit=143' "SIGTERM ends the program in a terminal"
[ "$(left_in_b)" = "big.bin " ] || fail "a stopped overwrite in a terminal leaves no temporary file: $(left_in_b)"
cmp -s "$b/big.bin" "$TEST_DIR/old.bin" || fail "a stopped overwrite in a terminal leaves the old target"
exec 3>&-
rm "$a/big.bin"

# ---- the file-size limit ----
# 100 KiB may be written to any one file: a write past it stops short, as on a full disk.
head -c 1000000 /dev/urandom > "$a/big.bin"
run_limited() {
    status=0
    (ulimit -f 100 && exec "$QUEN" --headless --drive "A=$a" --drive "B=$b" --keys "$1" "$a") > "$out" 2>&1 || status=$?
}
run_limited "$OVERWRITE"
[ "$status" = 0 ] || fail "the file-size limit does not end the program (status $status)"
screen 1 "$out" | matches 'Disk Full' || fail "an overwrite past the file-size limit is Disk Full"
[ "$(left_in_b)" = "big.bin " ] || fail "the limited overwrite leaves no temporary file: $(left_in_b)"
cmp -s "$b/big.bin" "$TEST_DIR/old.bin" || fail "the limited overwrite leaves the old target"

rm "$b/big.bin"
run_limited 'DOWN DOWN c "B:" RET RET WAIT:5 SCREEN'
[ "$status" = 0 ] || fail "the file-size limit does not end a new copy (status $status)"
screen 1 "$out" | matches 'Disk Full' || fail "a new copy past the file-size limit is Disk Full"
[ -z "$(left_in_b)" ] || fail "the limited new copy leaves nothing: $(left_in_b)"

finish
