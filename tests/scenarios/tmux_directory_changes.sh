#!/bin/bash
# The list follows its directory in a real terminal (tmux): files another program adds or
# removes show or go while QUEN waits for a key, the cursor and the marks staying on their
# files; a prompt open meanwhile is left alone. The current directory removed by another
# program takes the list to its nearest existing parent, with "Drive or Path Error".
source "$(dirname "$0")/../support/scenario.sh"
source "$(dirname "$0")/../support/tmux_session.sh"
dir=$TEST_DIR/files
mkdir -p "$dir"
touch "$dir/a.txt" "$dir/b.txt" "$dir/c.txt" "$dir/d.txt" "$dir/e.txt"
tmux_session changes "env -i PATH=$PATH TERM=tmux-256color HOME=$TEST_DIR '$QUEN' --drive A=$dir A:\\"
wait_for '^  E +\.TXT' "the directory is listed"
tmux send-keys -t $session s
wait_for 'Sort by File Name' "the sort menu"
tmux send-keys -t $session Enter
# Sorted by name: the drive row, then A to E. D marked, the cursor on C.
tmux send-keys -t $session Down Down Down Down Space Up Up
wait_for 'File:  C +\.TXT' "the cursor is on C.TXT"
wait_for '^ \*D +\.TXT' "D.TXT is marked"

# rows: the file rows of the list, in order, with their mark column.
rows() { pane | sed -n '7,22p' | grep -E '^ [ *][A-Z]+ +\.TXT' | cut -c1-14 | sed 's/ *$//' | tr '\n' '|'; }

touch "$dir/new.txt"
wait_for '^  NEW +\.TXT' "a file made by another program shows without a key"
rm "$dir/b.txt"
wait_for_rows() {
    for _ in $(seq 100); do [ "$(rows)" = "$1" ] && return 0; sleep 0.1; done
    fail "$2: the rows are '$(rows)', not '$1'"
}
wait_for_rows '  A       .TXT|  C       .TXT| *D       .TXT|  E       .TXT|  NEW     .TXT|' \
    "a file removed by another program goes, the mark stays on D.TXT"
pane | matches -E 'File:  C +\.TXT' || fail "the cursor stays on C.TXT when the row above it goes"
pane | matches -E 'Marked Files: +1│' || fail "one file is still marked"
tmux send-keys -t $session Down
wait_for 'File:  D +\.TXT' "keys work after the list was read again: DOWN goes to D.TXT"

# The marked file itself goes: nothing is marked any more.
rm "$dir/d.txt"
wait_for_rows '  A       .TXT|  C       .TXT|  E       .TXT|  NEW     .TXT|' "the marked file goes"
pane | matches -E 'Marked Files: +0│' || fail "nothing is marked when the marked file went"

# While a prompt is open, the list is not read again; it is once the prompt is done.
tmux send-keys -t $session w
wait_for 'Wild card\] Input Entry >' "the wild-card mask prompt"
touch "$dir/later.txt"
sleep 1
pane | matches 'LATER' && fail "the list was read again under the prompt"
tmux send-keys -t $session Escape
wait_for '^  LATER +\.TXT' "the file shows once the prompt is done"

# The current directory (A:\OUTER\INNER\DEEP) is removed as far as OUTER.
mkdir -p "$dir/outer/inner/deep"
tmux_session vanish "env -i PATH=$PATH TERM=tmux-256color HOME=$TEST_DIR '$QUEN' --drive A=$dir 'A:\\OUTER\\INNER\\DEEP'"
wait_for 'Path = A:\\OUTER\\INNER\\DEEP ' "started in the deep directory"
# Moved out of the drive in one step: an rm -r would go in steps, and the list could meet INNER
# still there on its way up.
mv "$dir/outer/inner" "$TEST_DIR/removed-inner"
wait_for 'Drive or Path Error' "the vanished directory is told"
pane | matches 'Path = A:\\OUTER ' || fail "the list went to the nearest existing parent A:\\OUTER"
tmux send-keys -t $session Enter
wait_for 'File:  \.\. ' "after the message the list of A:\\OUTER waits for keys"
tmux send-keys -t $session BSpace
wait_for 'File:  OUTER ' "BS goes on up, the cursor on OUTER"
finish
