#!/bin/bash
# The headless frontend: key scripts, held modifiers, screen prints and the ways a run ends,
# driving the file list of a small directory.
source "$(dirname "$0")/../support/scenario.sh"
out=$TEST_DIR/out
dir=$TEST_DIR/files
mkdir -p "$dir/sub"
echo hello > "$dir/a.txt"
run() { "$QUEN" --headless --drive "A=$dir" "$@"; }

# A held modifier changes the label row; C-F1 holds CTRL for one key and is seen as CTRL+f1.
run --keys '+SHIFT SCREEN WAIT:1 SCREEN -SHIFT WAIT:1 SCREEN C-F1 WAIT:1 SCREEN' > "$out"
screen 2 "$out" > "$TEST_DIR/s2"
expect_line "$TEST_DIR/s2" 'Logdsk Makdir +Copy +md-Cpy Delete' "held SHIFT shows bank 1"
screen 3 "$out" > "$TEST_DIR/s3"
expect_line "$TEST_DIR/s3" '\*\.\* +TEXT +Docmnt Packed ComExe' "released SHIFT shows bank 0"
screen 4 "$out" > "$TEST_DIR/s4"
expect_line "$TEST_DIR/s4" '^  By LHA \[Freeze File\] Input Drive, File Name >' "CTRL+f1 freezes: it asks for the archive"

# ESC asks "Quit Quen"; RETURN answers yes and the program ends with 0.
set +e
run --keys 'ESC SCREEN RET' > "$out"
status=$?
set -e
[ "$status" -eq 0 ] || fail "quit should end with 0, got $status"
screen 1 "$out" > "$TEST_DIR/s1"
expect_line "$TEST_DIR/s1" 'Quit Quen   OK \(y/n\) \? Y' "the quit question"

# N answers no: the program goes on, and the used-up script ends the run with 0.
run --keys 'ESC n' > "$out"
status=$?
[ "$status" -eq 0 ] || fail "a used-up script should exit 0, got $status"
[ "$(grep -c $'^\f$' "$out")" -eq 1 ] || fail "one final print expected"
expect_line "$out" '^  A +\.TXT +6 ' "the list is still shown after N"

# ROLL DOWN delivers ^C, a page key, and does not end the program.
run --keys 'ROLLDOWN ROLLDOWN' > "$out"
expect_line "$out" 'Page:  1 /  1' "ROLL DOWN stays in the program"

# A token is handed over only when the program waits for a key. SCREEN right after the sort
# menu shows the finished list, label row and sort mark included: the same screen as the
# final print.
run --keys 's RET SCREEN' > "$out"
screen 1 "$out" | sed -n 25p | matches -E '^ +\*\.\* +TEXT +Docmnt .* +S$' ||
    fail "SCREEN after a sort shows the label row: '$(screen 1 "$out" | sed -n 25p)'"
[ "$(screen 1 "$out")" = "$(screen 2 "$out")" ] || fail "SCREEN after a sort differs from the finished screen"

# SCREEN after TAB at a prompt shows the built tree, not the box shown while it is built.
run --keys 'm TAB SCREEN' > "$out"
screen 1 "$out" | matches '└─ SUB' || fail "SCREEN after TAB shows the tree"
screen 1 "$out" | matches 'Now Making Directory Tree' && fail "SCREEN after TAB shows the tree still being built"

# Keys typed for the same-name menu after a move's file work reach the menu: DOWN DOWN DOWN
# from Newer is "Does not  Copy", which leaves the older target and keeps the source.
move=$TEST_DIR/move
mkdir -p "$move/DST"
echo new > "$move/x.txt"
echo old > "$move/DST/x.txt"
touch -d '2020-01-01 12:00' "$move/DST/x.txt"
"$QUEN" --headless --drive "A=$move" --keys 'DOWN DOWN S-F9 "A:\\DST" RET RET DOWN DOWN DOWN RET' "$move" > "$out"
[ "$(cat "$move/DST/x.txt")" = old ] || fail "the third DOWN in the same-name menu is Does not Copy, not Overwrite"
[ "$(cat "$move/x.txt" 2>/dev/null)" = new ] || fail "a move under Does not Copy keeps the source"

# --attrs prints one attribute line after each row.
run --attrs --keys '' > "$out"
lines=$(screen 1 "$out" | wc -l)
[ "$lines" -eq 52 ] || fail "--attrs: 25 rows, 25 attribute lines, cursor and beeps expected, got $lines lines"

# The same script always gives the same screens (but for the disk's figures, which other
# programs change meanwhile).
run --keys 'DOWN SCREEN WAIT:5 Z DOWN' | grep -v ' Total: ' > "$TEST_DIR/a"
run --keys 'DOWN SCREEN WAIT:5 Z DOWN' | grep -v ' Total: ' > "$TEST_DIR/b"
cmp -s "$TEST_DIR/a" "$TEST_DIR/b" || fail "two runs of one script differ"

# Bad command lines and scripts.
for args in "--keys NOSUCHKEY" "--keys \"unterminated" "--lines 24" "--frobnicate"; do
    set +e
    eval "\"$QUEN\" --headless $args" > "$out" 2> "$TEST_DIR/err"
    status=$?
    set -e
    [ "$status" -eq 2 ] || fail "'$args' should exit 2, got $status"
    [ -s "$TEST_DIR/err" ] || fail "'$args' should explain itself on stderr"
done

finish
