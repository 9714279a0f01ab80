#!/bin/bash
# The file list of real directories through the headless frontend: layout at 20, 25 and 31
# lines, paging and cursor wrap, marks, masks, sorting, directory size, the GRPH pop-up and
# the start argument.
source "$(dirname "$0")/../support/scenario.sh"
out=$TEST_DIR/out
dir=$TEST_DIR/files
mkdir -p "$dir"
for i in $(seq 1 40); do printf 'x%.0s' $(seq 1 $i) > "$dir/f$(printf %02d $i).dat"; done
run() { "$QUEN" --headless --drive "A=$dir" "$@"; }
# row N of screen M: row M N
row() { screen "$1" "$out" | sed -n "$(($2 + 1))p"; }

# ---- layout ----
for lines in 20 25 31; do
    run --lines $lines --keys '' > "$out"
    per_column=$((lines - 8))
    [ "$(screen 1 "$out" | head -n "$lines" | wc -l)" -eq "$lines" ] || fail "$lines lines printed"
    [ "$(cells "$(row 1 0)" 17 35)" = " << QUEN Ver 4.30 by Q.Zandoval >> " ] || fail "$lines: banner at (17,0)"
    [[ "$(row 1 $((lines - 3)))" =~ ^─{80}$ ]] || fail "$lines: list bottom rule on row n-3"
    [[ "$(row 1 $((lines - 1)))" =~ ^"     *.*    TEXT  Docmnt Packed ComExe    Graphc" ]] || fail "$lines: label row on row n-1"
    [ "$(cells "$(row 1 5)" 2 2)" = "A:" ] || fail "$lines: first list row is row 5"
    [ "$(cells "$(row 1 $((4 + per_column)))" 2 3)" = "F$(printf %02d $((per_column - 1)))" ] ||
        fail "$lines: $per_column rows per column"
    [ "$(cells "$(row 1 5)" 42 3)" = "F$(printf %02d $per_column)" ] || fail "$lines: second column at 42"
    pages=$(( (41 + 2 * per_column - 1) / (2 * per_column) ))
    expect_line "$out" "Page:  1 /  $pages" "$lines: page count"
    [ "$(cells "$(row 1 1)" 1 7)" = " Total:" ] || fail "$lines: status labels"
    [ "$(cells "$(row 1 3)" 61 6)" = "Mask: " ] || fail "$lines: mask label"
    [ "$(cells "$(row 1 4)" 60 8)" = " Page:  " ] || fail "$lines: page label"
done

# ---- cursor wrap and paging (25 lines: 17 per column, 34 per page) ----
run --keys 'UP SCREEN DOWN SCREEN ROLLUP SCREEN ROLLUP SCREEN ROLLUP SCREEN ROLLDOWN SCREEN' > "$out"
expect_file() { screen "$1" "$out" | sed -n 4p | matches -- "File:  $2" || fail "$3: file line shows $(screen "$1" "$out" | sed -n 4p)"; }
expect_file 1 'F40     .DAT' "UP on the first row wraps to the last"
expect_file 2 'A: ' "DOWN on the last row wraps to the first"
expect_file 3 'F34     .DAT' "ROLL UP goes to the first row of the next page"
screen 3 "$out" | matches 'Page:  2 /  2' || fail "the second page is shown"
expect_file 4 'A: ' "ROLL UP on the last page returns to the drive row"
expect_file 6 'A: ' "ROLL DOWN from the second page to page 0 goes to the drive row"

# ---- marks ----
run --keys 'DOWN SPC SPC SPC UP UP SPC SCREEN * SCREEN * SCREEN / SCREEN' > "$out"
screen 1 "$out" | matches 'Marked Files:    2' || fail "three marked, one unmarked: 2 left"
[ "$(cells "$(row 1 6)" 0 2)" = " *" ] && [ "$(cells "$(row 1 7)" 0 2)" = "  " ] && [ "$(cells "$(row 1 8)" 0 2)" = " *" ] ||
    fail "mark columns: $(row 1 6) / $(row 1 7) / $(row 1 8)"
screen 2 "$out" | matches 'Marked Files:    0' || fail "* with marks clears them"
screen 3 "$out" | matches 'Marked Files:   40' || fail "* with none marked marks every file"
screen 4 "$out" | matches 'Marked Files:    0' || fail "/ inverts all marks"
# Marked bytes are whole clusters of the drive.
cluster=$(stat -f -c %S "$dir")
run --keys 'DOWN SPC SCREEN' > "$out"
screen 1 "$out" | matches -E "Bytes: +$(commas "$cluster")│" ||
    fail "one 1-byte file marks one cluster ($cluster): $(row 1 2)"

# ---- masks ----
mdir=$TEST_DIR/masks
mkdir -p "$mdir/SUB"
touch "$mdir/README.TXT" "$mdir/READ.ME" "$mdir/README.COM" "$mdir/README.BAK" "$mdir/NOTES.DOC" "$mdir/PROG.EXE" "$mdir/a.lzh"
"$QUEN" --headless --drive "A=$mdir" --keys 'F3 SCREEN F4 SCREEN F5 SCREEN F1 SCREEN' > "$out"
names() { screen "$1" "$out" | sed -n '6,22p' | cut -c3-14 | sed 's/ *$//' | grep -v -e '^A:' -e '^$' | sort | tr '\n' ' '; }
[ "$(names 1)" = "NOTES   .DOC READ    .ME README  .TXT SUB " ] || fail "Docmnt mask lists: $(names 1)"
[ "$(names 2)" = "A       .LZH SUB " ] || fail "Packed mask lists: $(names 2)"
[ "$(names 3)" = "PROG    .EXE README  .COM SUB " ] || fail "ComExe mask lists: $(names 3)"
[ "$(names 4)" = "A       .LZH NOTES   .DOC PROG    .EXE READ    .ME README  .BAK README  .COM README  .TXT SUB " ] ||
    fail "*.* lists every entry: $(names 4)"
screen 1 "$out" | matches -E 'Mask: +Docmnt│' || fail "the mask name is shown"

# ---- sorting ----
sdir=$TEST_DIR/sort
mkdir -p "$sdir/DIRB" "$sdir/DIRA"
touch -d '2020-01-01 10:00' "$sdir/b.txt"
touch -d '2021-01-01 10:00' "$sdir/a.doc"
touch -d '2019-01-01 10:00' "$sdir/c.aaa"
touch -d '2018-01-01 10:00' "$sdir/DIRA"
touch -d '2022-01-01 10:00' "$sdir/DIRB"
"$QUEN" --headless --drive "A=$sdir" --keys 's RET WAIT:1 SCREEN s DOWN RET WAIT:1 SCREEN s DOWN DOWN RET WAIT:1 SCREEN s UP RET WAIT:1 SCREEN' > "$out"
order() { screen "$1" "$out" | sed -n '7,11p' | cut -c3-14 | sed 's/ *$//' | tr '\n' ' '; }
[ "$(order 1)" = "A       .DOC B       .TXT C       .AAA DIRA DIRB " ] || fail "by name: $(order 1)"
[ "$(order 2)" = "C       .AAA A       .DOC B       .TXT DIRA DIRB " ] || fail "by extension: $(order 2)"
[ "$(order 3)" = "A       .DOC B       .TXT C       .AAA DIRB DIRA " ] || fail "by time: $(order 3)"
screen 3 "$out" | sed -n 25p | matches 'S$' || fail "sort mark S"
screen 4 "$out" | sed -n 25p | matches 'S$' && fail "no sort mark after Quit Sortting Display"

# ---- directory size ----
ddir=$TEST_DIR/sizes
mkdir -p "$ddir/ONE/EMPTY"
printf x > "$ddir/ONE/f"
"$QUEN" --headless --drive "A=$ddir" --keys 'DOWN S-S' > "$out"
expected=$(commas $((3 * $(stat -f -c %S "$ddir"))))
screen 1 "$out" | sed -n 7p | matches -E "ONE .* $expected bytes" ||
    fail "directory size: own cluster + subdirectory + 1-byte file = $expected: $(screen 1 "$out" | sed -n 7p)"
"$QUEN" --headless --drive "A=$ddir" --keys 'z S-S' > "$out"
expect_line "$out" '^beeps 2$' "SHIFT+S in the brief listing double-beeps"

# ---- GRPH pop-up ----
run --keys 'SCREEN +GRPH WAIT:1 SCREEN -GRPH WAIT:1 SCREEN' > "$out"
screen 2 "$out" | matches ' A:  *N:' || fail "holding GRPH opens the pop-up with A: and N:"
screen 2 "$out" | sed -n 25p | matches '  A:     B:     C:' || fail "bank 3 labels while GRPH is held"
screen 3 "$out" | matches ' N:' && fail "releasing GRPH closes the pop-up"
[ "$(screen 1 "$out" | sed -n 6,22p)" = "$(screen 3 "$out" | sed -n 6,22p)" ] || fail "the list is redrawn under the pop-up"

# ---- start argument ----
(cd "$dir" && "$QUEN" --headless --drive "A=$dir" --keys '' f33.dat) > "$out"
expect_line "$out" 'File:  F33     \.DAT' "a file argument puts the cursor on it"
set +e
(cd "$dir" && "$QUEN" --headless --drive "A=$dir" --keys '' no-such-thing) > "$out"
status=$?
set -e
[ "$status" -eq 1 ] || fail "an unusable start argument exits 1, got $status"

# ---- root key and brief listing ----
run --keys '\ SCREEN z SCREEN' > "$out"
screen 1 "$out" | matches '^beeps 1$' || fail "\\ at the root beeps"
[ "$(cells "$(row 2 5)" 2 2)" = "A:" ] && [ "$(cells "$(row 2 5)" 15 3)" = "F17" ] || fail "brief listing: 6 columns of 11: $(row 2 5)"

finish
