#!/bin/bash
# The directory tree at a path prompt (TAB): the chosen directory becomes the answer, ESC
# empties it, and a drive line switches the tree to that drive. The make-directory command
# (m) asks the path; the directories it makes are checked on disk.
source "$(dirname "$0")/../support/scenario.sh"
dir=$TEST_DIR/a
other=$TEST_DIR/b
mkdir -p "$dir/dest" "$dir/other/inner" "$other/bdir"
echo hello > "$dir/a.txt"
echo x > "$dir/other/inner/in.txt"
run() { "$QUEN" --headless --drive "A=$dir" --drive "B=$other" --keys "$1" "$dir" > "$TEST_DIR/out"; }

# Lines: A:\ and B:\ (drives), A:\ (root), DEST, OTHER, INNER.
run 'm TAB WAIT:100 SCREEN DOWN DOWN DOWN WAIT:1 SCREEN RET WAIT:1 SCREEN "new" RET RET'
tree=$(screen 1 "$TEST_DIR/out")
expected=('   A:\' '   B:\' '   A:\' '     ├─ DEST' '     └─ OTHER' '          └─ INNER' '')
for i in "${!expected[@]}"; do
    line=$(sed -n "$((i + 6))p" <<< "$tree")
    shown=$(cells "$line" 0 62 | sed 's/ *$//')
    [ "$shown" = "${expected[$i]}" ] || fail "tree line $i: '$shown', not '${expected[$i]}'"
done
expect_line <(echo "$tree") '^  A:\\$' "the cursor's path on the message line"
expect_line <(echo "$tree") '│ A\.TXT$' "the root's files beside the tree"
expect_line <(screen 2 "$TEST_DIR/out") '│ IN\.TXT$' "the files of INNER beside the tree"
expect_line <(screen 3 "$TEST_DIR/out") 'Input Directory Name > A:\\OTHER\\INNER\\$' "the chosen path is the answer"
[ -d "$dir/other/inner/new" ] || fail "the directory is made under the chosen one"

# ESC in the tree empties the text typed before.
run 'm "zzz" TAB WAIT:100 ESC "top" RET RET'
[ -d "$dir/top" ] || fail "after ESC the answer is what is typed next"
[ ! -e "$dir/zzz" ] && [ ! -e "$dir/zzztop" ] || fail "ESC empties the text"

# RETURN on the drive line B: builds the tree of B:.
run 'm TAB WAIT:100 UP RET WAIT:100 DOWN RET "sub" RET RET'
[ -d "$other/bdir/sub" ] || fail "a directory of another drive chosen in the tree"

finish
