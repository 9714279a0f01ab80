#!/bin/bash
# A FAT floppy image as drive A: (1.25 MB, made by mkfs.fat, filled by mtools) beside a host
# directory as B:: listed, copied into and out of (files and trees), files deleted and renamed,
# a directory renamed and made, attributes set, and a copy that does not fit. Afterwards mtools
# shows the same names and bytes, and fsck.fat -n finds nothing wrong.
source "$(dirname "$0")/../support/scenario.sh"
export MTOOLS_SKIP_CHECK=1
image=$TEST_DIR/disk.hdm
host=$TEST_DIR/host
out=$TEST_DIR/out
mkdir -p "$TEST_DIR/elsewhere"
# The start directory lies on no drive: QUEN starts at the root of A:, the image.
run() { (cd "$TEST_DIR/elsewhere" && "$QUEN" --headless --drive "A=$image" --drive "B=$host" --keys "$1") > "$out"; }
final_shows() { screen "$(grep -c $'^\f$' "$out")" "$out" | matches -F -- "$1" || { fail "$2: no '$1' on the final screen"; sed 's/^/    /' "$out" | tail -n 32 >&2; }; }
clean() { fsck.fat -n "$image" > "$TEST_DIR/fsck" 2>&1 || { fail "$1: fsck.fat finds faults"; sed 's/^/    /' "$TEST_DIR/fsck" >&2; }; }
listed() { mdir -/ -b -a -i "$image" ::/ | sort | tr '\n' ' '; }
# fresh: a new image holding the label WORK, \SUB\IN.TXT and a file with a long name; an empty
# host directory.
fresh() {
    rm -rf "$image" "$host"
    mkdir -p "$host"
    mkfs.fat -F 12 -S 1024 -s 1 -f 2 -r 192 -R 1 -M 0xFE -g 2/8 -D 0 -C "$image" 1232 > /dev/null
    mlabel -i "$image" ::WORK
    mmd -i "$image" ::/SUB
    echo hello > "$TEST_DIR/h.txt"
    mcopy -i "$image" "$TEST_DIR/h.txt" "::/A Long Name.txt"
    mcopy -i "$image" "$TEST_DIR/h.txt" ::/SUB/IN.TXT
}
# Rows of A: after sorting by name (s RET): A:, B:, the label, ALONGN~1.TXT, SUB.
SORTED='s RET WAIT:1'
ON_FILE="$SORTED DOWN DOWN DOWN"
ON_SUB="$SORTED DOWN DOWN DOWN DOWN"

# ---- the listing ----
fresh
run 'SCREEN'
expect_line "$out" 'Path = A:\\' "QUEN starts on the image"
expect_line "$out" 'Total:   1,250,304' "the total of the image's clusters"
expect_line "$out" 'WORK +<label>' "the volume label is a row"
expect_line "$out" 'SUB +< dir >' "a directory"
expect_line "$out" 'ALONGN~1\.TXT +6 ' "a file with a long name under its 8.3 name"

# ---- files and a tree into the image ----
fresh
head -c 5000 /dev/urandom > "$host/random.bin"
echo one > "$host/one.txt"
mkdir -p "$host/tree/deep"
echo leaf > "$host/tree/deep/leaf.txt"
# Rows of B: sorted: A:, B: (the cursor there after the change of drive), ONE.TXT, RANDOM.BIN, TREE.
run 'DOWN RET WAIT:1 s RET WAIT:1 DOWN TAB DOWN TAB c "A:\\SUB" RET RET'
run 'DOWN RET WAIT:1 s RET WAIT:1 DOWN DOWN DOWN S-F3 "A:\\T" RET RET'
[ "$(mtype -i "$image" ::/SUB/ONE.TXT)" = one ] || fail "a file copied into the image"
cmp -s <(mtype -i "$image" ::/SUB/RANDOM.BIN) "$host/random.bin" || fail "the bytes of a copy into the image"
[ "$(mtype -i "$image" ::/T/DEEP/LEAF.TXT)" = leaf ] || fail "a tree copied into the image"
clean "copies into the image"

# ---- a file and a tree out of it ----
fresh
run "$ON_FILE c \"B:\\\\\" RET RET"
run "$ON_SUB S-F3 \"B:\\\\OUT\" RET RET"
[ "$(cat "$host/A Long Name.txt" 2>/dev/null)" = hello ] || fail "a file copied out under its long name: $(ls "$host" | tr '\n' ' ')"
[ "$(cat "$host/out/in.txt" 2>/dev/null)" = hello ] || fail "a tree copied out: $(cd "$host" && find . | tr '\n' ' ')"
clean "copies out of the image"

# ---- delete, rename, make directory, attributes ----
fresh
run "$ON_FILE d y"
[ "$(listed)" = "::/SUB/ ::/SUB/IN.TXT " ] || fail "a deleted file goes with its long name: $(listed)"
clean "a delete"

fresh
run "$ON_FILE r DEL DEL DEL DEL DEL DEL DEL DEL DEL DEL DEL DEL \"new.txt\" RET y"
[ "$(listed)" = "::/NEW.TXT ::/SUB/ ::/SUB/IN.TXT " ] || fail "a renamed file loses its long name: $(listed)"
run "$ON_SUB r DEL DEL DEL \"newsub\" RET RET"
[ "$(mtype -i "$image" ::/NEWSUB/IN.TXT)" = hello ] || fail "a renamed directory keeps what it holds: $(listed)"
run "$SORTED DOWN DOWN r DEL DEL DEL DEL \"DISK1\" RET y"
mlabel -s -i "$image" :: | matches DISK1 || fail "the volume label renamed: $(mlabel -s -i "$image" ::)"
clean "renames"

fresh
run 'm "made\\deeper" RET RET'
[ "$(listed)" = "::/A Long Name.txt ::/MADE/ ::/MADE/DEEPER/ ::/SUB/ ::/SUB/IN.TXT " ] ||
    fail "make directory makes the missing levels: $(listed)"
run "$ON_FILE a RET LEFT RET"
mattrib -i "$image" "::/A Long Name.txt" | matches '^  A   *R ' || fail "Read Only set: $(mattrib -i "$image" "::/A Long Name.txt")"
clean "a directory made and an attribute set"

# ---- a copy that does not fit ----
fresh
head -c 1300000 /dev/urandom > "$host/huge.bin"
echo small > "$host/small.txt"
# Rows of B: sorted: A:, B: (the cursor), HUGE.BIN, SMALL.TXT.
run 'DOWN RET WAIT:1 s RET WAIT:1 DOWN c "A:\\" RET RET WAIT:1 SCREEN'
final_shows "Disk Full" "a copy larger than the image"
[ "$(listed)" = "::/A Long Name.txt ::/SUB/ ::/SUB/IN.TXT " ] || fail "nothing of a copy that did not fit: $(listed)"
free=$(mdir -i "$image" ::/ | awk '/bytes free/ { gsub(/ /, ""); print }')
[ "$free" = "1247232bytesfree" ] || fail "the image's free space as before: $free"
clean "a copy that did not fit"

finish
