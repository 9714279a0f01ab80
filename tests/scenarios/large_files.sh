#!/bin/bash
# Files and disks past 4 GB (sparse files, so no disk is used): their sizes in the list, the
# file line, the marked bytes and the header, each in its own columns; copy with and without
# verify, move, delete and the read-only attribute on a 5 GiB file.
source "$(dirname "$0")/../support/scenario.sh"
out=$TEST_DIR/out
a=$TEST_DIR/a
b=$TEST_DIR/b
mkdir -p "$a" "$b/sub"
GIB=$((1024 * 1024 * 1024))
BIG=$((5 * GIB))
if ! truncate -s "$BIG" "$a/big.img" || [ "$(du -k "$a/big.img" | cut -f1)" -gt 1024 ]; then
    echo "ok (no sparse files on this file system)"
    exit 0
fi
# Marks at the start, just past 4 GB and at the end.
printf head | dd of="$a/big.img" conv=notrunc status=none
printf mid4 | dd of="$a/big.img" bs=4 seek=$(((4 * GIB + 1024) / 4)) conv=notrunc status=none
printf tail | dd of="$a/big.img" bs=4 seek=$(((BIG - 4) / 4)) conv=notrunc status=none
truncate -s $((3 * GIB)) "$a/three.bin"
head -c 3000000 /dev/zero > "$a/small.txt"
run() { "$QUEN" --headless --drive "A=$a" --drive "B=$b" --keys "$1" "$a" > "$out"; }
row() { screen "$1" "$out" | sed -n "$(($2 + 1))p"; }
# same_big FILE: the size and the three marks of big.img, and no more disk than a few blocks.
same_big() {
    [ "$(stat -c %s "$1")" -eq "$BIG" ] || { fail "$2: size $(stat -c %s "$1")"; return; }
    [ "$(head -c 4 "$1")" = head ] && [ "$(tail -c 4 "$1")" = tail ] &&
        [ "$(dd if="$1" bs=4 skip=$(((4 * GIB + 1024) / 4)) count=1 status=none)" = mid4 ] ||
        fail "$2: the bytes past 4 GB"
    [ "$(du -k "$1" | cut -f1)" -le 1024 ] || fail "$2: the holes stay holes ($(du -k "$1" | cut -f1) KB)"
}

# Sorted by name: A:, B:, BIG.IMG, SMALL.TXT, THREE.BIN.
run 's RET WAIT:1 DOWN DOWN TAB SCREEN'
[ "$(cells "$(row 1 7)" 2 21)" = "BIG     .IMG   5,120M" ] || fail "5 GiB in the list: $(row 1 7)"
[ "$(cells "$(row 1 8)" 2 21)" = "SMALL   .TXT  3000000" ] || fail "3,000,000 keeps a blank after the extension: $(row 1 8)"
[ "$(cells "$(row 1 9)" 2 21)" = "THREE   .BIN   3,072M" ] || fail "3 GiB keeps its first digit: $(row 1 9)"
[[ "$(row 1 3)" == *"File:  BIG     .IMG 5368709120  "* ]] || fail "the file line shows every digit: $(row 1 3)"
[[ "$(row 1 2)" == *"Bytes:  5368709120│" ]] || fail "the marked bytes past 4 GB: $(row 1 2)"
screen 1 "$out" | matches 4294967295 && fail "no 4 GB ceiling on the screen: $(row 1 1)"
# The header's total is the disk's, exact or scaled by 1,024 with its unit.
total=$(($(stat -f -c '%b * %S' "$a")))
shown=$(cells "$(row 1 1)" 9 11 | tr -d ' ,')
case $shown in
*K) scale=1 ;; *M) scale=2 ;; *G) scale=3 ;; *T) scale=4 ;; *) scale=0 ;;
esac
[ "${shown%[KMGT]}" -eq $((total >> (10 * scale))) ] || fail "Total: $shown for $total bytes"

# Copy without verify, then with it (the option menu's first row: RIGHT no, LEFT yes).
run 'S-A RIGHT RET s RET WAIT:1 DOWN DOWN c "B:" RET RET'
same_big "$b/big.img" "copy without verify"
rm -f "$b/big.img"
run 'S-A LEFT RET s RET WAIT:1 DOWN DOWN c "B:" RET RET'
same_big "$b/big.img" "copy with verify"
screen 1 "$out" | matches 'Verify' && fail "the verified copy reports no fault"

# Move to another drive (a copy and a delete), then delete it there.
run 'S-A RIGHT RET s RET WAIT:1 DOWN DOWN S-F9 "B:\\SUB" RET RET'
same_big "$b/sub/big.img" "move"
[ ! -e "$a/big.img" ] || fail "the move removes its source"
"$QUEN" --headless --drive "A=$a" --drive "B=$b" --keys 's RET WAIT:1 DOWN d RET' "$b/sub" > "$out"
[ ! -e "$b/sub/big.img" ] || fail "delete removes a 5 GiB file"

# Read only on and off.
run 's RET WAIT:1 DOWN DOWN DOWN a RET LEFT RET'
[ -w "$a/three.bin" ] && [ "$(id -u)" -ne 0 ] && fail "THREE.BIN read-only"
[ $((0$(stat -c %a "$a/three.bin") & 0200)) -eq 0 ] || fail "the owner write bit goes with read only"
run 's RET WAIT:1 DOWN DOWN DOWN a RET RIGHT RET'
[ $((0$(stat -c %a "$a/three.bin") & 0200)) -ne 0 ] || fail "and comes back"
[ "$(stat -c %s "$a/three.bin")" -eq $((3 * GIB)) ] || fail "the attribute change keeps the size"

finish
