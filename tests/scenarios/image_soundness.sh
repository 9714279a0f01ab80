#!/bin/bash
# Disk images kept sound by every command: one section per way an image could be made unsound
# or a damaged one believed. After each, the image is as fsck.fat -n and mtools expect.
source "$(dirname "$0")/../support/scenario.sh"
source "$(dirname "$0")/../support/hard_disk_image.sh"
export MTOOLS_SKIP_CHECK=1
image=$TEST_DIR/disk.hdm
host=$TEST_DIR/host
out=$TEST_DIR/out
mkdir -p "$TEST_DIR/elsewhere"
run() { (cd "$TEST_DIR/elsewhere" && "$QUEN" --headless --drive "A=$image" --drive "B=$host" --keys "$1") > "$out"; }
final_shows() { screen "$(grep -c $'^\f$' "$out")" "$out" | matches -F -- "$1" || { fail "$2: no '$1' on the final screen"; sed 's/^/    /' "$out" | tail -n 32 >&2; }; }
clean() { fsck.fat -n "$image" > "$TEST_DIR/fsck" 2>&1 || { fail "$1: fsck.fat finds faults"; sed 's/^/    /' "$TEST_DIR/fsck" >&2; }; }
listed() { mdir -/ -b -a -i "$image" ::/ | sort | tr '\n' ' '; }
# fresh: a 1.25 MB image holding \SUB\INNER\IN.TXT and \TOP.TXT; an empty host directory.
fresh() {
    rm -rf "$image" "$host"
    mkdir -p "$host"
    mkfs.fat -F 12 -S 1024 -s 1 -f 2 -r 192 -R 1 -M 0xFE -g 2/8 -D 0 -C "$image" 1232 > /dev/null
    echo hello > "$TEST_DIR/h.txt"
    mmd -i "$image" ::/SUB ::/SUB/INNER
    mcopy -i "$image" "$TEST_DIR/h.txt" ::/SUB/INNER/IN.TXT
    mcopy -i "$image" "$TEST_DIR/h.txt" ::/TOP.TXT
}
# fat12 NAME11 STEP: in both tables of the 1.25 MB layout (1,024-byte sectors, tables at 1 and
# 3, the root at 5), the cluster of root entry NAME11 plus STEP is made to lead to the file's
# first cluster.
fat12_loop() {
    python3 - "$image" "$1" "$2" <<'PY'
import sys
path, name, step = sys.argv[1], sys.argv[2].encode(), int(sys.argv[3])
v = bytearray(open(path, 'rb').read())
root = 5 * 1024
first = next(int.from_bytes(v[a + 26:a + 28], 'little') for a in range(root, root + 192 * 32, 32) if v[a:a + 11] == name)
c = first + step
for table in (1024, 3 * 1024):
    at = table + c + c // 2
    pair = int.from_bytes(v[at:at + 2], 'little')
    pair = (pair & 0x000F) | (first << 4) if c & 1 else (pair & 0xF000) | first
    v[at:at + 2] = pair.to_bytes(2, 'little')
open(path, 'wb').write(v)
PY
}
# Rows of A: after sorting by name (s RET): A:, B:, TOP.TXT, SUB (files first).
SORTED='s RET WAIT:1'
ON_SUB="$SORTED DOWN DOWN DOWN"

# ---- a directory renamed to the name of an entry beside it ----
fresh
before=$(listed)
run "$ON_SUB r DEL DEL DEL \"top.txt\" RET RET WAIT:1 SCREEN"
final_shows "Drive or Path Error" "a directory renamed to a file's name"
[ "$(listed)" = "$before" ] || fail "a refused rename changes nothing: $(listed)"
clean "a refused rename"

# ---- a directory copied into a directory inside it ----
for into in 'A:\\SUB\\INNER' 'A:\\SUB\\INNER\\NEW' 'A:\\SUB'; do
    fresh
    before=$(listed)
    run "$ON_SUB S-F3 \"$into\" RET RET WAIT:1 SCREEN"
    final_shows "Drive or Path Error" "SUB copied into $into"
    [ "$(listed)" = "$before" ] || fail "nothing is made of SUB copied into $into: $(listed)"
    clean "SUB copied into $into"
done

# ---- a file whose chain runs round, copied out ----
for step in 0 1; do
    fresh
    head -c 3000 /dev/urandom > "$TEST_DIR/loop.bin"
    mcopy -i "$image" "$TEST_DIR/loop.bin" ::/LOOP.BIN
    fat12_loop "LOOP    BIN" "$step"
    # Rows of A: sorted: A:, B:, LOOP.BIN, TOP.TXT, SUB.
    run "$SORTED DOWN DOWN c \"B:\\\\\" RET RET WAIT:1 SCREEN"
    final_shows "Some Error Occurs" "a chain that meets cluster $step again"
    [ -z "$(ls -A "$host")" ] || fail "nothing of a file whose chain runs round is left: $(ls -A "$host")"
done

# ---- a hard-disk image cut short behind QUEN, then a file copied in ----
# disk.hdi cut at the first free cluster of its volume.
echo hello > "$TEST_DIR/h.txt"
rm -rf "$host" && mkdir -p "$host"
hdi=$TEST_DIR/disk.hdi
read -r _ cut < <(make_hdi "$hdi" 40 "$TEST_DIR/h.txt")
head -c 20000 /dev/urandom > "$host/new.bin"
# On B: (rows A:, B:, NEW.BIN; the cursor on B: after the change) the shell cuts the image, then
# NEW.BIN is copied into it.
(cd "$TEST_DIR/elsewhere" && "$QUEN" --headless --drive "A=$hdi" --drive "B=$host" \
    --keys "DOWN RET WAIT:1 h \"truncate -s $cut $hdi\" RET x DOWN c \"A:\\\\\" RET RET WAIT:1 SCREEN") > "$out"
screen "$(grep -c $'^\f$' "$out")" "$out" | matches -E "Write Fault|Sector not found" ||
    { fail "a write past the end of an image cut short is a device error"; tail -n 32 "$out" >&2; }
[ "$(stat -c %s "$hdi")" = "$cut" ] || fail "nothing is written past the end of the image: $(stat -c %s "$hdi") bytes, cut at $cut"

# ---- long names ----
# A file with a long name moved into a directory keeps it.
fresh
mcopy -i "$image" "$TEST_DIR/h.txt" "::/A Long Name.txt"
# Rows of A: sorted: A:, B:, ALONGN~1.TXT, TOP.TXT, SUB.
run "$SORTED DOWN DOWN S-F9 \"A:\\\\SUB\" RET RET WAIT:1"
listed | matches -F '::/SUB/A Long Name.txt' || fail "a file moved within the image keeps its long name: $(listed)"
clean "a move with a long name"
# Host names that are no 8.3 names go in with long names, a file and a tree.
fresh
echo jpeg > "$host/My Holiday.jpg"
mkdir -p "$host/Summer Trip/Day One"
echo day > "$host/Summer Trip/Day One/Notes for later.txt"
# Rows of B: sorted: A:, B: (the cursor), MYHOLI~1.JPG, SUMMER~1.
run 'DOWN RET WAIT:1 s RET WAIT:1 DOWN c "A:\\" RET RET'
run 'DOWN RET WAIT:1 s RET WAIT:1 DOWN DOWN S-F3 "A:\\T" RET RET'
listed | matches -F '::/My Holiday.jpg' || fail "a host file's name goes in as a long name: $(listed)"
listed | matches -F '::/T/Day One/Notes for later.txt' || fail "a tree's names go in as long names: $(listed)"
[ "$(mtype -i "$image" "::/T/Day One/Notes for later.txt")" = day ] || fail "the file under its long name"
clean "long names written"
# And come out under them.
rm -rf "$host" && mkdir -p "$host"
# Rows of A: sorted: A:, B:, MYHOLI~1.JPG, TOP.TXT, SUB, T.
run "$SORTED DOWN DOWN c \"B:\\\\\" RET RET"
[ "$(cat "$host/My Holiday.jpg" 2> /dev/null)" = jpeg ] || fail "a file copied out takes its long name: $(ls "$host")"

# ---- disk copies that fail part way, and D88 targets ----
# d88 RAW OUT [TRACK RECORD STATUS|drop]: a D88 of the 1.25 MB disk RAW, one sector of which
# has the status byte STATUS or is missing (drop).
d88() {
    python3 - "$@" <<'PY'
import struct, sys
raw = open(sys.argv[1], 'rb').read()
track_of, record_of, how = (int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]) if len(sys.argv) > 3 else (-1, 0, '')
tracks, body = [], b''
for t in range(154):
    tracks.append(0x2B0 + len(body))
    records = [r for r in range(1, 9) if not (t == track_of and r == record_of and how == 'drop')]
    for r in records:
        status = int(how, 16) if t == track_of and r == record_of and how != 'drop' else 0
        body += struct.pack('<4BHBBB5xH', t // 2, t % 2, r, 3, len(records), 0, 0, status, 1024)
        body += raw[(t * 8 + r - 1) * 1024:(t * 8 + r) * 1024]
head = bytes(26) + b'\0\x20' + struct.pack('<I', 0x2B0 + len(body))
open(sys.argv[2], 'wb').write(head + struct.pack('<164I', *(tracks + [0] * 10)) + body)
PY
}
disk_copy() { (cd "$TEST_DIR/elsewhere" && "$QUEN" --headless --drive "A=$host" --drive "B=$1" --drive "C=$2" \
    --keys 'C-b RET RET SPC WAIT:1 SCREEN') > "$out"; }
fresh
game=$TEST_DIR/game.hdm
cp "$image" "$game"
head -c 300000 /dev/urandom > "$TEST_DIR/data.bin"
mcopy -i "$game" "$TEST_DIR/data.bin" ::DATA.BIN

d88 "$game" "$TEST_DIR/missing.d88" 20 3 drop
disk_copy "$TEST_DIR/missing.d88" "new:$TEST_DIR/backup.hdm"
final_shows "Read Failure" "a disk with a sector missing"
[ -z "$(find "$TEST_DIR" -maxdepth 1 -name '*backup*')" ] || fail "a failed copy to new: leaves no file: $(ls -a "$TEST_DIR")"

d88 "$game" "$TEST_DIR/crc.d88" 30 5 B0
disk_copy "$TEST_DIR/crc.d88" "new:$TEST_DIR/backup.d88"
final_shows "Data CRC Error" "a sector recorded with a CRC error"
[ -z "$(find "$TEST_DIR" -maxdepth 1 -name '*backup*')" ] || fail "a failed copy to new: leaves no D88 file"

cp "$game" "$TEST_DIR/old.hdm"
disk_copy "$TEST_DIR/crc.d88" "$TEST_DIR/old.hdm"
final_shows "Data CRC Error" "a failed copy onto an existing disk"
final_shows "Destination Disk is Left Incomplete" "a failed copy onto an existing disk says it is incomplete"

# A 1.25 MB disk onto an existing 1.44 MB D88: the D88 holds the copy's 154 tracks alone.
mkfs.fat -C "$TEST_DIR/big.img" 1440 > /dev/null
python3 - "$TEST_DIR/big.img" "$TEST_DIR/old.d88" <<'PY'
import struct, sys
raw = open(sys.argv[1], 'rb').read()
tracks, body = [], b''
for t in range(160):
    tracks.append(0x2B0 + len(body))
    for r in range(1, 19):
        body += struct.pack('<4BHBBB5xH', t // 2, t % 2, r, 2, 18, 0, 0, 0, 512) + raw[(t * 18 + r - 1) * 512:(t * 18 + r) * 512]
open(sys.argv[2], 'wb').write(bytes(26) + b'\0\x20' + struct.pack('<I', 0x2B0 + len(body)) + struct.pack('<164I', *(tracks + [0] * 4)) + body)
PY
d88 "$game" "$TEST_DIR/good.d88"
disk_copy "$TEST_DIR/good.d88" "$TEST_DIR/old.d88"
final_shows "Continue ? (y/n)" "a 1.25 MB disk onto a 1.44 MB D88"
cmp -s "$TEST_DIR/good.d88" "$TEST_DIR/old.d88" || fail "the D88 is written anew: $(stat -c %s "$TEST_DIR/old.d88") bytes, $(stat -c %s "$TEST_DIR/good.d88") expected"

finish
