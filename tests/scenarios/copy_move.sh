#!/bin/bash
# Copy (SHIFT+f·3 or c), make-directory copy (SHIFT+f·4 or SHIFT+c) and move (SHIFT+f·9) between
# two drives, checked on the disk afterwards.
source "$(dirname "$0")/../support/scenario.sh"
a=$TEST_DIR/a
b=$TEST_DIR/b
out=$TEST_DIR/out
run() { "$QUEN" --headless --drive "A=$a" --drive "B=$b" --keys "$1" "$a" > "$out"; }
fresh() {
    rm -rf "$a" "$b"
    mkdir -p "$a" "$b"
}
# Rows at the root of A: A:, B:, then the files; the cursor starts on A:.
FIRST_FILE='DOWN DOWN'

# ---- one file ----
fresh
echo data > "$a/x.txt"
run "$FIRST_FILE S-F3 \"B:\" RET RET"
[ "$(cat "$b/x.txt" 2>/dev/null)" = data ] || fail "SHIFT+f3 copies the cursor file"
[ -f "$a/x.txt" ] || fail "a copy keeps its source"

fresh
echo data > "$a/x.txt"
run "$FIRST_FILE c \"B:\\\\new.txt\" RET RET RET"
[ "$(cat "$b/new.txt" 2>/dev/null)" = data ] || fail "c to a new file name copies under that name"

fresh
echo data > "$a/x.txt"
run "$FIRST_FILE S-F9 \"B:\" RET RET"
[ "$(cat "$b/x.txt" 2>/dev/null)" = data ] || fail "SHIFT+f9 moves the cursor file"
[ ! -e "$a/x.txt" ] || fail "a move deletes its source"

# ---- a long copy on a slow disk (virtual time) ----
# Three seconds of writing: the copy is whole, and its figure went with the message line.
fresh
head -c 3000000 /dev/urandom > "$a/big.bin"
"$QUEN" --headless --write-rate 1000000 --drive "A=$a" --drive "B=$b" --keys "$FIRST_FILE c \"B:\" RET RET SCREEN" "$a" > "$out"
cmp -s "$a/big.bin" "$b/big.bin" || fail "a copy on a slow disk is whole"
screen 1 "$out" | matches "%  " && fail "the progress figure is gone once the copy is done"
screen 1 "$out" | matches Copying && fail "the copy's line is gone once it is done"

# ---- the same-name menu ----
fresh
echo new > "$a/x.txt"
echo old > "$b/x.txt"
touch -d '2020-01-01 12:00' "$b/x.txt"
run "$FIRST_FILE c \"B:\" RET RET WAIT:1 RET"
[ "$(cat "$b/x.txt")" = new ] || fail "Newer Copy replaces an older target"

fresh
echo new > "$a/x.txt"
echo old > "$b/x.txt"
touch -d '2020-01-01 12:00' "$b/x.txt"
run "$FIRST_FILE S-F9 \"B:\" RET RET WAIT:1 UP RET"
[ "$(cat "$b/x.txt")" = old ] || fail "Does not Copy leaves the target"
[ -f "$a/x.txt" ] || fail "a move under Does not Copy keeps a source that differs from the target"

fresh
echo same > "$a/x.txt"
echo same > "$b/x.txt"
run "$FIRST_FILE S-F9 \"B:\" RET RET WAIT:1 UP RET"
[ ! -e "$a/x.txt" ] || fail "a move under Does not Copy deletes a source the target already holds"

# ---- marked files ----
fresh
echo one > "$a/one.txt"
echo two > "$a/two.txt"
run "HOMECLR S-F4 \"B:\\\\D1\\\\D2\" RET RET"
[ "$(cat "$b/d1/d2/one.txt" 2>/dev/null)" = one ] && [ "$(cat "$b/d1/d2/two.txt" 2>/dev/null)" = two ] ||
    fail "SHIFT+f4 makes the directory levels and copies the marked files"

fresh
echo one > "$a/one.txt"
echo two > "$a/two.txt"
run "HOMECLR C \"B:\\\\M\" RET RET"
[ -f "$b/m/one.txt" ] && [ -f "$b/m/two.txt" ] || fail "SHIFT+c makes the directory and copies the marked files"

fresh
echo one > "$a/one.txt"
echo two > "$a/two.txt"
mkdir "$b/in"
run "HOMECLR S-F9 \"B:\\\\IN\" RET RET"
[ -f "$b/in/one.txt" ] && [ -f "$b/in/two.txt" ] || fail "a move of the marked files"
[ ! -e "$a/one.txt" ] && [ ! -e "$a/two.txt" ] || fail "a move of the marked files deletes the sources"

# Marks with a gap (the second of three unmarked again): every file still marked is copied.
fresh
for f in one two three; do echo $f > "$a/$f.txt"; done
run "s RET WAIT:1 DOWN DOWN TAB DOWN TAB DOWN TAB UP TAB c \"B:\" RET RET"
[ -f "$b/one.txt" ] && [ -f "$b/two.txt" ] && [ ! -e "$b/three.txt" ] ||
    fail "the marked files past a gap are copied: $(cd "$b" && ls | tr '\n' ' ')"

# Marked files shown under aliases: each moved source goes without moving its neighbours'
# aliases, so the second marked file is the one moved.
fresh
for i in 0 1 2 3 4; do echo "file $i" > "$a/A long file name 0000$i.txt"; done
run "s RET WAIT:1 DOWN DOWN TAB DOWN DOWN TAB S-F9 \"B:\" RET RET WAIT:5"
[ "$(cat "$b/A long file name 00000.txt" "$b/A long file name 00002.txt" 2>/dev/null)" = "file 0
file 2" ] || fail "moving ALONGF~1 and ALONGF~3 copies those two files"
left=$(cd "$a" && ls | tr '\n' ' ')
[ "$left" = "A long file name 00001.txt A long file name 00003.txt A long file name 00004.txt " ] ||
    fail "and deletes exactly their sources (left: $left)"

# ---- host names ----
# A copy or move keeps the source's host name, whatever alias it shows under on either side;
# a file of another host name that shows under the same alias is no file of the same name.
fresh
echo doc > "$a/a rather long name.document"
echo menu > "$a/café menu.txt"
echo other > "$b/café mensa.txt"
run "HOMECLR S-F3 \"B:\" RET RET"
[ "$(cat "$b/a rather long name.document" 2>/dev/null)" = doc ] || fail "a copy keeps a long host name"
[ "$(cat "$b/café menu.txt" 2>/dev/null)" = menu ] || fail "a copy keeps a host name that is no 8.3 name"
[ "$(cat "$b/café mensa.txt")" = other ] || fail "the file under the same alias at the target stays"
[ "$(ls "$b" | wc -l)" = 3 ] || fail "no file arrives under an alias: $(ls "$b" | tr '\n' ' ')"

fresh
echo doc > "$a/a rather long name.document"
run "$FIRST_FILE S-F9 \"B:\" RET RET"
[ "$(cat "$b/a rather long name.document" 2>/dev/null)" = doc ] && [ ! -e "$a/a rather long name.document" ] ||
    fail "a move keeps the long host name: $(ls "$b" | tr '\n' ' ')"

# The file of the same host name at the target is the one the same-name condition is about.
fresh
echo new > "$a/a rather long name.document"
echo old > "$b/a rather long name.document"
echo early > "$b/a rather early.doc"
touch -d '2020-01-01 12:00' "$b/a rather long name.document"
run "$FIRST_FILE c \"B:\" RET RET WAIT:1 RET"
[ "$(cat "$b/a rather long name.document")" = new ] || fail "Newer Copy replaces the target of the same host name"
[ "$(cat "$b/a rather early.doc")" = early ] || fail "the target's ARATHE~1.DOC is another file and stays"
[ "$(ls "$b" | wc -l)" = 2 ] || fail "nothing else arrives: $(ls "$b" | tr '\n' ' ')"

# Rename Copy names the copy as typed.
fresh
echo new > "$a/a rather long name.document"
echo old > "$b/a rather long name.document"
run "$FIRST_FILE c \"B:\" RET RET WAIT:1 DOWN RET BS BS BS BS BS BS BS BS BS BS BS BS \"NEW.DOC\" RET y"
[ "$(cat "$b/new.doc" 2>/dev/null)" = new ] && [ "$(cat "$b/a rather long name.document")" = old ] ||
    fail "Rename Copy writes the typed name: $(ls "$b" | tr '\n' ' ')"

# A directory copy keeps the host names of every file and subdirectory in the tree.
fresh
mkdir -p "$a/src/Sub Dir/deeper still"
echo top > "$a/src/top level file.txt"
echo deep > "$a/src/Sub Dir/deeper still/x y.txt"
run "$FIRST_FILE S-F3 \"B:\\\\T\" RET RET"
[ "$(cat "$b/t/top level file.txt" 2>/dev/null)" = top ] && [ "$(cat "$b/t/Sub Dir/deeper still/x y.txt" 2>/dev/null)" = deep ] ||
    fail "a directory copy keeps the host names: $(cd "$b" && find . | tr '\n' ' ')"
[ "$(cd "$b" && find . | wc -l)" = 6 ] || fail "and makes nothing under an alias: $(cd "$b" && find . | tr '\n' ' ')"

# A destination typed with a directory's long name, in any case and in double quotes where it
# holds blanks, or with its alias.
for destination in 'B:\\\"my documents\"\\sub' 'B:\\MYDOCU~1\\sub' 'B:\\documentation'; do
    fresh
    mkdir -p "$b/My Documents/sub" "$b/Documentation"
    echo one > "$a/one.txt"
    run "$FIRST_FILE c \"$destination\" RET RET"
    copied=$(cd "$b" && find . -name one.txt)
    case $destination in
    *documentation) [ "$copied" = ./Documentation/one.txt ] ;;
    *) [ "$copied" = "./My Documents/sub/one.txt" ] ;;
    esac || fail "a copy to $destination arrives as '$copied'"
done

# Moving into a directory that does not exist: Drive or Path Error, nothing moved.
fresh
echo one > "$a/one.txt"
run "$FIRST_FILE S-F9 \"B:\\\\NONE\" RET RET WAIT:1 SCREEN RET"
screen 1 "$out" | matches 'Drive or Path Error' || fail "a move to a missing directory is refused"
[ -f "$a/one.txt" ] || fail "the refused move keeps its source"

# ---- files the host reads in pieces ----
# A /proc file tells no size and gives a few kilobytes a read; its copy is the whole of it.
# The clock rates change between reads; every other line stays.
steady() { grep -v '^cpu MHz' "$1"; }
if [ -r /proc/cpuinfo ]; then
    fresh
    "$QUEN" --headless --drive "A=$a" --drive P=/proc --keys 'S-F3 "A:" RET RET' /proc/cpuinfo > "$out"
    [ "$(steady "$a/cpuinfo" 2>/dev/null)" = "$(steady /proc/cpuinfo)" ] ||
        fail "a copy of /proc/cpuinfo holds all of it ($(wc -c < "$a/cpuinfo" 2>/dev/null) of $(wc -c < /proc/cpuinfo) bytes)"
fi

# A named pipe whose writer hands its lines over in pieces, held open from before the start
# (else the copy would find it without a writer, as at its end). A writer that no one reads
# to the end is stopped after a while.
pieces() { for i in $(seq 200); do seq $((i * 1000)) $((i * 1000 + 199)); sleep 0.002; done; }
export -f pieces
fresh
mkfifo "$a/pipe"
timeout 20 bash -c 'exec 3<> "$1" && touch "$2" && pieces >&3' - "$a/pipe" "$TEST_DIR/held" &
wait_until 10 test -e "$TEST_DIR/held" || fail "the pipe's writer starts"
run "$FIRST_FILE S-F3 \"B:\" RET RET"
wait $! || true
[ "$(cat "$b/pipe" 2>/dev/null)" = "$(pieces)" ] ||
    fail "a copy of a pipe takes everything its writer wrote ($(wc -c < "$b/pipe" 2>/dev/null) bytes)"
rm -f "$TEST_DIR/held"

# ---- a directory ----
fresh
mkdir -p "$a/sub/inner"
echo s > "$a/sub/s.txt"
echo i > "$a/sub/inner/i.txt"
run "$FIRST_FILE S-F3 \"B:\\\\T\" RET RET"
[ "$(cat "$b/t/s.txt" 2>/dev/null)" = s ] && [ "$(cat "$b/t/inner/i.txt" 2>/dev/null)" = i ] ||
    fail "copy on a directory copies its tree"

# A directory copied into the root of another drive: its contents land there.
rdir=$TEST_DIR/rootsrc
rtarget=$TEST_DIR/roottarget
mkdir -p "$rdir/sub/deep" "$rtarget"
echo deep > "$rdir/sub/deep/d.txt"
"$QUEN" --headless --drive "A=$rdir" --drive "B=$rtarget" --keys 'DOWN DOWN c "B:\\" RET y' > "$TEST_DIR/root_out"
[ "$(cat "$rtarget/deep/d.txt" 2>/dev/null)" = "deep" ] || fail "directory copy into the root of B:"
grep -q 'Drive or Path Error' "$TEST_DIR/root_out" && fail "no error for a copy into a root"

# A directory copied into itself, however the target is spelled, is refused before anything is
# written; a sibling whose name only begins like it is no such target.
for target in 'A:\\SUB\\IN' 'A:\\SUB\\INNER' 'a:\\sub\\..\\SUB\\NEW\\DEEP' 'A:\\SUBX'; do
    fresh
    mkdir -p "$a/sub/inner"
    echo s > "$a/sub/s.txt"
    run "$FIRST_FILE S-F3 \"$target\" RET RET WAIT:10 SCREEN"
    case $target in
    *SUBX)
        [ "$(cat "$a/subx/s.txt" 2>/dev/null)" = s ] || fail "a copy to the sibling $target is made" ;;
    *)
        [ "$(find "$a/sub" | wc -l)" = 3 ] || fail "a copy of SUB into $target writes nothing"
        grep -q 'Drive or Path Error' "$out" || fail "a copy of SUB into $target is refused" ;;
    esac
done

finish
