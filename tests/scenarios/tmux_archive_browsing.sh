#!/bin/bash
# Archive browsing in a real terminal (tmux): CTRL+F6 enters a ZIP archive, RETURN a
# directory, Type hands the terminal to the archiver (its adapter) and waits for a key, BS and ESC go back
# up and out, onto the archive's row.
source "$(dirname "$0")/../support/scenario.sh"
source "$(dirname "$0")/../support/tmux_session.sh"
mkdir -p "$TEST_DIR/files/DOC" "$TEST_DIR/drive"
echo hello > "$TEST_DIR/files/README.TXT"
echo inside > "$TEST_DIR/files/DOC/A.TXT"
(cd "$TEST_DIR/files" && zip -q -r "$TEST_DIR/drive/TEST.ZIP" README.TXT DOC)
cd "$TEST_DIR/drive"
tmux_session browsing "env -i PATH=$PATH TERM=tmux-256color HOME=$TEST_DIR bash --norc --noprofile"

tmux send-keys -t $session "'$QUEN' TEST.ZIP" Enter
wait_for 'File:  TEST    \.ZIP' "the cursor starts on the archive"
tmux send-keys -t $session C-F6
wait_for '^  README  \.TXT +6 ' "CTRL+F6 lists the archive's root"
wait_for 'Delete +Extrct +Type +Quit' "with the labels of the mode"
tmux send-keys -t $session Down Enter
wait_for '^  A       \.TXT +7 ' "RETURN enters DOC"
tmux send-keys -t $session t
wait_for '^inside$' "Type prints the member on the terminal"
wait_for 'Hit Any Key !' "and waits for a key"
tmux send-keys -t $session x
wait_for '^  A       \.TXT +7 ' "a key brings the level back"
tmux send-keys -t $session BSpace
wait_for '^  README  \.TXT +6 ' "BS goes up to the root"
tmux send-keys -t $session Escape
wait_for 'TEXT +Docmnt' "ESC leaves the archive: the list's labels"
wait_for 'File:  TEST    \.ZIP' "onto the archive's row"
pane | matches 'Quit Quen' && fail "the ESC that leaves does not quit as well"
tmux send-keys -t $session Escape
wait_for 'Quit Quen   OK' "the quit question"
tmux send-keys -t $session Enter
finish
