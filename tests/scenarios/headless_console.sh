#!/bin/bash
# The headless frontend driving the console check: key scripts, modifiers, screen prints and
# the ways a run ends.
source "$(dirname "$0")/../support/scenario.sh"
out=$TEST_DIR/out

# Held modifiers, prefixes, strings, and ESC ending the program with its exit code.
"$QUEN" --headless --keys 'S-F3 SCREEN +CTRL F5 SCREEN -CTRL "q" SCREEN G-F2 SCREEN ESC' > "$out"
status=$?
[ "$status" -eq 0 ] || fail "ESC should end with 0, got $status"
screen 1 "$out" > "$TEST_DIR/s1"
expect_line "$TEST_DIR/s1" 'key bank     :  1 SHIFT' "S-F3 holds SHIFT"
expect_line "$TEST_DIR/s1" 'held key     :  100C f3' "S-F3 is seen as f3"
expect_line "$TEST_DIR/s1" '^ S-f1 +S-f2 ' "label row follows SHIFT"
expect_line "$TEST_DIR/s1" '^cursor 0 0 hidden$' "cursor line"
expect_line "$TEST_DIR/s1" '^beeps 0$' "beeps line"
screen 2 "$out" > "$TEST_DIR/s2"
expect_line "$TEST_DIR/s2" 'key bank     :  2 CTRL' "+CTRL stays down"
expect_line "$TEST_DIR/s2" 'held key     :  400C f5' "CTRL+f5"
screen 3 "$out" > "$TEST_DIR/s3"
expect_line "$TEST_DIR/s3" 'key bank     :  0 none' "-CTRL releases"
expect_line "$TEST_DIR/s3" 'last character: 71' "a string types its characters"
screen 4 "$out" > "$TEST_DIR/s4"
expect_line "$TEST_DIR/s4" 'key bank     :  3 GRPH' "G- holds GRPH"
[ "$(grep -c $'^\f$' "$out")" -eq 5 ] || fail "four SCREEN prints and one final print expected"

# A used-up script with the program waiting for a key: final screen, exit 0.
"$QUEN" --headless --keys 'ROLLDOWN WAIT:30' > "$out"
status=$?
[ "$status" -eq 0 ] || fail "a used-up script should exit 0, got $status"
expect_line "$out" 'last character: 03' "ROLL DOWN delivers 03 and does not end the program"
[ "$(grep -c $'^\f$' "$out")" -eq 1 ] || fail "one final print expected"

# --attrs prints one attribute line after each row.
"$QUEN" --headless --attrs --keys '' > "$out"
lines=$(screen 1 "$out" | wc -l)
[ "$lines" -eq 52 ] || fail "--attrs: 25 rows, 25 attribute lines, cursor and beeps expected, got $lines lines"
expect_line "$out" '^E1E1(C1){13}E1' "attribute line of the title row (yellow) in hex"

# The same script always gives the same screens.
"$QUEN" --headless --keys 'F1 a SCREEN WAIT:5 S-F10' > "$TEST_DIR/a"
"$QUEN" --headless --keys 'F1 a SCREEN WAIT:5 S-F10' > "$TEST_DIR/b"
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
