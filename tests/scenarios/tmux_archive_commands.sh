#!/bin/bash
# An archive command in a real terminal (tmux): eight marked files frozen with PKZIP (DEL
# twice), the archiver's output on the terminal, cleared for it, under "Hit Any Key !" until
# a key, then the list again with the archive; the archive unpacked into a new directory and
# listed the same way.
source "$(dirname "$0")/../support/scenario.sh"
source "$(dirname "$0")/../support/tmux_session.sh"
files=$TEST_DIR/files
mkdir -p "$files"
for i in 1 2 3 4 5 6 7 8; do head -c $((i * 1000)) /dev/urandom > "$files/f$i.bin"; done
cd "$files"
tmux_session archives "env -i PATH=$PATH TERM=tmux-256color HOME=$TEST_DIR bash --norc --noprofile"

tmux send-keys -t $session "'$QUEN' --drive A=$files" Enter
wait_for '^  F8      \.BIN +8,000 ' "the files are listed"
tmux send-keys -t $session DC DC
wait_for 'ARCHIVER = PKZIP' "DEL twice: PKZIP"
tmux send-keys -t $session '*'
wait_for 'Marked Files: +8' "the eight files marked"
tmux send-keys -t $session f
wait_for 'By PKZIP \[Freeze File\] Input Drive, File Name >' "the freeze asks for the archive"
tmux send-keys -t $session PACK Enter
wait_for '\[Freeze File\] to A:\\PACK\.ZIP  OK \(y/n\) \? Y' "and confirms it"
tmux send-keys -t $session Enter
wait_for '^ *adding: f8\.bin' "zip writes on the terminal"
wait_for '^Hit Any Key !' "then QUEN waits for a key"
pane | matches '^ *adding: f1\.bin' || fail "the first batch's output stays on the screen"
pane | matches -- "--drive A=" && fail "the archiver's output starts on an empty screen, not under the shell's lines"
[ "$(unzip -Z1 "$files/pack.zip" 2>/dev/null | sort | tr '\n' ' ')" = "f1.bin f2.bin f3.bin f4.bin f5.bin f6.bin f7.bin f8.bin " ] ||
    fail "PACK.ZIP holds the eight files"
unzip -tq "$files/pack.zip" > /dev/null || fail "PACK.ZIP tests whole"
sleep 1
pane | matches '^Hit Any Key !' || fail "the pause lasts until a key"
tmux send-keys -t $session x
wait_for '^  PACK    \.ZIP ' "a key brings the list back, with the archive"
wait_for 'Marked Files: +0' "the marks are gone after the freeze"

# Unpack PACK.ZIP, nine rows below the drive row where the cursor stayed, into A:\OUT.
tmux send-keys -t $session Down Down Down Down Down Down Down Down Down
wait_for 'File:  PACK    \.ZIP' "the cursor on the archive"
tmux send-keys -t $session u
wait_for 'By PKUNZIP \[Unpack\] Input Drive >' "the unpack asks for the destination"
tmux send-keys -t $session 'A:\OUT' Enter
wait_for '\[Unpack\] to A:\\OUT  OK \(y/n\) \? Y' "and confirms it"
tmux send-keys -t $session Enter
wait_for 'inflating: .*f8\.bin|extracting: .*f8\.bin' "unzip writes on the terminal"
wait_for '^Hit Any Key !' "then QUEN waits for a key"
for i in 1 2 3 4 5 6 7 8; do
    cmp -s "$files/f$i.bin" "$files/out/f$i.bin" || fail "OUT\\F$i.BIN unpacked whole"
done
tmux send-keys -t $session x
wait_for '^  OUT +< dir >' "the list again, with OUT"

# List it (CTRL+f·4, the cursor still on it): unzip's listing under the pause.
wait_for 'File:  PACK    \.ZIP' "the cursor stays on the archive"
tmux send-keys -t $session C-F4
wait_for ' f8\.bin$' "the listing on the terminal"
wait_for '^Hit Any Key !' "then QUEN waits for a key"
tmux send-keys -t $session x
wait_for '^  PACK    \.ZIP ' "the list again"
tmux send-keys -t $session Escape
wait_for 'Quit Quen   OK' "the quit question"
tmux send-keys -t $session Enter
wait_for '^bash' "back at the shell"
finish
