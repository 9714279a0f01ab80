#!/bin/bash
# CTRL+A opens the archiver conditions dialog over the list; RETURN keeps the values for the
# next opening, ESC drops them, and the list comes back when it closes.
source "$(dirname "$0")/../support/scenario.sh"
out=$TEST_DIR/out
mkdir -p "$TEST_DIR/work"
touch "$TEST_DIR/work/A.TXT"

"$QUEN" --headless --keys 'C-a SCREEN LEFT DOWN DOWN LEFT LEFT RET C-a SCREEN DOWN DOWN RIGHT ESC C-a SCREEN ESC SCREEN' \
    "$TEST_DIR/work" > "$out" 2>&1 || fail "quen exited $?"

first=$(screen 1 "$out")
for text in 'Archiver Condition Change' 'Level -1 means LHARC compatible' 'Use Cursor Key to Change' \
    'Ret to Go, ESC to Abort' 'Restore by MAJ       YES  NO' 'High Speed PKZIP     YES  NO' \
    'Header Level of LHA        1' 'Multi Vol of ISH         400'; do
    grep -qF -- "$text" <<<"$first" || fail "the dialog lacks '$text'"
done
# The cursor waits on NO of the first row (box 35 wide, centred: inner column 23, row 10).
grep -qx 'cursor 53 15 visible' <<<"$first" || fail "first opening: cursor not on NO of row 0"

# RETURN stored YES for MAJ and level -1: the second opening shows them.
second=$(screen 2 "$out")
grep -qF 'Header Level of LHA       -1' <<<"$second" || fail "level -1 not kept"
grep -qx 'cursor 48 15 visible' <<<"$second" || fail "second opening: cursor not on YES of row 0"

# ESC after a change: the third opening shows the values of the second.
third=$(screen 3 "$out")
grep -qF 'Header Level of LHA       -1' <<<"$third" || fail "ESC kept a change"

last=$(screen 4 "$out")
grep -qF 'Archiver Condition Change' <<<"$last" && fail "the dialog stayed on the screen"
grep -qE '^  A +\.TXT' <<<"$last" || fail "the list is not back under the dialog"
finish
