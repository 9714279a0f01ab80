#!/bin/bash
# The disk copy (CTRL+b) in a real terminal (tmux): the prompts wait for their keys, the copy
# of a game disk to a new image runs to "Continue ? (y/n)", "y" copies again, and the images
# are the same afterwards.
source "$(dirname "$0")/../support/scenario.sh"
source "$(dirname "$0")/../support/tmux_session.sh"
mkdir -p "$TEST_DIR/files"
game=$TEST_DIR/game.hdm
mkfs.fat -F 12 -S 1024 -s 1 -f 2 -r 192 -R 1 -M 0xFE -g 2/8 -D 0 -C "$game" 1232 > /dev/null
head -c 500000 /dev/urandom > "$TEST_DIR/files/data.bin"
MTOOLS_SKIP_CHECK=1 mcopy -i "$game" "$TEST_DIR/files/data.bin" ::DATA.BIN
cd "$TEST_DIR/files"
tmux_session quen "env -i PATH=$PATH TERM=tmux-256color '$QUEN' --drive A=$TEST_DIR/files --drive B=$game --drive C=new:$TEST_DIR/copy.hdm"

wait_for 'QUEN Ver 4.30' "start-up screen"
tmux send-keys -t $session C-b
wait_for 'From Drive > B' "the source prompt"
tmux send-keys -t $session Enter
wait_for 'To Drive > C' "the destination prompt"
tmux send-keys -t $session Enter
wait_for 'If ready, Hit Any Key !' "the copy waits for the disks"
[ ! -e "$TEST_DIR/copy.hdm" ] || fail "nothing is copied before the key"
tmux send-keys -t $session Space
wait_for 'Continue \? \(y/n\)' "the copy ends with the question"
wait_for '1\.25MB Disk Copy From B To C' "the format found"
cmp -s "$game" "$TEST_DIR/copy.hdm" || fail "the new image is the game disk"
rm "$TEST_DIR/copy.hdm"
tmux send-keys -t $session y
# The question stays on the screen until the next copy's progress is drawn; the image taking
# its name marks that copy's end.
wait_until 20 test -e "$TEST_DIR/copy.hdm" || fail "y copies again: no new image"
wait_for 'Continue \? \(y/n\)' "y copies again"
cmp -s "$game" "$TEST_DIR/copy.hdm" || fail "the second copy makes the image again"
tmux send-keys -t $session n
wait_for '2HD/1\.44' "the drive rows after the command"
finish
