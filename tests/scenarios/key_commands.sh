#!/bin/bash
# GRPH key commands, and pictures, music and commands by extension, through the headless
# frontend. Stand-in programs on PATH record the arguments they were given; key rows are set
# by patching the configuration block in a copy of the program, as the installer does.
source "$(dirname "$0")/../support/scenario.sh"
out=$TEST_DIR/out
# The adapters edit and miel come first on the children's PATH and hand over to these.
export VISUAL=$TEST_DIR/bin/edit
unset EDITOR
for name in MAGLA GIF98 MXDRV MXP edit SHOWARGS; do stand_in "$name"; done

# directory NAME FILE...: a directory holding the files.
directory() {
    local dir=$TEST_DIR/$1
    shift
    mkdir -p "$dir"
    for f in "$@"; do touch "$dir/$f"; done
    echo "$dir"
}

# set_key_row PROGRAM ROW COMMAND FLAGS: GRPH row ROW of the configuration block that follows
# the banner in PROGRAM: 20 bytes of text padded with NULs, then the flag word.
banner=' << QUEN Ver 4.30 by Q.Zandoval >> '
set_key_row() {
    local offsets
    offsets=$(LC_ALL=C grep -obUaF -- "$banner" "$1" | cut -d: -f1)
    [ "$(echo "$offsets" | wc -l)" -eq 1 ] || { fail "the banner is not once in $1"; return; }
    local at=$((offsets + ${#banner} + 1 + 0x02EA + 22 * $2))
    { printf '%s' "$3"; head -c $((20 - ${#3})) /dev/zero; printf "\\x$(printf %02x "$4")\\x00"; } |
        dd of="$1" bs=1 seek="$at" conv=notrunc status=none
}

screen_line() { screen "$1" "$out" | sed -n "$(($2 + 1))p"; }
path_on() { screen "$1" "$out" | sed -n 3p | grep -o 'Path = [A-Z]:[^ ]*'; }

# ---- drive rows ----
a=$(directory drive-a memo.txt)
b=$(directory drive-b inb.txt)
"$QUEN" --headless --drive "A=$a" --drive "B=$b" --child-log "$TEST_DIR/child" \
    --keys 'G-b SCREEN G-F1 SCREEN G-F2 SCREEN G-c SCREEN RET SCREEN G-a SCREEN' > "$out"
[ "$(path_on 1)" = 'Path = B:\' ] || fail "GRPH+B with its empty row: drive B: ($(path_on 1))"
screen 1 "$out" | matches 'INB     .TXT' || fail "GRPH+B lists drive B:"
[ "$(path_on 2)" = 'Path = A:\' ] || fail "GRPH+f1 (A:): drive A: ($(path_on 2))"
[ "$(path_on 3)" = 'Path = B:\' ] || fail "GRPH+f2 (B:): drive B: ($(path_on 3))"
screen 4 "$out" | matches 'No Media or Media Err' || fail "GRPH+C with no drive C: the error box"
[ "$(path_on 5)" = 'Path = B:\' ] || fail "after the error the drive is unchanged ($(path_on 5))"
[ "$(path_on 6)" = 'Path = A:\' ] || fail "GRPH+A: drive A: ($(path_on 6))"
expect_runs "drive rows"

"$QUEN" --headless --drive "A=$a" --drive "B=$b" --keys 'DOWN DOWN SPC SCREEN G-b SCREEN' > "$out"
[ "$(path_on 2)" = 'Path = A:\' ] || fail "GRPH+B with a file marked: no change ($(path_on 2))"
screen 2 "$out" | matches '^beeps 2$' || fail "GRPH+B with a file marked: a double beep"

# ---- command rows ----
rows=$TEST_DIR/quen-rows
cp "$QUEN" "$rows"
set_key_row "$rows" 18 SHOWARGS $((0x84))       # I: edit first, with the file name
set_key_row "$rows" 19 SHOWARGS $((0x0C))       # J: the file name without its extension
set_key_row "$rows" 9 'SHOWARGS -l' 0           # f10: no file name
c=$(directory commands memo.txt)
run_rows() { "$rows" --headless --drive "A=$c" --child-log "$TEST_DIR/child" --keys "$1" > "$out"; }

run_rows 'DOWN G-i SCREEN "-x" RET'
[ "$(screen_line 1 23)" = '  [Graph Execute] SHOWARGS  MEMO.TXT' ] ||
    fail "the line to edit: '$(screen_line 1 23)'"
screen 1 "$out" | matches '^cursor 27 23 visible$' || fail "the editing cursor right after the first blank"
expect_runs "edited key command" 'SHOWARGS [-x] [memo.txt]'

run_rows 'DOWN G-i ESC SCREEN'
screen 1 "$out" | matches 'User Break' || fail "ESC at the edit: User Break"
expect_runs "key command left with ESC"

run_rows 'DOWN G-j G-F10'
expect_runs "key commands without editing" 'SHOWARGS [MEMO]' 'SHOWARGS [-l]'

run_rows 'DOWN SPC G-j SCREEN'
screen 1 "$out" | matches '^beeps 2$' || fail "a command row with a file marked: a double beep"
expect_runs "a command row with a file marked"

# ---- pictures, music and commands by extension ----
run_in() { "$QUEN" --headless --drive "A=$1" --child-log "$TEST_DIR/child" --keys "$2" > "$out"; }
run_in "$(directory mag pic.mag)" 'DOWN RET'
expect_runs "RETURN on PIC.MAG" 'MAGLA [-k] [pic.mag]'
run_in "$(directory mdx tune.mdx)" 'DOWN RET'
expect_runs "RETURN on TUNE.MDX" 'MXDRV' 'MXP [TUNE]' 'MXDRV [-R]'
run_in "$(directory up notes.up)" 'DOWN RET'
expect_runs "RETURN on NOTES.UP" 'edit [notes.up]'

# Sorted by name: A:, A.GIF, B.GIF, C.GIF. Marked C, A, B; the show goes in mark order, and
# the marks are gone after it.
gifs=$(directory gifs a.gif b.gif c.gif)
run_in "$gifs" 's RET UP SPC DOWN SPC SPC G S-F6'
expect_runs "SHIFT+G over marked pictures, then SHIFT+f6 on the cursor file" \
    'GIF98 [c.gif]' 'GIF98 [a.gif]' 'GIF98 [b.gif]' 'GIF98 [c.gif]'
run_in "$(directory mdxs x.mdx y.mdx)" 's RET UP SPC DOWN SPC P S-F7'
expect_runs "P over marked music, then SHIFT+f7" \
    'MXDRV' 'MXP [Y]' 'MXDRV [-R]' 'MXDRV' 'MXP [X]' 'MXDRV [-R]' 'MXDRV' 'MXP [Y]' 'MXDRV [-R]'

finish
