#!/bin/bash
# Extract and Unpack of a hostile ARJ archive in a real terminal (tmux): the member "-x" is
# extracted alone into A:\OUT, and the unpack of an archive holding "..\..\EVIL" (on which
# arj itself spins for ever) ends with the pause, everything inside the destination.
source "$(dirname "$0")/../support/scenario.sh"
source "$(dirname "$0")/../support/tmux_session.sh"
hostile=$(dirname "$0")/../support/hostile_archives.py
drive=$TEST_DIR/drive/work
mkdir -p "$drive"
python3 -W ignore "$hostile" arj "$drive/H.ARJ" '-x=DASH-X' '*=STAR' '\x95\x5c\x8e\xa6.txt=HYOJI' '..\\..\\EVIL=UP'
cd "$drive"
tmux_session extract "env -i PATH=$PATH TERM=tmux-256color HOME=$TEST_DIR bash --norc --noprofile"

tmux send-keys -t $session "'$QUEN' --drive 'A=$TEST_DIR/drive' '$drive/H.ARJ'" Enter
wait_for 'File:  H       \.ARJ' "the cursor starts on the archive"
tmux send-keys -t $session C-F6
wait_for '^  -x ' "CTRL+F6 lists the archive's root, -x first"
tmux send-keys -t $session e
wait_for '\[Extract\] Input Drive >' "Extract asks for the destination"
tmux send-keys -t $session 'A:\WORK\OUT' Enter
wait_for '\[Extract\] from H\.ARJ to A:\\WORK\\OUT  OK' "and confirms it"
tmux send-keys -t $session Enter
wait_for 'Delete +Extrct +Type +Quit' "the level comes back"
wait_until 5 test -f "$drive/out/-x" || fail "-x is extracted into OUT"
[ "$(ls -A "$drive/out" 2>/dev/null | tr '\n' ' ')" = "-x " ] || fail "-x alone: $(ls -A "$drive/out")"

tmux send-keys -t $session Escape
wait_for 'TEXT +Docmnt' "ESC leaves the archive: the list's labels"
tmux send-keys -t $session u
wait_for 'By ARJ \[Unpack\] Input Drive >' "the unpack asks for the destination"
tmux send-keys -t $session 'A:\WORK\ALL' Enter
wait_for '\[Unpack\] to A:\\WORK\\ALL  OK' "and confirms it"
tmux send-keys -t $session Enter
wait_for 'Hit Any Key !' "the unpack ends and waits for a key"
[ "$(cat "$drive/all/-x" 2>/dev/null)" = DASH-X ] || fail "-x is unpacked"
[ "$(cat "$drive/all/表示.txt" 2>/dev/null)" = HYOJI ] || fail "表示.txt is unpacked under its UTF-8 name"
stray=$(find "$TEST_DIR" -name EVIL -not -path "$drive/all/*")
[ -z "$stray" ] || fail "..\\..\\EVIL lands outside the destination: $stray"
tmux send-keys -t $session x
wait_for 'File:  H       \.ARJ' "a key brings the list back"
tmux send-keys -t $session Escape
wait_for 'Quit Quen   OK' "the quit question"
tmux send-keys -t $session Enter
finish
