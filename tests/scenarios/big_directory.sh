#!/bin/bash
# A directory of 100,000 files: every one listed and reachable with the cursor and the page
# keys, mark-all counts them all, the page numbers and the marked count take the digits they
# need; and a copy of all the marked files of a directory past 1,020 entries.
source "$(dirname "$0")/../support/scenario.sh"
out=$TEST_DIR/out
dir=$TEST_DIR/many
mkdir -p "$dir"
seq -f "$dir/F%06.0f.DAT" 0 99999 | xargs touch
run() { "$QUEN" --headless --drive "A=$dir" "$@" > "$out"; }
row() { screen "$1" "$out" | sed -n "$(($2 + 1))p"; }

# Rows: A:, then F000000 ... F099999: 100,001 rows, 34 a page, 102 in the brief listing.
run --keys 'HOMECLR SCREEN UP SCREEN z SCREEN HOMECLR SCREEN'
[[ "$(row 1 1)" == *"Marked Files:100000│" ]] || fail "mark-all counts every file: $(row 1 1)"
[[ "$(row 1 1)" == *"Used:"*"  Marked Files:"* ]] || fail "the wider count moves its label, one blank kept: $(row 1 1)"
[[ "$(row 1 4)" == *"Page:    1 / 2942 ─"* ]] || fail "the page numbers take four digits: $(row 1 4)"
[ "$(cells "$(row 1 6)" 0 3)" = " *F" ] || fail "the first file is marked: $(row 1 6)"
[[ "$(row 2 3)" == *"File:  F099999 .DAT"* ]] || fail "UP from the first row reaches the last file: $(row 2 3)"
[[ "$(row 2 4)" == *"Page: 2942 / 2942 ─"* ]] || fail "the last page: $(row 2 4)"
# The last row is row 100,000: the seventh of the last page.
[ "$(cells "$(row 2 11)" 0 10)" = " *F099999 " ] || fail "the last file is on screen and marked: $(row 2 11)"
[[ "$(row 3 4)" == *"Page: 981 / 981 ─"* ]] || fail "brief listing: 981 pages: $(row 3 4)"
[[ "$(row 4 1)" == *"Used:"*" Marked Files:    0│" ]] || fail "cleared: the label back in its place: $(row 4 1)"

# ROLL DOWN on page 1 goes to the first row of the last page, row 2941 x 34.
run --keys 'ROLLDOWN SCREEN'
[[ "$(row 1 3)" == *"File:  F099993 .DAT"* ]] || fail "ROLL DOWN to the last page: $(row 1 3)"

# ---- copying every marked file, past the old 1,020 rows ----
src=$TEST_DIR/src
dst=$TEST_DIR/dst
mkdir -p "$src" "$dst"
seq -f "$src/C%04.0f.TXT" 0 1999 | xargs touch
"$QUEN" --headless --drive "A=$src" --drive "B=$dst" --keys 'HOMECLR SCREEN c "B:" RET RET' > "$out"
[[ "$(row 1 1)" == *"Marked Files:2,000│" ]] || fail "2,000 marked: $(row 1 1)"
[ "$(find "$dst" -type f | wc -l)" -eq 2000 ] || fail "every marked file copied: $(find "$dst" -type f | wc -l)"
[ -e "$dst/C1999.TXT" ] || fail "the last one too, under its own host name"

finish
