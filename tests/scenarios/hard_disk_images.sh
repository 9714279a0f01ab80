#!/bin/bash
# Hard-disk images whose FAT volume's sectors differ in size from the disk's: an HDI of 256-byte
# sectors holding a volume of 1,024-byte sectors, and an NHD of 1,024-byte sectors holding one
# of 512-byte sectors, each in the MS-DOS partition of a PC-98 partition table. As drive C:
# beside a host directory as D:, each is listed, and files and a tree are copied into and out
# of it; afterwards mtools shows the same names and bytes on the partition and fsck.fat -n
# finds nothing wrong there.
source "$(dirname "$0")/../support/scenario.sh"
export MTOOLS_SKIP_CHECK=1
host=$TEST_DIR/host
out=$TEST_DIR/out
mkdir -p "$TEST_DIR/elsewhere"

# make_disk FILE FORMAT CYLINDERS HEADS SECTORS SECTOR_BYTES VOLUME_SECTOR_BYTES: a fresh disk
# whose partition (from cylinder 1 to the last) holds \README.TXT and \SUB\IN.TXT; sets
# $volume to the partition's place in FILE (mtools' FILE@@OFFSET).
make_disk() {
    local file=$1 format=$2 cylinders=$3 heads=$4 sectors=$5 bytes=$6 volume_bytes=$7
    local cylinder=$((heads * sectors * bytes))
    local part=$TEST_DIR/part.img
    rm -f "$part"
    mkfs.fat -S "$volume_bytes" -C "$part" $(((cylinders - 1) * cylinder / 1024)) > /dev/null
    echo hello > "$TEST_DIR/h.txt"
    mmd -i "$part" ::/SUB
    mcopy -i "$part" "$TEST_DIR/h.txt" ::/README.TXT
    mcopy -i "$part" "$TEST_DIR/h.txt" ::/SUB/IN.TXT
    python3 - "$file" "$format" "$cylinders" "$heads" "$sectors" "$bytes" "$part" <<'PYTHON'
import struct, sys
path, form, cylinders, heads, sectors, size, part = sys.argv[1], sys.argv[2], *map(int, sys.argv[3:7]), sys.argv[7]
cylinder = heads * sectors * size
disk = bytearray(cylinders * cylinder)
disk[0x1FE:0x200] = b"\x55\xaa"
table = max(512, size)   # after the IPL's 512 bytes, on a sector boundary
disk[table:table + 32] = struct.pack("<BB6xBBHBBH16s", 0xA0, 0xA1, 0, 0, 1, 0, 0, cylinders - 1, b"MS-DOS")
volume = open(part, "rb").read()
disk[cylinder:cylinder + len(volume)] = volume
if form == "hdi":
    header = struct.pack("<8I", 0, 0, 4096, len(disk), size, sectors, heads, cylinders).ljust(4096, b"\0")
else:
    header = b"T98HDDIMAGE.R0\0".ljust(272, b"\0") + struct.pack("<IIHHH", 512, cylinders, heads, sectors, size)
    header = header.ljust(512, b"\0")
open(path, "wb").write(header + disk)
PYTHON
    local header=4096
    [ "$format" = nhd ] && header=512
    volume="$file@@$((header + cylinder))"
    rm -rf "$host"
    mkdir -p "$host"
}

run() { (cd "$TEST_DIR/elsewhere" && "$QUEN" --headless --drive "C=$disk" --drive "D=$host" --keys "$1") > "$out"; }
clean() {
    local offset=${volume##*@@}
    tail -c +$((offset + 1)) "$disk" > "$TEST_DIR/volume.img"
    fsck.fat -n "$TEST_DIR/volume.img" > "$TEST_DIR/fsck" 2>&1 || { fail "$1: fsck.fat finds faults"; sed 's/^/    /' "$TEST_DIR/fsck" >&2; }
}
listed() { mdir -/ -b -a -i "$volume" ::/ | sort | tr '\n' ' '; }
# The drive rows A: to D: (A: and B: no drives of the map), then, sorted by name (s RET), the
# entries of the directory; the cursor starts on the row of the current drive.
SORTED='s RET WAIT:1'
TO_D='DOWN RET WAIT:1'

for shape in "hdi 80 4 33 256 1024" "nhd 40 4 8 1024 512"; do
    read -r format cylinders heads sectors bytes volume_bytes <<< "$shape"
    disk=$TEST_DIR/hd.$format
    what="$format of $bytes-byte sectors, volume of $volume_bytes"

    # ---- the listing ----
    make_disk "$disk" "$format" "$cylinders" "$heads" "$sectors" "$bytes" "$volume_bytes"
    run 'SCREEN'
    expect_line "$out" 'Path = C:\\' "$what: QUEN starts on the hard disk"
    expect_line "$out" 'SASI HDD' "$what: the drive row shows a SASI hard disk"
    expect_line "$out" 'README +\.TXT +6 ' "$what: a file of the volume"
    expect_line "$out" 'SUB +< dir >' "$what: a directory of the volume"
    [ "$(listed)" = "::/README.TXT ::/SUB/ ::/SUB/IN.TXT " ] || fail "$what: the volume as made: $(listed)"

    # ---- files and a tree into the image ----
    head -c 9000 /dev/urandom > "$host/random.bin"
    echo one > "$host/one.txt"
    mkdir -p "$host/tree/deep"
    echo leaf > "$host/tree/deep/leaf.txt"
    # Rows of D: sorted: A:-D: (the cursor on D: after the change of drive), ONE.TXT, RANDOM.BIN, TREE.
    run "$TO_D $SORTED DOWN TAB DOWN TAB c \"C:\\\\SUB\" RET RET"
    run "$TO_D $SORTED DOWN DOWN DOWN S-F3 \"C:\\\\T\" RET RET"
    [ "$(mtype -i "$volume" ::/SUB/ONE.TXT)" = one ] || fail "$what: a file copied into the image: $(listed)"
    cmp -s <(mtype -i "$volume" ::/SUB/RANDOM.BIN) "$host/random.bin" || fail "$what: the bytes of a copy into the image"
    [ "$(mtype -i "$volume" ::/T/DEEP/LEAF.TXT)" = leaf ] || fail "$what: a tree copied into the image: $(listed)"
    clean "$what: copies into the image"

    # ---- a file and a tree out of it: rows of C: sorted: A:-D:, README.TXT, SUB ----
    run "$SORTED DOWN DOWN c \"D:\\\\\" RET RET"
    run "$SORTED DOWN DOWN DOWN S-F3 \"D:\\\\OUT\" RET RET"
    [ "$(cat "$host/readme.txt" 2>/dev/null)" = hello ] || fail "$what: a file copied out: $(ls "$host" | tr '\n' ' ')"
    cmp -s "$host/out/random.bin" "$host/random.bin" ||
        fail "$what: a tree copied out: $(cd "$host" && find . | tr '\n' ' ')"
    [ "$(cat "$host/out/in.txt" 2>/dev/null)" = hello ] || fail "$what: the tree's other file"
    clean "$what: copies out of the image"
done

finish
