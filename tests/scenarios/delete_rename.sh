#!/bin/bash
# Delete, make directory, change drive and directory, and rename through the keys, on
# temporary directories, with the disk checked afterwards. Every run sorts by name first
# (s RET): the drive row, then the files, then the directories.
source "$(dirname "$0")/../support/scenario.sh"
out=$TEST_DIR/out
n=0
# fresh: a new empty directory in $dir for the next run.
fresh() {
    n=$((n + 1))
    dir=$TEST_DIR/case$n
    mkdir -p "$dir"
}
run() { "$QUEN" --headless --drive "A=$dir" "$@" > "$out"; }
# The final screen holds TEXT.
final_shows() { screen "$(grep -c $'^\f$' "$out")" "$out" | matches -F -- "$1" || { fail "$2: no '$1' on the final screen"; sed 's/^/    /' "$out" | tail -n 32 >&2; }; }

# ---- delete ----

# Marked from the bottom up; deleting goes from the top and stops at the read-only file.
fresh
echo 1 > "$dir/a1.txt"; echo 2 > "$dir/b2.txt"; echo 3 > "$dir/c3.txt"
chmod a-w "$dir/b2.txt"
run --keys 's RET WAIT:1 DOWN DOWN DOWN TAB UP TAB UP TAB d y'
[ ! -e "$dir/a1.txt" ] || fail "the first marked file in table order is deleted"
[ -e "$dir/b2.txt" ] && [ -e "$dir/c3.txt" ] || fail "deleting stops at the read-only file"
final_shows "Abnormal Attribute" "a read-only marked file"
chmod u+w "$dir/b2.txt"

# The marked-files question answers no on RETURN.
fresh
echo 1 > "$dir/a1.txt"; echo 2 > "$dir/b2.txt"
run --keys 's RET WAIT:1 DOWN TAB DOWN TAB S-F5 RET'
[ -e "$dir/a1.txt" ] && [ -e "$dir/b2.txt" ] || fail "RETURN at the marked-files question keeps the files"

# The cursor file: RETURN answers yes; the read-only one is refused.
fresh
echo 1 > "$dir/gone.txt"; echo 2 > "$dir/lock.txt"
chmod a-w "$dir/lock.txt"
run --keys 's RET WAIT:1 DOWN d RET'
[ ! -e "$dir/gone.txt" ] || fail "d RET deletes the cursor file"
run --keys 's RET WAIT:1 DOWN S-F5 y'
[ -e "$dir/lock.txt" ] || fail "a read-only cursor file stays"
final_shows "Abnormal Attribute" "a read-only cursor file"
chmod u+w "$dir/lock.txt"

# Directories: an empty one goes, one with a file in it stays.
fresh
mkdir -p "$dir/empty" "$dir/full"
echo x > "$dir/full/inside.txt"
run --keys 's RET WAIT:1 DOWN d y'
[ ! -e "$dir/empty" ] || fail "an empty directory is removed"
run --keys 's RET WAIT:1 DOWN d y'
[ -e "$dir/full/inside.txt" ] || fail "a directory with a file stays"
final_shows "Non empty Subdirectory" "a non-empty directory"

# The drive row: two beeps, nothing asked.
fresh
echo 1 > "$dir/keep.txt"
run --keys 's RET WAIT:1 d'
[ -e "$dir/keep.txt" ] || fail "d on the drive row deletes nothing"
expect_line "$out" '^beeps 2$' "d on the drive row beeps twice"

# Marked files shown under aliases: each deletion leaves the others' aliases where they were, so
# the second marked file is the one that goes, not its neighbour.
fresh
for i in 0 1 2 3 4; do echo "file $i" > "$dir/A long file name 0000$i.txt"; done
run --keys 's RET WAIT:1 DOWN TAB DOWN DOWN TAB d y WAIT:5'
left=$(cd "$dir" && ls | tr '\n' ' ')
[ "$left" = "A long file name 00001.txt A long file name 00003.txt A long file name 00004.txt " ] ||
    fail "deleting ALONGF~1 and ALONGF~3 removes exactly those files (left: $left)"

# ---- make directory ----

fresh
mkdir -p "$dir/x"
echo f > "$dir/file.txt"
run --keys 'm "x\\y\\z" RET RET'
[ -d "$dir/x/y/z" ] || fail "make directory makes the missing levels"
run --keys 'S-F2 "\\top" RET RET'
[ -d "$dir/top" ] || fail "SHIFT+f.2 makes a directory"
run --keys 'm "x" RET RET'
final_shows "Drive or Path Error" "make directory of an existing directory"
run --keys 'm "file.txt" RET RET'
[ -f "$dir/file.txt" ] || fail "a file in the way stays a file"
final_shows "Drive or Path Error" "make directory over a file"
run --keys 'm "quiet" ESC'
[ ! -e "$dir/quiet" ] || fail "ESC at the make-directory prompt makes nothing"

# ---- change drive and directory ----

fresh
mkdir -p "$dir/sub/deep"
other=$TEST_DIR/other
mkdir -p "$other/work"
run --drive "B=$other" --keys 'l "sub\\deep" RET RET WAIT:1 SCREEN'
final_shows "Path = A:\\SUB\\DEEP" "change to a directory by input"
run --drive "B=$other" --keys 'S-F1 "b:\\work" RET RET WAIT:1 SCREEN'
final_shows "Path = B:\\WORK" "change of drive and directory by input"
run --drive "B=$other" --keys 'l "sub\\none" RET RET'
final_shows "Drive or Path Error" "change to a missing directory"
final_shows "Path = A:\\" "a missing directory leaves the current one"

# ---- rename ----

fresh
echo contents > "$dir/old.txt"
mkdir -p "$dir/olddir"
echo inner > "$dir/olddir/in.txt"
# Rows: A:, OLD.TXT, OLDDIR. The name is edited from its first character.
run --keys 's RET WAIT:1 DOWN r DEL DEL DEL DEL DEL DEL DEL "new.doc" RET y'
[ ! -e "$dir/old.txt" ] && [ "$(cat "$dir/new.doc" 2>/dev/null)" = contents ] || fail "rename of a file"
# Rows: A:, NEW.DOC, OLDDIR.
run --keys 's RET WAIT:1 DOWN DOWN S-F8 DEL DEL DEL DEL DEL DEL "newdir" RET RET'
[ ! -e "$dir/olddir" ] && [ "$(cat "$dir/newdir/in.txt" 2>/dev/null)" = inner ] || fail "rename of a directory"
run --keys 's RET WAIT:1 DOWN r DEL DEL DEL DEL DEL DEL DEL "ninechars.doc" RET y'
[ -e "$dir/new.doc" ] || fail "a nine-character base keeps the old name"
final_shows "Drive or Path Error" "rename to a nine-character base"
run --keys 's RET WAIT:1 r'
expect_line "$out" '^beeps 2$' "r on the drive row beeps twice"

finish
